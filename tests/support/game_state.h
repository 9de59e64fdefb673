#pragma once
// The whole state of a game as rows of text, to compare two moments of it:
// the trace rows (what a trace shows: they begin with the tick), then every
// live object as it describes itself, in slot order (positions to the last
// bit, a bot's memory included), then the game's counters.
#include <cstdint>
#include <string>
#include <vector>

#include "game/compare.h"
#include "objects/game.h"
#include "objects/gameobject.h"
#include "replay/trace.h"

inline std::vector<std::string> TraceRows(const TGame &game, uint64_t tick) {
  std::vector<std::string> rows;
  game.ForEachSlot([&](int slot, TGameObject *) { rows.push_back(TraceRow(game, tick, slot)); });
  return rows;
}

// What every object says of itself as values alone (no names): two games of
// different bots compare equal here when everything played the same.
inline std::vector<std::string> FactValues(const TGame &game) {
  std::vector<std::string> rows;
  game.ForEachSlot([&](int slot, TGameObject *o) {
    std::string row = std::to_string(slot) + " " + o->GetName() + ":";
    for (const TFact &f : Describe(*o))
      row += " " + std::to_string(f.Role) + "." + std::to_string(f.Index) + "=" + FactValue(f);
    rows.push_back(row);
  });
  return rows;
}

inline std::vector<std::string> GameState(const TGame &game, uint64_t tick) {
  std::vector<std::string> rows = TraceRows(game, tick);
  game.ForEachSlot([&](int slot, TGameObject *o) {
    rows.push_back("tick " + std::to_string(tick) + ", slot " + std::to_string(slot) + ": " + DescriptionText(*o));
  });
  rows.push_back("NextNumber " + std::to_string(game.NextNumber) + ", slots " + std::to_string(game.GameObjects.size()));
  return rows;
}
