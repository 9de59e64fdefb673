#pragma once
// skirmo --evolve: the search for a bot that beats the opponents given, with
// its progress on stderr, the best bot of every generation kept (--keep), the
// held-out measurement of the best bot on stdout, and the bot written to
// --out with comments that say where it came from and how it did. Ctrl+C,
// SIGTERM and SIGHUP stop it within a tick of the games under way, and
// --time after that long: the best bot of the last generation played is kept
// (after a signal, without the held-out measurement).
#include "app/cmdline.h"

int EvolveMode(const TOptions &o);
