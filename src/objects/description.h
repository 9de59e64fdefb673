#pragma once
// What can be seen of an object, said once for every kind of object: its
// class and its facts (position, heading, lives, counts, a bot's automata and
// its memory), each with its role and its words. Everything that compares or
// shows the state of a game is made from this: a tick's fingerprint, the words
// of what differs between two games, a trace row, the tests' comparisons.
#include <array>
#include <bit>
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
  // Without default member initializers, so that a description's room for
  // facts costs nothing until a fact is added (a tick's fingerprint
  // describes every object); a fact made with braces, {TFact::X, 0, "x", x},
  // has every member it does not name zero.
  TRole Role;
  uint8_t Index;
  // Words for it: "x", "lives", "Unhurt"; an automaton's title.
  std::string_view Name;
  // X and Y: the coordinate; every other role: Value.
  double Coordinate;
  int64_t Value;
};

// A hash of 64-bit words (FNV-1a over words, mixed): enough to tell two
// games apart.
struct TFactHash {
  uint64_t Value = 14695981039346656037ull;
  void Add(uint64_t v) {
    Value ^= v + 0x9E3779B97F4A7C15ull + (Value << 6) + (Value >> 2);
    Value *= 1099511628211ull;
  }
};

class TDescription {
 public:
  static constexpr size_t MaxFacts = 32;
  // "human", "cpu", "missile".
  std::string_view Class;

  TDescription() = default;
  // A description that keeps no fact but adds the value of each (the
  // coordinate's bits, or the number) to the hash, in the order they come:
  // a tick's fingerprint, made from the objects' fields without their words.
  // Only size() is said of it.
  explicit TDescription(TFactHash &hash) : hash_(&hash) {}

  void Add(const TFact &fact) {
    if (hash_) {
      hash_->Add(fact.Role == TFact::X || fact.Role == TFact::Y ? std::bit_cast<uint64_t>(fact.Coordinate)
                                                                : static_cast<uint64_t>(fact.Value));
      ++count_;
      return;
    }
    facts_[count_++] = fact;
  }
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
  std::array<TFact, MaxFacts> facts_;  // the first count_ hold the facts
  size_t count_ = 0;
  TFactHash *hash_ = nullptr;
};
