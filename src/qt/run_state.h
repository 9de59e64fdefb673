#pragma once
// How the run stands, in the words the windows show, which name the keys
// (the session keeps the state and the ticks).
#include <string>

#include "session/session.h"

// For a status line: "tick 120: running. P pauses".
std::string StatusText(const TSession &session);
// For the main window's caption: "" while running, "paused at tick 120 (P
// resumes, N steps, B steps back)" ...; at the end of a match, who won:
// "game over at tick 3000: Бот0 (a.bot) wins 2:1 against Бот1 (builtin) (B
// steps back, Esc quits)".
std::string StateCaption(const TSession &session);
