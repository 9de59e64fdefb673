#pragma once
// The program's modes of bot against bot without a window: a tournament
// (--tournament), a sequential test of two bots (--sprt) and the table of
// CSV files (--table). A tournament or a test stops cleanly at --time, and on
// Ctrl+C, SIGTERM or SIGHUP within a tick of the games under way: the table
// of the games finished is printed and the CSV holds exactly those games.
#include "app/cmdline.h"

int TournamentMode(const TOptions &o);
int SprtMode(const TOptions &o);
int TableMode(const TOptions &o);
