#pragma once
// A tournament's CSV held while it is played, a few bytes a game: the plan
// already knows a game's index, seed, ticks and bots, so only what the game
// did is kept (its twelve counts, whether the bots met and its first kill and
// wound, as variable-length numbers: some 20 bytes for a game of 3,000
// ticks, against some 270 of its row). The rows are made again, byte for
// byte, when the CSV is written. A game whose record its plan and counts do
// not give back exactly keeps its row as text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tournament/tournament.h"

class TCsvRows {
 public:
  // The games come in the plan's order of t (PlannedGame), from the first.
  explicit TCsvRows(const TTournament &t) : tournament_(t) {}
  // Memory that runs out leaves the games added before as they were.
  void Add(const TGameRecord &game);
  // Takes back the game added last (once).
  void DropLast();
  uint64_t Games() const { return games_; }
  // The bytes held for the rows.
  size_t Bytes() const { return bytes_.capacity(); }
  // The CSV's text, the header first, a piece at a time.
  void Write(const std::function<void(std::string_view)> &out) const;

 private:
  TGameRecord Record(uint64_t index, const uint8_t *&at) const;
  void Append(const TGameRecord &game, size_t start);
  const TTournament &tournament_;
  std::vector<uint8_t> bytes_;
  uint64_t games_ = 0;
  size_t last_ = SIZE_MAX;  // where the game added last starts
};
