// A game is a value: a copy holds a copy of every object, slot for slot, bound
// to the copy, and goes on as the original would; assigning a copy back
// restores a game exactly; moving a game takes its objects along. A game
// holding an object that cannot be copied cannot be copied either, and a
// failed copy leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/errors.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"
#include "objects_fixture.h"
#include "world/keys.h"

namespace {

// Every message a game writes, kept.
class TRecordingLog : public TLogSink {
 public:
  void WriteLog(const std::string &message) override { Lines.push_back(message); }
  std::vector<std::string> Lines;
};

// Every event a game tells its watcher, kept.
class TRecordingWatcher : public TGameWatcher {
 public:
  void Played(const TPlayEvent &e) override {
    Events.push_back("played " + std::to_string(e.Kind) + " " + std::to_string(e.Slot) + " " +
                     std::to_string(e.Number) + " " + std::to_string(e.Missile) + " " + std::to_string(e.By));
  }
  void Transition(const TTransition &t) override {
    Events.push_back("transition " + std::to_string(t.Slot) + " " + std::to_string(t.Automaton) + " " +
                     std::to_string(t.From) + " " + std::to_string(t.To) + " " + std::to_string(t.Event) + " " +
                     std::to_string(t.Rule));
  }
  std::vector<std::string> Events;
};

// The keys of tick t: the human player fires whenever it can, steps most of
// the time and turns now one way, now the other.
unsigned KeysOf(uint64_t t) {
  const uint64_t phase = t / 16 % 4;
  return KeyFire | (phase != 2 ? KeyUp : 0u) | (phase == 1 ? KeyLeft : 0u) | (phase == 3 ? KeyRight : 0u);
}

void Play(TGame &game, int ticks, const TGameSinks &sinks = {}) {
  for (int i = 0; i < ticks; ++i) PlayTick(game, KeysOf(game.Ticks + 1), sinks);
}

std::vector<std::string> State(const TGame &game) { return GameState(game, game.Ticks); }

std::string MapText(const TMap &map) {
  std::string s;
  for (int r = -1; r <= MapRows; ++r)
    for (int c = -1; c <= MapCols; ++c) s += map(r, c) ? '#' : '.';
  return s;
}

// Every object of the game knows it as its game and its own slot.
void ExpectBoundTo(const TGame &game) {
  for (int slot = 0; slot <= game.HighestSlot(); ++slot)
    if (const TGameObject *o = game.GameObjects[static_cast<size_t>(slot)]) {
      EXPECT_EQ(&o->Game(), &game) << "slot " << slot;
      EXPECT_EQ(o->Slot(), slot);
    }
}

// A game under way: the human player and the bot, missiles in flight and
// slots that missiles have left empty.
class GameCopy : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    StartGame(game, 1);
    Play(game, 64, sinks_);
    int empty = 0, missiles = 0;
    for (const TGameObject *o : game.GameObjects) {
      empty += o == nullptr;
      missiles += dynamic_cast<const TMissle *>(o) != nullptr;
    }
    ASSERT_GT(empty, 0);
    ASSERT_GT(missiles, 0);
    ASSERT_NE(FirstBot(game), nullptr);
    ASSERT_NE(dynamic_cast<THumanPlayer *>(game.GameObjectAt(0)), nullptr);
  }
};

TEST_F(GameCopy, HoldsACopyOfEveryObjectSlotForSlotBoundToTheCopy) {
  TRecordingWatcher watcher;
  sinks_.Watcher = &watcher;
  const std::vector<std::string> before = State(game);
  const TGame copy = game;

  ASSERT_EQ(copy.GameObjects.size(), game.GameObjects.size());
  for (size_t slot = 0; slot < game.GameObjects.size(); ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const TGameObject *o = game.GameObjects[slot];
    const TGameObject *c = copy.GameObjects[slot];
    ASSERT_EQ(c == nullptr, o == nullptr);
    if (!o) continue;
    EXPECT_NE(c, o);
    EXPECT_EQ(typeid(*c), typeid(*o));
    EXPECT_EQ(c->AsPlayer(), dynamic_cast<const TPlayer *>(c));
  }
  ExpectBoundTo(copy);
  ExpectBoundTo(game);
  EXPECT_EQ(State(copy), before);
  EXPECT_EQ(State(game), before);
  EXPECT_EQ(MapText(copy.Map), MapText(game.Map));
  EXPECT_EQ(copy.Generator, game.Generator);
  EXPECT_EQ(copy.Ticks, game.Ticks);
  EXPECT_EQ(copy.Keys, game.Keys);
  // Where the game reports was lent to it, not given: the copy reports nowhere.
  EXPECT_EQ(copy.Sinks().Log, nullptr);
  EXPECT_EQ(copy.Sinks().Watcher, nullptr);
  EXPECT_EQ(game.Sinks().Watcher, &watcher);
  // The bot's automata stand where the original's do; the rules are shared.
  const TCPUPlayer *bot = FirstBot(game), *botCopy = FirstBot(copy);
  EXPECT_EQ(botCopy->State, bot->State);
  EXPECT_EQ(botCopy->Target, bot->Target);
  EXPECT_EQ(botCopy->SharedBot(), bot->SharedBot());

  // Whatever the game holds, as it goes on: the bot's memory takes each of
  // its values at some tick.
  for (int tick = 0; tick < 300; ++tick) {
    Play(game, 1);
    ASSERT_EQ(State(TGame(game)), State(game)) << "tick " << game.Ticks;
  }
}

// Also two bots, whose automata's lines name them.
TEST_F(GameCopy, GoesOnAsTheOriginalWouldAndSaysTheSame) {
  for (bool versus : {false, true}) {
    SCOPED_TRACE(versus ? "bot against bot" : "human against bot");
    if (versus) {
      StartGame(game, 1, TLineup{BuiltinBotShared(), nullptr});
      Play(game, 64, sinks_);
    }
    TGame copy = game;
    TRecordingLog said, copySaid;
    TRecordingWatcher watched, copyWatched;
    const TGameSinks gameSinks{&said, &watched}, copySinks{&copySaid, &copyWatched};
    for (int tick = 0; tick < 300; ++tick) {
      Play(game, 1, gameSinks);
      Play(copy, 1, copySinks);
      ASSERT_EQ(State(copy), State(game)) << "tick " << game.Ticks;
    }
    EXPECT_FALSE(said.Lines.empty());
    EXPECT_EQ(copySaid.Lines, said.Lines);
    EXPECT_FALSE(watched.Events.empty());
    EXPECT_EQ(copyWatched.Events, watched.Events);
    EXPECT_EQ(copy.Generator, game.Generator);
  }
}

TEST_F(GameCopy, ChangingOrDestroyingTheCopyLeavesTheOriginalUntouched) {
  const std::vector<std::string> before = State(game);
  const std::string map = MapText(game.Map);
  const TRandom generator = game.Generator;
  const std::vector<TGameObject *> objects = game.GameObjects;
  const size_t said = Messages().size();
  {
    TGame copy = game;
    Play(copy, 150);  // quietly
    copy.Map(0, 0) = !copy.Map(0, 0);
    delete copy.GameObjectAt(0);
    new TMissle(copy, FirstBot(copy));
    copy.Randomize(99);
  }
  EXPECT_EQ(State(game), before);
  EXPECT_EQ(MapText(game.Map), map);
  EXPECT_EQ(game.Generator, generator);
  EXPECT_EQ(game.GameObjects, objects);
  ExpectBoundTo(game);
  EXPECT_EQ(Messages().size(), said);
}

TEST_F(GameCopy, AssigningACopyBackRestoresTheGameExactlyAndItPlaysOnTheSame) {
  const TGame snapshot = game;
  const std::vector<std::string> start = State(game);
  TRecordingLog said;
  const TGameSinks sinks{&said, nullptr};
  std::vector<std::vector<std::string>> first;
  for (int tick = 0; tick < 150; ++tick) {
    Play(game, 1, sinks);
    first.push_back(State(game));
  }
  const std::vector<std::string> firstSaid = said.Lines;
  ASSERT_NE(State(game), start);

  // Restored twice: the snapshot is not used up.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    game = snapshot;
    EXPECT_EQ(State(game), start);
    ExpectBoundTo(game);
    ExpectBoundTo(snapshot);
    EXPECT_EQ(game.Sinks().Log, &log_);  // the game's place keeps what was lent to it
    said.Lines.clear();
    for (int tick = 0; tick < 150; ++tick) {
      Play(game, 1, sinks);
      ASSERT_EQ(State(game), first[static_cast<size_t>(tick)]) << "tick " << game.Ticks;
    }
    EXPECT_EQ(said.Lines, firstSaid);
  }
}

TEST_F(GameCopy, MovingAGameTakesItsObjectsAlongAndBindsThemToIt) {
  const std::vector<std::string> before = State(game);
  const std::vector<TGameObject *> objects = game.GameObjects;

  TGame moved(std::move(game));
  EXPECT_EQ(moved.GameObjects, objects);  // the same objects, not copies
  ExpectBoundTo(moved);
  EXPECT_EQ(State(moved), before);
  EXPECT_TRUE(game.GameObjects.empty());

  // A game assigned by moving frees what it held and takes the other's.
  TGame other;
  StartGame(other, 3);
  other = std::move(moved);
  EXPECT_EQ(other.GameObjects, objects);
  ExpectBoundTo(other);
  EXPECT_EQ(State(other), before);

  // It plays on as the original would have.
  TGame reference = other;
  Play(other, 50);
  Play(reference, 50);
  EXPECT_EQ(State(other), State(reference));
  ExpectBoundTo(other);
}

// A game object that counts its copies: made, and alive.
class TCounted : public TGameObject {
 public:
  explicit TCounted(TGame &game) : TGameObject(game) {}
  ~TCounted() override { Alive -= copy_; }
  void Draw(TCanvas &) override {}
  void Tick() override {}
  std::string GetName() const override { return "counted"; }
  TGameObject *Copy(TGame &into) const override { return new TCounted(*this, into); }

  static inline int Made = 0, Alive = 0;

 private:
  TCounted(const TCounted &other, TGame &into) : TGameObject(other, into), copy_(true) {
    ++Made;
    ++Alive;
  }
  bool copy_ = false;
};

// The test players have no copy of their own. Every empty slot is filled with
// counted objects, then the test player comes, then one more counted object:
// the copy makes copies of every object before the test player, and none of
// the one after it.
TEST_F(GameCopy, AnObjectThatCannotBeCopiedFailsTheCopyAndNothingIsLeftBehind) {
  int below = 0;
  for (; std::find(game.GameObjects.begin(), game.GameObjects.end(), nullptr) != game.GameObjects.end(); ++below)
    new TCounted(game);
  ASSERT_GT(below, 0);
  new objtest::TTestPlayer(game, "T", 100, 100);
  new TCounted(game);
  const std::vector<std::string> before = State(game);
  TCounted::Made = TCounted::Alive = 0;

  try {
    TGame copy = game;
    ADD_FAILURE() << "copied";
  } catch (const EGameError &e) {
    EXPECT_STREQ(e.what(), "Abstract error: an object that cannot be copied");
  }
  EXPECT_EQ(TCounted::Made, below);
  EXPECT_EQ(TCounted::Alive, 0);
  EXPECT_EQ(State(game), before);
  ExpectBoundTo(game);

  // Assigned into another game, the copy fails before that game changes.
  TGame target;
  StartGame(target, 3);
  Play(target, 20);
  const std::vector<std::string> targetBefore = State(target);
  EXPECT_THROW(target = game, EGameError);
  EXPECT_EQ(TCounted::Made, 2 * below);
  EXPECT_EQ(TCounted::Alive, 0);
  EXPECT_EQ(State(target), targetBefore);
  ExpectBoundTo(target);
}

}  // namespace
