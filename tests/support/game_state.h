#pragma once
// The whole state of a game as rows of text, to compare two moments of it:
// every live object's trace row in slot order (positions to the last bit),
// then what a trace does not show: the game's globals and the sense of the
// bot's last steering step.
#include <cstdint>
#include <string>
#include <vector>

#include "bot/cpuplayer.h"
#include "objects/gameobject.h"
#include "replay/trace.h"

inline std::vector<std::string> TraceRows(uint64_t tick) {
  std::vector<std::string> rows;
  ForEachSlot([&](int slot, TGameObject *) { rows.push_back(TraceRow(tick, slot)); });
  return rows;
}

inline std::vector<std::string> GameState(uint64_t tick) {
  std::vector<std::string> rows = TraceRows(tick);
  const TCPUPlayer *bot = FirstBot();
  rows.push_back("NextNumber " + std::to_string(NextNumber) + ", Unhurt " + std::to_string(Unhurt) +
                 ", EnemyWasVisible " + std::to_string(EnemyWasVisible) + ", EnemyWasNear " +
                 std::to_string(EnemyWasNear) + ", TurnedLeft " +
                 std::to_string(bot && bot->Monster && bot->Monster->Attack->TurnedLeft) + ", slots " +
                 std::to_string(GameObjects.size()));
  return rows;
}
