#pragma once
// Who plays a recorded game: a recording carries the text of every bot that
// is not the built-in one in its usual slot, so that the file alone is enough
// to show someone what happened.
#include <string>

#include "game/start.h"
#include "replay/script.h"

// The bots of the script, read; where it carries none, the built-in bot (slot
// 1) and the human player (slot 0). A bot text with an error is refused with
// an EBotError "FILE:LINE: reason" naming the script's own line. Each bot read
// has the recording as its origin (TBotOrigin::Recording, the script's path):
// it has no file of its own to reload.
TLineup LineupOf(const TScript &script, const std::string &fileName);
// Puts the bots of the lineup into the script, as its bot lines.
void CarryBots(TScript &script, const TLineup &lineup);
