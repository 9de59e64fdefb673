// One frame: the tick of the game (PlayTick) and the draw pass over the
// registry, and what an error inside a tick does to the tick.
#include <gtest/gtest.h>

#include <functional>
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
    PlayTick(game, keys);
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
  PlayTick(game, KeyLeft | KeyFire);
  PlayTick(game, 0);
  PlayTick(game, KeyUp);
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

  PlayTick(game, KeyLeft | KeyFire);
  EXPECT_EQ(human->Direction, 1);
  EXPECT_EQ(human->ReloadCount, 0) << "it fired";
  ASSERT_EQ(game.GameObjects.size(), 2u) << "its missile";

  human->ReloadCount = 100;
  PlayTick(game, KeyRight);
  EXPECT_EQ(human->Direction, 0) << "only right: left is no longer held";
  EXPECT_EQ(human->ReloadCount, 101) << "no shot: fire is no longer held";
  EXPECT_EQ(human->X, 200);

  PlayTick(game, 0);
  EXPECT_EQ(human->Direction, 0);
  EXPECT_EQ(human->X, 200);
  EXPECT_EQ(human->Y, 200);

  PlayTick(game, KeyUp);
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

// An error ends the tick where it is raised and reaches the caller; the tick
// counts as played, and the next one starts afresh with the first slot.
TEST_F(Frame, ThrowingTickEndsTheTickAndTheNextTickStartsAfresh) {
  int bTicks = 0;
  new TProbe(game, "A");
  new TProbe(game, "B", [&] {
    if (++bTicks == 1) throw EIntOverflow();
  });
  new TProbe(game, "C");
  EXPECT_THROW(PlayTick(game, KeyUp), EIntOverflow);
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
