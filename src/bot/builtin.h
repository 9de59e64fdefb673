#pragma once
// The built-in bot: the Monster automaton (waits, looks around, attacks) with
// the Attack automaton nested in its attack state. It is data/bots/builtin.bot,
// compiled in as text (skirmo --bot-text prints it) and read at start-up by
// the reader of bot files, as any bot file is read.
#include <memory>
#include <string_view>

#include "bot/automaton.h"

// The built-in bot as the CPU players hold a bot: shared, read once, never
// freed.
std::shared_ptr<const TBotRules> BuiltinBotShared();

// Its tables. Read before any variable that a file including this one
// defines after it is made, so that such a variable may use them too.
inline const TBotRules &BuiltinBot = *BuiltinBotShared();

// The word that names the built-in bot where a bot file would stand (on the
// command line, in a tournament's table and CSV).
inline constexpr const char *BuiltinBotWord = "builtin";
