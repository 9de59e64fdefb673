// One frame: the tick of the game (PlayTick) and the draw pass over the
// registry, and what an error inside a tick does to the tick.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "game/frame.h"
#include "game_fixture.h"
#include "objects/gameobject.h"
#include "objects/humanplayer.h"
#include "recording_canvas.h"
#include "world/keys.h"
#include "world/map.h"

namespace {

// The frame's events in order: "t:X" for a Tick of X, "d:X" for a Draw.
std::string Events;

class TProbe : public TGameObject {
 public:
  TProbe(TGame &game, std::string name, std::function<void()> onTick = {})
      : TGameObject(game), Name(std::move(name)), OnTick(std::move(onTick)) {}
  void Tick() override {
    Events += "t:" + Name + " ";
    if (OnTick) OnTick();
  }
  void Draw(TCanvas &) override {
    Events += "d:" + Name + " ";
    if (OnDraw) OnDraw();
  }
  std::string GetName() const override { return Name; }

  std::string Name;
  std::function<void()> OnTick, OnDraw;
};

class Frame : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Events.clear();
    game.Randomize(1);
    BuildMap(game.Map, game.Generator);
  }
  void DrawFrame() { DrawScene(game, Canvas, ClientWidth, ClientHeight); }
  void RunFrame(unsigned keys = 0) {
    PlayTick(game, keys, sinks_);
    DrawFrame();
  }
  TRecordingCanvas Canvas;
};

TEST_F(Frame, TicksEveryLiveObjectInSlotOrderThenDrawsThemInSlotOrder) {
  new TProbe(game, "A");
  auto *gone = new TProbe(game, "x");
  new TProbe(game, "B");
  new TProbe(game, "C");
  delete gone;
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B t:C d:A d:B d:C ");
}

// Every object of the tick sees the tick already counted and its keys set.
TEST_F(Frame, PlayTickSetsTheKeysAndCountsTheTickBeforeTheObjectsTick) {
  std::vector<std::string> seen;
  auto note = [&](const char *who) {
    return [&, who] { seen.push_back(std::string(who) + " tick " + std::to_string(game.Ticks) + " keys " + std::to_string(game.Keys)); };
  };
  new TProbe(game, "A", note("A"));
  new TProbe(game, "B", note("B"));
  PlayTick(game, KeyLeft | KeyFire, sinks_);
  PlayTick(game, 0, sinks_);
  PlayTick(game, KeyUp, sinks_);
  EXPECT_EQ(seen, (std::vector<std::string>{"A tick 1 keys 9", "B tick 1 keys 9", "A tick 2 keys 0", "B tick 2 keys 0",
                                            "A tick 3 keys 4", "B tick 3 keys 4"}));
  EXPECT_EQ(game.Ticks, 3u);
  EXPECT_EQ(game.Keys, KeyUp);
}

// The human player acts on the keys of the tick alone: a key held in the
// tick before does not linger.
TEST_F(Frame, HumanPlayerActsOnExactlyTheKeysOfTheTick) {
  OpenArena(game);
  auto *human = new THumanPlayer(game);
  human->X = 200, human->Y = 200, human->Direction = 0;
  human->ReloadCount = 100;

  PlayTick(game, KeyLeft | KeyFire, sinks_);
  EXPECT_EQ(human->Direction, 1);
  EXPECT_EQ(human->ReloadCount, 0) << "it fired";
  ASSERT_EQ(game.GameObjects.size(), 2u) << "its missile";

  human->ReloadCount = 100;
  PlayTick(game, KeyRight, sinks_);
  EXPECT_EQ(human->Direction, 0) << "only right: left is no longer held";
  EXPECT_EQ(human->ReloadCount, 101) << "no shot: fire is no longer held";
  EXPECT_EQ(human->X, 200);

  PlayTick(game, 0, sinks_);
  EXPECT_EQ(human->Direction, 0);
  EXPECT_EQ(human->X, 200);
  EXPECT_EQ(human->Y, 200);

  PlayTick(game, KeyUp, sinks_);
  EXPECT_EQ(human->Direction, 0);
  EXPECT_NEAR(human->X, 202.1, 1e-12);
  EXPECT_EQ(human->Y, 200);
}

TEST_F(Frame, DrawSceneDrawsTheWholeArenaBeforeTheFirstObject) {
  auto *a = new TProbe(game, "A");
  new TProbe(game, "B");
  size_t opsBeforeA = 0;
  TCanvasOp firstAfterArena{};
  a->OnDraw = [&] {
    opsBeforeA = Canvas.Ops.size();
    Canvas.Ellipse(1, 2, 3, 4);
    firstAfterArena = Canvas.Ops.back();
  };
  game.Map(11, 15) = true;
  DrawFrame();
  EXPECT_EQ(Events, "d:A d:B ");
  // 192 tiles and 28 line segments (16 vertical, 12 horizontal) come first.
  EXPECT_EQ(opsBeforeA, 192u + 2 * 28);
  // Nothing is drawn over the objects: A's ellipse is the last call.
  EXPECT_EQ(Canvas.Ops.size(), opsBeforeA + 1);
  EXPECT_EQ(Canvas.Ops.front().Kind, TCanvasOp::Fill);
  // The first object starts from the state the arena leaves.
  EXPECT_EQ(firstAfterArena.Pen, clWhite);
  EXPECT_EQ(firstAfterArena.Width, 1);
  EXPECT_EQ(firstAfterArena.Brush, clRed);
}

TEST_F(Frame, ObjectCreatedDuringTheTickIsDrawnInTheSameFrame) {
  // A creates N in its first Tick; '.' is a slot freed before the frame.
  const struct {
    std::string Layout, FirstFrame, SecondFrame;
  } cases[] = {
      // Appended at the end: first ticked in the next frame, drawn at once.
      {"AB", "t:A t:B d:A d:B d:N ", "t:A t:B t:N d:A d:B d:N "},
      // In an empty slot above A: ticked and drawn in the same frame.
      {"A.B", "t:A t:N t:B d:A d:N d:B ", "t:A t:N t:B d:A d:N d:B "},
      // In an empty slot below A: first ticked in the next frame.
      {".AB", "t:A t:B d:N d:A d:B ", "t:N t:A t:B d:N d:A d:B "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Layout);
    game = TGame();
    bool fired = false;
    std::vector<TGameObject *> made;
    for (char ch : c.Layout)
      made.push_back(new TProbe(game, std::string(1, ch), [&, ch] {
        if (ch == 'A' && !fired) {
          fired = true;
          new TProbe(game, "N");
        }
      }));
    for (size_t i = 0; i < c.Layout.size(); ++i)
      if (c.Layout[i] == '.') delete made[i];
    Events.clear();
    RunFrame();
    EXPECT_EQ(Events, c.FirstFrame);
    Events.clear();
    RunFrame();
    EXPECT_EQ(Events, c.SecondFrame);
  }
}

TEST_F(Frame, ObjectFreedByAnotherTickBeforeItsTurnIsNeitherTickedNorDrawn) {
  new TProbe(game, "A", [this] { delete game.GameObjectAt(2); });
  new TProbe(game, "B");
  new TProbe(game, "C");
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B d:A d:B ");
}

// The game's own error ends the tick where it is raised and is returned; the
// tick counts as played, and the next one starts afresh with the first slot.
TEST_F(Frame, ThrowingTickEndsTheTickAndTheNextTickStartsAfresh) {
  int bTicks = 0;
  new TProbe(game, "A");
  new TProbe(game, "B", [&] {
    if (++bTicks == 1) throw EIntOverflow();
  });
  new TProbe(game, "C");
  const std::optional<TTickError> error = PlayTick(game, KeyUp, sinks_);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Tick, 1u);
  EXPECT_EQ(error->What, "Integer overflow");
  EXPECT_EQ(Events, "t:A t:B ");
  EXPECT_EQ(game.Ticks, 1u);
  EXPECT_EQ(game.Keys, KeyUp);
  Events.clear();
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B t:C d:A d:B d:C ");
  EXPECT_EQ(game.Ticks, 2u);
}

TEST_F(Frame, ThrowingDrawStopsTheDrawPass) {
  auto *a = new TProbe(game, "A");
  new TProbe(game, "B");
  a->OnDraw = [] { throw ERangeError(); };
  EXPECT_THROW(DrawFrame(), ERangeError);
  EXPECT_EQ(Events, "d:A ");
}

}  // namespace

// The one runner of ticks: it plays to the tick asked for with the keys handed
// out, tells the caller of every tick and of the game's error that ended one,
// and stops when the keys run out or the caller asks; the watcher hears every
// tick begin and end, also one that an error cut short; an error that is not
// the game's own (a fault) is no tick error: it reaches the caller.
class TickRunner : public Frame {
 protected:
  struct TBoundsWatcher : TGameWatcher {
    void BeginTick(uint64_t t) override { Said += "[" + std::to_string(t) + " "; }
    void EndTick() override { Said += "] "; }
    std::string Said;
  };
};

TEST_F(TickRunner, PlaysToTheTickAskedForAndStopsWhenKeysRunOutOrTheCallerAsks) {
  int ticksOfB = 0;
  new TProbe(game, "A");
  new TProbe(game, "B", [&] {
    if (++ticksOfB == 2) throw ERangeError("Range check error: planted");
  });
  TBoundsWatcher watcher;
  const TGameSinks sinks{nullptr, &watcher};
  std::vector<unsigned> handed = {KeyUp, KeyLeft, KeyFire, KeyRight};
  size_t next = 0;
  const auto keys = [&](unsigned &k) {
    if (next == handed.size()) return false;
    k = handed[next++];
    return true;
  };
  std::string seen;
  const auto after = [&](const TGame &g, const TTickError *error) {
    seen += std::to_string(g.Ticks) + ":" + std::to_string(g.Keys) + (error ? "!" + error->What : "") + " ";
  };

  EXPECT_EQ(PlayTicks(game, sinks, 3, keys, after), TRunEnd::Reached);
  EXPECT_EQ(game.Ticks, 3u);
  EXPECT_EQ(seen, "1:4 2:1!Range check error: planted 3:8 ");
  EXPECT_EQ(watcher.Said, "[1 ] [2 ] [3 ] ");
  EXPECT_EQ(Events, "t:A t:B t:A t:B t:A t:B ");

  seen.clear();
  EXPECT_EQ(PlayTicks(game, sinks, 10, keys, after), TRunEnd::OutOfKeys);
  EXPECT_EQ(game.Ticks, 4u);
  EXPECT_EQ(seen, "4:2 ");

  handed = {0, 0, 0};
  next = 0;
  int calls = 0;
  EXPECT_EQ(PlayTicks(game, sinks, 10, keys, [&](const TGame &, const TTickError *) { return ++calls < 2; }),
            TRunEnd::Stopped);
  EXPECT_EQ(game.Ticks, 6u);
  EXPECT_EQ(PlayTicks(game, sinks, 6, keys, after), TRunEnd::Reached) << "already there: nothing is played";
  EXPECT_EQ(game.Ticks, 6u);
}

TEST_F(TickRunner, AFaultThatIsNotTheGamesOwnErrorReachesTheCaller) {
  new TProbe(game, "A", [] { throw std::logic_error("a fault"); });
  TBoundsWatcher watcher;
  const TGameSinks sinks{nullptr, &watcher};
  EXPECT_THROW(PlayTick(game, 0, sinks), std::logic_error);
  EXPECT_EQ(watcher.Said, "[1 ] ") << "the tick ends for the watcher all the same";
  EXPECT_EQ(&game.Sinks(), &sinks_) << "what was lent before is lent again";
}

// What was lent for a tick goes with it: after the tick the game reports
// where it did before.
TEST_F(TickRunner, TheSinksOfATickAreLentForThatTickAlone) {
  TStringMemo other;
  TGameLog otherLog(&other, nullptr, NoonClock);
  const TGameSinks sinks{&otherLog, nullptr};
  const TGame *during = nullptr;
  new TProbe(game, "A", [&] {
    during = &game;
    EXPECT_EQ(game.Sinks().Log, &otherLog);
  });
  PlayTick(game, 0, sinks);
  ASSERT_EQ(during, &game);
  EXPECT_EQ(game.Sinks().Log, &log_);
}
