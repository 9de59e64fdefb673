#pragma once
// The built-in bot, compiled in: the Monster automaton (waits, looks around,
// attacks) with the Attack automaton nested in its attack state. Its text,
// data/bots/builtin.bot, is compiled in too (skirmo --bot-text prints it);
// read as a bot file it gives exactly these tables.
#include <memory>
#include <string_view>

#include "bot/automaton.h"

extern const TAutomatonRules MonsterRules;
extern const TAutomatonRules AttackRules;
extern const TBotRules BuiltinBot;

// The word that names the built-in bot where a bot file would stand (on the
// command line, in a tournament's table and CSV).
inline constexpr const char *BuiltinBotWord = "builtin";

// The built-in bot as the CPU players hold a bot: shared, never freed.
std::shared_ptr<const TBotRules> BuiltinBotShared();
// The built-in bot's tables compiled for the runner, once.
const TBotDispatch &BuiltinDispatch();
