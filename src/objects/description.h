#pragma once
// What can be seen of an object, said once for every kind of object: its
// class and its facts (position, heading, lives, counts, a bot's automata and
// its memory), each with its role and its words. Everything that compares or
// shows the state of a game is made from this: a tick's fingerprint, the words
// of what differs between two games, a trace row, the tests' comparisons.
#include <array>
#include <cstdint>
#include <string_view>

struct TFact {
  enum TRole : uint8_t {
    X,           // the position, as stored
    Y,
    Heading,     // Direction
    Serial,      // the number in the object's name
    Lives,
    Reload,      // ReloadCount
    Turn,        // TurnCount
    Automaton,   // the state of a bot's automaton; Index: its place in the bot
    Memory,      // a flag a bot remembers (Unhurt, its sensor memories, ...)
    InState,     // the ticks a bot's automaton has been in its state; Index: its place
  };
  TRole Role = X;
  uint8_t Index = 0;
  // Words for it: "x", "lives", "Unhurt"; an automaton's title.
  std::string_view Name;
  // X and Y: the coordinate; every other role: Value.
  double Coordinate = 0;
  int64_t Value = 0;
};

class TDescription {
 public:
  static constexpr size_t MaxFacts = 32;
  // "human", "cpu", "missile".
  std::string_view Class;

  void Add(const TFact &fact) { facts_[count_++] = fact; }
  const TFact *begin() const { return facts_.data(); }
  const TFact *end() const { return facts_.data() + count_; }
  size_t size() const { return count_; }
  const TFact &operator[](size_t i) const { return facts_[i]; }
  // The fact of this role (the first one), or nullptr.
  const TFact *Find(TFact::TRole role) const {
    for (const TFact &f : *this)
      if (f.Role == role) return &f;
    return nullptr;
  }

 private:
  std::array<TFact, MaxFacts> facts_{};
  size_t count_ = 0;
};
