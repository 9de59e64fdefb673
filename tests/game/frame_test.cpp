// One frame: the tick pass and the draw pass over the registry, and what an
// error inside a tick does to the pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/frame.h"
#include "world/map.h"
#include "game_fixture.h"
#include "objects/gameobject.h"
#include "base/errors.h"
#include "base/random.h"
#include "recording_canvas.h"

namespace {

// The frame's events in order: "t:X" for a Tick of X, "d:X" for a Draw.
std::string Events;

class TProbe : public TGameObject {
 public:
  explicit TProbe(std::string name, std::function<void()> onTick = {}) : Name(std::move(name)), OnTick(std::move(onTick)) {}
  void Tick() override {
    Events += "t:" + Name + " ";
    if (OnTick) OnTick();
  }
  void Draw() override {
    Events += "d:" + Name + " ";
    if (OnDraw) OnDraw();
  }
  std::string GetName() override { return Name; }

  std::string Name;
  std::function<void()> OnTick, OnDraw;
};

class Frame : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Events.clear();
    auto bitmap = std::make_unique<TRecordingBitmap>(ClientWidth, ClientHeight);
    Canvas = &bitmap->Rec;
    Buffer = std::move(bitmap);
    Randomize(1);
    BuildMap();
  }
  void RunFrame() {
    TickObjects();
    DrawScene();
  }
  TRecordingCanvas *Canvas = nullptr;
};

TEST_F(Frame, TicksEveryLiveObjectInSlotOrderThenDrawsThemInSlotOrder) {
  new TProbe("A");
  auto *gone = new TProbe("x");
  new TProbe("B");
  new TProbe("C");
  delete gone;
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B t:C d:A d:B d:C ");
}

TEST_F(Frame, DrawSceneDrawsTheWholeArenaBeforeTheFirstObject) {
  new TProbe("A");
  new TProbe("B");
  size_t opsBeforeA = 0;
  TCanvasOp firstAfterArena{};
  static_cast<TProbe *>(GameObjectAt(0))->OnDraw = [&] {
    opsBeforeA = Canvas->Ops.size();
    Canvas->Ellipse(1, 2, 3, 4);
    firstAfterArena = Canvas->Ops.back();
  };
  Map(11, 15) = true;
  DrawScene();
  EXPECT_EQ(Events, "d:A d:B ");
  // 192 tiles and 28 line segments (16 vertical, 12 horizontal) come first.
  EXPECT_EQ(opsBeforeA, 192u + 2 * 28);
  // Nothing is drawn over the objects: A's ellipse is the last call.
  EXPECT_EQ(Canvas->Ops.size(), opsBeforeA + 1);
  EXPECT_EQ(Canvas->Ops.front().Kind, TCanvasOp::Fill);
  // The first object starts from the state the arena leaves.
  EXPECT_EQ(firstAfterArena.Pen, clWhite);
  EXPECT_EQ(firstAfterArena.Width, 1);
  EXPECT_EQ(firstAfterArena.Brush, clRed);
}

TEST_F(Frame, ObjectCreatedDuringTheTickPassIsDrawnInTheSameFrame) {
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
    ResetGame();
    Buffer = std::make_unique<TNullBitmap>(ClientWidth, ClientHeight);
    bool fired = false;
    std::vector<TGameObject *> made;
    for (char ch : c.Layout)
      made.push_back(new TProbe(std::string(1, ch), [&, ch] {
        if (ch == 'A' && !fired) {
          fired = true;
          new TProbe("N");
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
  new TProbe("A", [] { delete GameObjectAt(2); });
  new TProbe("B");
  new TProbe("C");
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B d:A d:B ");
}

TEST_F(Frame, ThrowingTickStopsThePassAndTheNextPassStartsAfresh) {
  int bTicks = 0;
  new TProbe("A");
  new TProbe("B", [&] {
    if (++bTicks == 1) throw EIntOverflow();
  });
  new TProbe("C");
  EXPECT_THROW(TickObjects(), EIntOverflow);
  EXPECT_EQ(Events, "t:A t:B ");
  Events.clear();
  RunFrame();
  EXPECT_EQ(Events, "t:A t:B t:C d:A d:B d:C ");
}

TEST_F(Frame, ThrowingDrawStopsTheDrawPass) {
  new TProbe("A");
  new TProbe("B");
  static_cast<TProbe *>(GameObjectAt(0))->OnDraw = [] { throw ERangeError(); };
  EXPECT_THROW(DrawScene(), ERangeError);
  EXPECT_EQ(Events, "d:A ");
}

TEST_F(Frame, DrawSceneWithoutABufferRaisesAnError) {
  new TProbe("A");
  Buffer.reset();
  EXPECT_THROW(DrawScene(), EGameError);
  EXPECT_EQ(Events, "");
}

}  // namespace
