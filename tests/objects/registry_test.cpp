// The object registry: which slot a new object takes, what freeing leaves, and
// what a walk sees when objects are created or freed during it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "game_fixture.h"
#include "objects/game.h"
#include "objects/gameobject.h"
#include "objects/humanplayer.h"

namespace {

// A bare game object with a name; Tick and Draw run whatever the test gives.
class TProbe : public TGameObject {
 public:
  TProbe(TGame &game, std::string name) : TGameObject(game), Name(std::move(name)) {}
  ~TProbe() override { ++Freed; }
  void Draw(TCanvas &) override {}
  void Tick() override {}
  std::string GetName() const override { return Name; }

  std::string Name;
  static inline int Freed = 0;
};

// The registry as a string, one character per slot: the probe's name, or '.'
// for nil.
std::string Layout(const TGame &game) {
  std::string s;
  for (auto *o : game.GameObjects) s += o ? o->GetName() : ".";
  return s;
}

// Builds a registry from a layout: a letter is a live probe of that name, '.'
// a slot that was freed. Each object knows its game and its slot.
void Build(TGame &game, const std::string &layout) {
  std::vector<TGameObject *> made;
  for (char ch : layout) made.push_back(new TProbe(game, ch == '.' ? "?" : std::string(1, ch)));
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == '.') {
      delete made[i];
      continue;
    }
    EXPECT_EQ(&made[i]->Game(), &game);
    EXPECT_EQ(made[i]->Slot(), static_cast<int>(i));
  }
  ASSERT_EQ(Layout(game), layout);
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
    TGame fresh;
    Build(fresh, c.Before);
    auto *n = new TProbe(fresh, "N");
    EXPECT_EQ(Layout(fresh), c.After);
    EXPECT_EQ(n->Slot(), static_cast<int>(c.After.find('N')));
  }
}

TEST_F(Registry, FreeingLeavesNilAndTheLengthAndALaterObjectRefillsIt) {
  Build(game, "ABC");
  delete game.GameObjectAt(1);
  EXPECT_EQ(Layout(game), "A.C");
  delete game.GameObjectAt(0);
  EXPECT_EQ(Layout(game), "..C");
  new TProbe(game, "N");
  EXPECT_EQ(Layout(game), ".NC");
}

TEST_F(Registry, ObjectIsRegisteredBeforeItsOwnConstructorBodyRuns) {
  struct TSelfSeeking : TProbe {
    explicit TSelfSeeking(TGame &game) : TProbe(game, "S") {
      game.ForEachObject([&](TGameObject *o) { SawItself |= o == this; });
    }
    bool SawItself = false;
  };
  Build(game, "A.");
  auto *s = new TSelfSeeking(game);
  EXPECT_TRUE(s->SawItself);
  EXPECT_EQ(game.GameObjectAt(1), s);
}

void Create(TGame &game) { new TProbe(game, "N"); }

void FreeNamed(TGame &game, char name) {
  for (auto *o : game.GameObjects)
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
    std::function<void(TGame &)> Act;
    std::string Visited, After;
  } cases[] = {
      {"created in an empty slot above is visited", "A.B.C", 'A', Create, "ABNC", "A.BNC"},
      {"created in the last slot is visited", "AB.", 'A', Create, "ABN", "ABN"},
      {"created in an empty slot below is not", "A.B", 'B', Create, "AB", "ANB"},
      {"appended at the end is not", "AB", 'A', Create, "AB", "ABN"},
      {"freed before its turn is skipped", "ABC", 'A', [](TGame &g) { FreeNamed(g, 'C'); }, "AB", "AB."},
      {"freed after its turn changes nothing", "ABC", 'C', [](TGame &g) { FreeNamed(g, 'A'); }, "ABC", ".BC"},
      {"freeing itself goes on with the next", "ABC", 'B', [](TGame &g) { FreeNamed(g, 'B'); }, "ABC", "A.C"},
      {"freed, then its slot refilled, meets the new one", "ABC", 'A',
       [](TGame &g) {
         FreeNamed(g, 'B');
         Create(g);
       },
       "ANC", "ANC"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TGame fresh;
    Build(fresh, c.Before);
    std::string visited;
    fresh.ForEachObject([&](TGameObject *o) {
      visited += o->GetName();
      if (o->GetName()[0] == c.At) c.Act(fresh);
    });
    EXPECT_EQ(visited, c.Visited);
    EXPECT_EQ(Layout(fresh), c.After);
  }
}

TEST_F(Registry, AppendedObjectIsVisitedByTheNextWalk) {
  Build(game, "AB");
  game.ForEachObject([this](TGameObject *o) {
    if (o->GetName() == "A") new TProbe(game, "N");
  });
  std::string visited;
  game.ForEachObject([&](TGameObject *o) { visited += o->GetName(); });
  EXPECT_EQ(visited, "ABN");
}

TEST_F(Registry, WalkOverAnEmptyRegistryVisitsNothing) {
  int visits = 0;
  game.ForEachObject([&](TGameObject *) { ++visits; });
  EXPECT_EQ(visits, 0);
  Build(game, "..");
  game.ForEachObject([&](TGameObject *) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST_F(Registry, WalkEndsWhenTheActionReturnsTrue) {
  Build(game, "A.BC");
  std::string visited;
  game.ForEachObject([&](TGameObject *o) {
    visited += o->GetName();
    return o->GetName() == "B";
  });
  EXPECT_EQ(visited, "AB");
}

TEST_F(Registry, FreeAllObjectsFreesEachOnceAndLeavesEverySlotNil) {
  Build(game, "A.BC.");
  TProbe::Freed = 0;
  game.FreeAllObjects();
  EXPECT_EQ(TProbe::Freed, 3);
  EXPECT_EQ(Layout(game), ".....");

  // A game that goes frees what it still holds.
  TProbe::Freed = 0;
  {
    TGame other;
    Build(other, "A.B");
  }
  EXPECT_EQ(TProbe::Freed, 3);  // the one freed by Build, and A and B
}

TEST_F(Registry, GameObjectAtChecksTheCurrentLength) {
  EXPECT_THROW(game.GameObjectAt(0), ERangeError);
  Build(game, "A.B");
  EXPECT_THROW(game.GameObjectAt(-1), ERangeError);
  EXPECT_THROW(game.GameObjectAt(3), ERangeError);
  EXPECT_EQ(game.GameObjectAt(1), nullptr);
  EXPECT_EQ(game.GameObjectAt(2)->GetName(), "B");
}

TEST_F(Registry, PlayerAtIsNullForAnEmptySlotAnObjectThatIsNoPlayerAndASlotOutsideTheRegistry) {
  Build(game, "A.");
  auto *h = new THumanPlayer(game);
  new TProbe(game, "B");
  ASSERT_EQ(Layout(game), "AИгрок-человекB");
  EXPECT_EQ(game.PlayerAt(1), h);
  for (int slot : {-1, 0, 2, 3}) EXPECT_EQ(game.PlayerAt(slot), nullptr) << slot;
  delete h;
  EXPECT_EQ(game.PlayerAt(1), nullptr);
}

}  // namespace
