#pragma once
// How the run stands, in the words the windows show, which name the keys
// (the session keeps the state and the ticks, the main window the speed).
#include <string>

#include "session/session.h"

// How fast the main window plays: ticks a 40 ms frame, or as many as the
// machine can play (FastestSpeed).
constexpr int FastestSpeed = 0;
// "1x", "16x", "as fast as the machine can".
std::string SpeedWords(int speed);

// For the status line: the tick, how the run stands, each player's kills
// (at the end of a match who won by how much) and the keys, as "tick 120:
// running. Kills: Игрок-человек 0, Бот0 1. P pauses; 2, 3, 4, 5 play faster".
std::string StatusText(const TSession &session, int speed = 1);
// For the main window's caption: "" while running at 1x, "running at 4x (1
// plays at 1x)" faster, "paused at tick 120 (P resumes, N steps, B steps
// back)" ...; at the end of a match, who won: "game over at tick 3000: Бот0
// (a.bot) wins 2:1 against Бот1 (builtin) (B steps back, Esc quits)".
std::string StateCaption(const TSession &session, int speed = 1);
