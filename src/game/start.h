#pragma once
// The start of a game, shared by the windows, runs without them and
// tournaments: the generator seeded, the map built, then the players created
// in slots 0 and 1 (each places itself at random, in that order).
#include <cstdint>
#include <memory>

#include "bot/automaton.h"
#include "objects/game.h"

// Who plays. Slot 0 is the human player unless a bot is given for it (bot
// against bot); slot 1 is always a bot, the built-in one unless another is
// given.
struct TLineup {
  std::shared_ptr<const TBotRules> Slot0;  // nullptr: the human player
  std::shared_ptr<const TBotRules> Slot1;  // nullptr: the built-in bot
  bool Versus() const { return Slot0 != nullptr; }
};

// Starts the game anew with the seed: everything in it is freed first. What
// the start reports goes to the sinks. With two bots, each attacks the
// other, the one in slot 0 wears the human player's yellow, and the lines of
// each one's automata begin with its name ("Бот0: ").
void StartGame(TGame &game, uint32_t seed, const TLineup &lineup = {}, const TGameSinks &sinks = {});
