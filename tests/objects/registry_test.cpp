// The object registry: which slot a new object takes, what freeing leaves, and
// what a walk sees when objects are created or freed during it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "objects/gameobject.h"
#include "base/errors.h"

namespace {

// A bare game object with a name; Tick and Draw run whatever the test gives.
class TProbe : public TGameObject {
 public:
  explicit TProbe(std::string name) : Name(std::move(name)) {}
  ~TProbe() override { ++Freed; }
  void Draw() override {}
  void Tick() override {}
  std::string GetName() override { return Name; }

  std::string Name;
  static inline int Freed = 0;
};

// The registry as a string, one character per slot: the probe's name, or '.'
// for nil.
std::string Layout() {
  std::string s;
  for (auto *o : GameObjects) s += o ? o->GetName() : ".";
  return s;
}

// Builds a registry from a layout: a letter is a live probe of that name, '.'
// a slot that was freed.
void Build(const std::string &layout) {
  std::vector<TGameObject *> made;
  for (char ch : layout) made.push_back(new TProbe(ch == '.' ? "?" : std::string(1, ch)));
  for (size_t i = 0; i < layout.size(); ++i)
    if (layout[i] == '.') delete made[i];
  ASSERT_EQ(Layout(), layout);
}

class Registry : public TGameTest {};

TEST_F(Registry, NewObjectTakesTheHighestEmptySlotOrIsAppended) {
  const struct {
    std::string Before, After;
  } cases[] = {
      {"", "N"},            // empty registry: slot 0
      {"HC.M.", "HC.MN"},   // slot 4, not slot 2
      {"HCM", "HCMN"},      // no empty slot: appended
      {".CM", "NCM"},
      {"..C", ".NC"},
      {"H.C.M", "H.CNM"},
      {"...", "..N"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("before \"" + c.Before + "\"");
    ResetGame();
    Build(c.Before);
    new TProbe("N");
    EXPECT_EQ(Layout(), c.After);
  }
}

TEST_F(Registry, FreeingLeavesNilAndTheLengthAndALaterObjectRefillsIt) {
  Build("ABC");
  delete GameObjectAt(1);
  EXPECT_EQ(Layout(), "A.C");
  delete GameObjectAt(0);
  EXPECT_EQ(Layout(), "..C");
  new TProbe("N");
  EXPECT_EQ(Layout(), ".NC");
}

TEST_F(Registry, ObjectIsRegisteredBeforeItsOwnConstructorBodyRuns) {
  struct TSelfSeeking : TProbe {
    TSelfSeeking() : TProbe("S") {
      ForEachObject([&](TGameObject *o) { SawItself |= o == this; });
    }
    bool SawItself = false;
  };
  Build("A.");
  auto *s = new TSelfSeeking();
  EXPECT_TRUE(s->SawItself);
  EXPECT_EQ(GameObjectAt(1), s);
}

void Create() { new TProbe("N"); }

void FreeNamed(char name) {
  for (auto *o : GameObjects)
    if (o && o->GetName()[0] == name) {
      delete o;
      return;
    }
}

// A walk over a registry in which, at the visit of one object, something
// happens: an object is created or another one freed.
TEST_F(Registry, WalkSeesObjectsCreatedAboveAndSkipsObjectsFreedBeforeTheirTurn) {
  const struct {
    std::string Name, Before;
    char At;  // the object during whose visit the action runs
    std::function<void()> Act;
    std::string Visited, After;
  } cases[] = {
      {"created in an empty slot above is visited", "A.B.C", 'A', Create, "ABNC", "A.BNC"},
      {"created in the last slot is visited", "AB.", 'A', Create, "ABN", "ABN"},
      {"created in an empty slot below is not", "A.B", 'B', Create, "AB", "ANB"},
      {"appended at the end is not", "AB", 'A', Create, "AB", "ABN"},
      {"freed before its turn is skipped", "ABC", 'A', [] { FreeNamed('C'); }, "AB", "AB."},
      {"freed after its turn changes nothing", "ABC", 'C', [] { FreeNamed('A'); }, "ABC", ".BC"},
      {"freeing itself goes on with the next", "ABC", 'B', [] { FreeNamed('B'); }, "ABC", "A.C"},
      {"freed, then its slot refilled, meets the new one", "ABC", 'A',
       [] {
         FreeNamed('B');
         Create();
       },
       "ANC", "ANC"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ResetGame();
    Build(c.Before);
    std::string visited;
    ForEachObject([&](TGameObject *o) {
      visited += o->GetName();
      if (o->GetName()[0] == c.At) c.Act();
    });
    EXPECT_EQ(visited, c.Visited);
    EXPECT_EQ(Layout(), c.After);
  }
}

TEST_F(Registry, AppendedObjectIsVisitedByTheNextWalk) {
  Build("AB");
  ForEachObject([](TGameObject *o) {
    if (o->GetName() == "A") new TProbe("N");
  });
  std::string visited;
  ForEachObject([&](TGameObject *o) { visited += o->GetName(); });
  EXPECT_EQ(visited, "ABN");
}

TEST_F(Registry, WalkOverAnEmptyRegistryVisitsNothing) {
  int visits = 0;
  ForEachObject([&](TGameObject *) { ++visits; });
  EXPECT_EQ(visits, 0);
  Build("..");
  ForEachObject([&](TGameObject *) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST_F(Registry, WalkEndsWhenTheActionReturnsTrue) {
  Build("A.BC");
  std::string visited;
  ForEachObject([&](TGameObject *o) {
    visited += o->GetName();
    return o->GetName() == "B";
  });
  EXPECT_EQ(visited, "AB");
}

TEST_F(Registry, FreeAllObjectsFreesEachOnceAndLeavesEverySlotNil) {
  Build("A.BC.");
  TProbe::Freed = 0;
  FreeAllObjects();
  EXPECT_EQ(TProbe::Freed, 3);
  EXPECT_EQ(Layout(), ".....");
}

TEST_F(Registry, GameObjectAtChecksTheCurrentLength) {
  EXPECT_THROW(GameObjectAt(0), ERangeError);
  Build("A.B");
  EXPECT_THROW(GameObjectAt(-1), ERangeError);
  EXPECT_THROW(GameObjectAt(3), ERangeError);
  EXPECT_EQ(GameObjectAt(1), nullptr);
  EXPECT_EQ(GameObjectAt(2)->GetName(), "B");
}

}  // namespace
