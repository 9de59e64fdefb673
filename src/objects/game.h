#pragma once
// A game is one value: its map, its registry of objects GameObjects,
// NextNumber, its generator, the ticks played and the keys of the tick being
// played. The objects it holds know their game, and every bot keeps its own
// memory, so a copy of a game is a whole game that goes on exactly as the
// original would (a snapshot is a copy; restoring one is assigning it back),
// and any number of games can run at once, on as many threads.
//
// Where a game reports (its log sink, who watches it) is no part of it: the
// one who plays a tick lends the game its sinks for that tick (TLentSinks), so
// a copy carries none and a game played again quietly is simply given none.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/errors.h"
#include "base/random.h"
#include "log/writelog.h"
#include "world/map.h"

class TGameObject;
class TMissle;
class TPlayer;

// What happens to a player, for those who watch the game: told as it happens,
// before the notifications that it causes.
struct TPlayEvent {
  // Struck, Missed: a bot whose rules name e8 or e9 is about to handle it.
  enum TKind : uint8_t { Shot, Wounded, Killed, Struck, Missed };
  TKind Kind;
  int Slot;        // who fired, or who was hit; Struck, Missed: the bot told
  // Shot, Struck, Missed: the missile's number; Wounded: the lives left; Killed: 0
  int32_t Number;
  // What hit the player (Wounded, Killed): a missile, with its number and the
  // slot of the player who fired it, or the body of the player in slot By.
  int32_t Missile = -1;  // -1: the bodies touched
  int By = -1;
};

// A transition a bot's automaton has just taken: its state has changed, its
// entry actions have not run yet.
struct TTransition {
  int Slot;       // the bot
  int Automaton;  // its index among the bot's automata (0: the top one)
  int32_t From, To, Event;
  int Rule;  // index, in the rules of From, of the rule that chose To
};

// A rule of a bot's automaton that applies (the event is one of its events
// and its guard holds), or the entry actions of a state just entered: told
// before its actions run.
struct TRuleRun {
  static constexpr int Entry = -1;
  int Slot;       // the bot
  int Automaton;  // its index among the bot's automata (0: the top one)
  int32_t State;  // the state whose rule applies, or the state entered
  int Rule;       // the rule's index in the rules of State, or Entry
  int32_t Event;
};

// Who is told of every rule that applies. Nobody is, unless asked for: F5
// plays one tick again so, to say which rule made two games part.
class TRuleWatcher {
 public:
  virtual ~TRuleWatcher() = default;
  virtual void Applied(const TRuleRun &) = 0;
};

// Who watches a game: told of every shot, wound and kill, and of every
// transition of every automaton (the silent ones of the tick event included),
// between the start and the end of the tick in which it happened.
class TGameWatcher {
 public:
  virtual ~TGameWatcher() = default;
  virtual void BeginTick(uint64_t /*tick*/) {}
  virtual void EndTick() {}
  virtual void Played(const TPlayEvent &) {}
  virtual void Transition(const TTransition &) {}
};

// Where a game reports while it plays: its messages (nullptr: nowhere, and no
// message is even built), who watches it and who is told of its rules
// (nullptr: nobody).
struct TGameSinks {
  TLogSink *Log = nullptr;
  TGameWatcher *Watcher = nullptr;
  TRuleWatcher *Rules = nullptr;
};

class TGame {
 public:
  TGame() = default;
  // A copy holds copies of every object, slot for slot, bound to the copy.
  TGame(const TGame &other);
  TGame &operator=(const TGame &other);
  TGame(TGame &&other) noexcept;
  TGame &operator=(TGame &&other) noexcept;
  // Frees every object still registered, in slot order.
  ~TGame();

  TMap Map;
  // The registry, the only holder of the game's objects: nullptr marks an
  // empty slot. A constructor enters its object, a destructor empties the
  // slot; the array never shrinks while the game runs, so an index that was
  // valid once stays valid.
  std::vector<TGameObject *> GameObjects;
  // Serial numbers of the CPU players and of every missile.
  int32_t NextNumber = 0;
  TRandom Generator;
  // The ticks played (tick 1 is the first).
  uint64_t Ticks = 0;
  // The keys held during the tick being played (KeyLeft ... as bits).
  unsigned Keys = 0;

  void Randomize(uint32_t seed) { Generator.Randomize(seed); }
  // A uniform integer in 0..n-1 from the game's generator.
  int32_t Random(int32_t n) { return Generator.Random(n); }
  // The game's messages are written somewhere: a message is worth building.
  bool Logging() const { return sinks_->Log != nullptr; }
  void WriteLog(const std::string &message) const {
    if (sinks_->Log) sinks_->Log->WriteLog(message);
  }
  void Tell(const TPlayEvent &e) const {
    if (sinks_->Watcher) sinks_->Watcher->Played(e);
  }
  void Tell(const TTransition &t) const {
    if (sinks_->Watcher) sinks_->Watcher->Transition(t);
  }
  // A message is built here and then written (WriteLog), so that once the
  // buffer has grown a message allocates nothing; given cleared. A buffer,
  // no part of the game: never copied or moved with it.
  std::string &MessageBuffer() const {
    message_.clear();
    return message_;
  }
  // The sinks lent for what is being played now (none when nothing is).
  const TGameSinks &Sinks() const { return *sinks_; }

  // The highest index of the registry (-1 when empty).
  int HighestSlot() const { return static_cast<int>(GameObjects.size()) - 1; }
  // Slot i, range-checked against the registry's current length.
  TGameObject *GameObjectAt(int i) const {
    if (i < 0 || i > HighestSlot()) [[unlikely]]
      NoSuchSlot(i);
    return GameObjects[static_cast<size_t>(i)];
  }
  // The player in slot i, or nullptr (an empty slot, a missile, no such slot).
  TPlayer *PlayerAt(int i) const;
  // A count of the players entered into the registry and freed from it: while
  // it stays the same, the same players are in the same slots (a bot's cache
  // of its sensors' answers asks it). It says nothing about the game itself:
  // a copy of a game counts anew.
  uint64_t PlayerChanges() const { return playerChanges_; }

  // The players and the missiles among the registered objects, each in slot
  // order: an index of the registry (which stays the holder of the objects
  // and the order of every walk), kept by the objects' constructors and
  // destructors, for the walks that look for players or missiles alone.
  // Players are entered and freed between ticks, never during a walk over
  // them.
  const std::vector<TPlayer *> &Players() const { return players_; }
  const std::vector<TMissle *> &Missiles() const { return missiles_; }
  // Every registered object is a player or a missile: the two lists above
  // hold them all (a kind of object of a test's own makes this false).
  bool OnlyPlayersAndMissiles() const { return players_.size() + missiles_.size() == registered_; }

  // Calls f(slot, object) for every live object, in slot order, by the
  // walking rule: the highest index is read once when the walk starts, and
  // each slot afresh when the walk comes to it, so objects may be created
  // and freed during the walk. When f returns a bool, true ends the walk.
  template <typename F>
  void ForEachSlot(F &&f) const {
    const int high = HighestSlot();
    for (int i = 0; i <= high; ++i) {
      TGameObject *o = GameObjectAt(i);
      if (o == nullptr) continue;
      if constexpr (std::is_same_v<decltype(f(i, o)), bool>) {
        if (f(i, o)) return;
      } else {
        f(i, o);
      }
    }
  }
  // The same walk, for callers that need only the object.
  template <typename F>
  void ForEachObject(F &&f) const {
    ForEachSlot([&](int, TGameObject *o) { return f(o); });
  }

  // Frees every registered object, in slot order, and leaves every slot empty.
  void FreeAllObjects();

 private:
  friend class TGameObject;
  friend class TMissle;
  friend class TLentSinks;
  static constexpr TGameSinks NoSinks{};
  [[noreturn, gnu::cold, gnu::noinline]] static void NoSuchSlot(int i) {
    throw ERangeError("Range check error: registry slot " + std::to_string(i));
  }
  void Swap(TGame &other) noexcept;
  void Rebind();
  // Lent, never owned, never copied or moved with the game.
  const TGameSinks *sinks_ = &NoSinks;
  uint64_t playerChanges_ = 0;
  std::vector<TPlayer *> players_;
  std::vector<TMissle *> missiles_;
  // The objects in the registry (its slots that are not empty).
  size_t registered_ = 0;
  mutable std::string message_;
};

// Lends a game its sinks while the guard lives, and gives back the ones it
// had before: whoever plays a tick, or starts a game, reports through these.
class TLentSinks {
 public:
  TLentSinks(TGame &game, const TGameSinks &sinks) : game_(game), before_(game.sinks_) { game.sinks_ = &sinks; }
  ~TLentSinks() { game_.sinks_ = before_; }
  TLentSinks(const TLentSinks &) = delete;
  TLentSinks &operator=(const TLentSinks &) = delete;

 private:
  TGame &game_;
  const TGameSinks *before_;
};
