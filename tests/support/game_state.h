#pragma once
// The whole state of a game as rows of text, to compare two moments of it:
// every live object's trace row in slot order (positions to the last bit),
// then what a trace does not show: the game's counters and each bot's memory.
#include <cstdint>
#include <string>
#include <vector>

#include "bot/cpuplayer.h"
#include "objects/game.h"
#include "objects/gameobject.h"
#include "replay/trace.h"

inline std::vector<std::string> TraceRows(const TGame &game, uint64_t tick) {
  std::vector<std::string> rows;
  game.ForEachSlot([&](int slot, TGameObject *) { rows.push_back(TraceRow(game, tick, slot)); });
  return rows;
}

inline std::vector<std::string> GameState(const TGame &game, uint64_t tick) {
  std::vector<std::string> rows = TraceRows(game, tick);
  std::string state = "NextNumber " + std::to_string(game.NextNumber) + ", slots " +
                      std::to_string(game.GameObjects.size());
  game.ForEachObject([&](TGameObject *o) {
    if (const auto *bot = dynamic_cast<const TCPUPlayer *>(o))
      state += "; " + bot->GetName() + ": Unhurt " + std::to_string(bot->Unhurt) + ", EnemyWasVisible " +
               std::to_string(bot->EnemyWasVisible) + ", EnemyWasNear " + std::to_string(bot->EnemyWasNear) +
               ", TurnedLeft " + std::to_string(bot->TurnedLeft);
  });
  rows.push_back(state);
  return rows;
}
