#pragma once
// What the benchmarks share: the scripted game of the headless run, and the
// child process that measures its peak memory.
#include <string>

#include "replay/script.h"

// The headless run's game: 100,000 ticks in which the human player walks,
// turns and fires in runs of 5 to 40 ticks (always the same script), so the bot
// keeps seeing, chasing and shooting back.
constexpr uint64_t HeadlessTicks = 100000;
TScript HeadlessScript();
// `skirmo_bench --skirmo_write_script FILE` writes that script and exits.
inline constexpr const char *WriteScriptFlag = "--skirmo_write_script";

// Runs HeadlessScript() once in a child process (this program, started with
// HeadlessPeakFlag, Qt linked but not started, as in `skirmo --headless`) in
// the working directory and returns the child's peak resident set (VmHWM) in
// KiB, or -1 when it failed.
long HeadlessPeakKiB();
inline constexpr const char *HeadlessPeakFlag = "--skirmo_headless_peak";
// The child's side: runs the game without starting Qt, prints VmHWM.
int RunHeadlessPeakChild();

// A recording made across a branch, as the windowed game makes one: a session
// driven by the keyboard plays ticks 1..600 with the keys of ticks 1..600 of
// SCRIPT, goes back to tick 250 (paused there), plays on from it for 400
// ticks with the keys of ticks 5,001..5,400 of SCRIPT (a new branch: ticks
// 251..600 are dropped) and saves its recording (650 ticks) to OUT. It checks
// that the recording holds those keys and that the game it replays is the one
// the session ended with. scripts/same_game.sh then compares two builds on it.
//   skirmo_bench --skirmo_write_branch_recording SCRIPT OUT
inline constexpr const char *BranchRecordingFlag = "--skirmo_write_branch_recording";
int WriteBranchRecording(const std::string &scriptPath, const std::string &outPath);

// What becomes of the shots of each bot in the games of every pair of them
// (bench/words_bench.cpp): `skirmo_bench --skirmo_shot_fates BOT...`.
inline constexpr const char *ShotFatesFlag = "--skirmo_shot_fates";
int PrintShotFates(int count, char **names);
