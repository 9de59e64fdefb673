// Comparing two games: every fact an object gives of itself counts for the
// fingerprint and is named in the words of what differs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "bot/botfile.h"
#include "bot/cpuplayer.h"
#include "game/compare.h"
#include "game/start.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"

namespace {

class Compare : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    StartGame(game, 21);
  }
};

// One fact changed in a copy: the fingerprints differ and the words name that
// fact alone, with both values.
TEST_F(Compare, EachFactOfAnObjectCountsAndIsNamed) {
  const struct {
    const char *Change;
    std::function<void(TGame &)> Make;
    std::string Says;
  } cases[] = {
      {"x", [](TGame &g) { g.PlayerAt(0)->X = std::nextafter(g.PlayerAt(0)->X, 1e9); }, "Игрок-человек: x "},
      {"heading", [](TGame &g) { g.PlayerAt(1)->Direction = 40; }, "Бот0: heading 40 instead of "},
      {"lives", [](TGame &g) { g.PlayerAt(0)->Lives = 2; }, "Игрок-человек: lives 2 instead of 4"},
      {"reload count", [](TGame &g) { g.PlayerAt(1)->ReloadCount = 5; }, "Бот0: reload count 5 instead of 0"},
      {"turn count", [](TGame &g) { g.PlayerAt(1)->TurnCount = 64; }, "Бот0: turn count 64 instead of 0"},
      {"automaton", [](TGame &g) { BotAt(g, 1)->State[1] = 3; }, "Бот0: Attack state 3 instead of Attack state 0"},
      {"Unhurt", [](TGame &g) { BotAt(g, 1)->Unhurt = false; }, "Бот0: Unhurt false instead of true"},
      {"EnemyWasVisible", [](TGame &g) { BotAt(g, 1)->EnemyWasVisible = true; },
       "Бот0: EnemyWasVisible true instead of false"},
      {"EnemyWasNear", [](TGame &g) { BotAt(g, 1)->EnemyWasNear = true; }, "Бот0: EnemyWasNear true instead of false"},
      {"TurnedLeft", [](TGame &g) { BotAt(g, 1)->TurnedLeft = true; }, "Бот0: TurnedLeft true instead of false"},
  };
  ASSERT_EQ(Fingerprint(TGame(game)), Fingerprint(game));
  ASSERT_EQ(Differences(game, TGame(game)), "");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Change);
    TGame changed = game;
    c.Make(changed);
    EXPECT_NE(Fingerprint(changed), Fingerprint(game));
    const std::string says = Differences(game, changed);
    EXPECT_EQ(says.rfind(c.Says, 0), 0u) << says;
    EXPECT_EQ(says.find(','), std::string::npos) << "one fact alone: " << says;
  }
}

// The fingerprint hashes the very facts a description keeps, value by value,
// and each object's slot and count of facts: a description that hashes as it
// goes says what one that keeps them says.
TEST_F(Compare, TheFingerprintHashesWhatTheDescriptionsSay) {
  TGame played = game;
  played.PlayerAt(0)->ReloadCount = 9;
  played.PlayerAt(0)->Fire();  // a missile among the objects
  TFactHash want;
  played.ForEachSlot([&](int slot, TGameObject *o) {
    const TDescription d = Describe(*o);
    for (const TFact &f : d)
      want.Add(f.Role == TFact::X || f.Role == TFact::Y ? std::bit_cast<uint64_t>(f.Coordinate)
                                                        : static_cast<uint64_t>(f.Value));
    want.Add(static_cast<uint64_t>(slot) | static_cast<uint64_t>(d.size()) << 32);
    TFactHash alone;
    TDescription hashed(alone);
    o->Describe(hashed);
    EXPECT_EQ(hashed.size(), d.size());
  });
  EXPECT_EQ(Fingerprint(played), want.Value);
}

// An object in one game only is named as such; every fact that differs of
// another is named, in the order the object gives them. (The shot sets the
// bot looking around.)
TEST_F(Compare, ObjectsOfOneGameOnlyAreNamed) {
  TGame changed = game;
  changed.PlayerAt(0)->ReloadCount = 9;
  changed.PlayerAt(0)->Fire();
  EXPECT_EQ(Differences(game, changed),
            "Бот0: turn count 64 instead of 0, Monster state 1 instead of Monster state 0; Снаряд1 only in the new game");
  EXPECT_EQ(Differences(changed, game),
            "Бот0: turn count 0 instead of 64, Monster state 0 instead of Monster state 1; Снаряд1 only in the old game");
}

// The facts of two bots are paired by what they are about, not by their
// place in the description: the coward has three automata where the built-in
// bot has two, and its memory still pairs with the built-in bot's memory.
TEST_F(Compare, BotsOfDifferentSizesArePairedFactForFact) {
  TGame coward;
  StartGame(coward, 21, {nullptr, LoadBot(SKIRMO_DATA_DIR "/bots/coward.bot")});
  ASSERT_EQ(Describe(*game.PlayerAt(1)).size() + 1, Describe(*coward.PlayerAt(1)).size());
  EXPECT_NE(Fingerprint(coward), Fingerprint(game));
  EXPECT_EQ(Differences(game, coward), "Бот0: Attack state 0 only in the new bot");
  EXPECT_EQ(Differences(coward, game), "Бот0: Attack state 0 only in the old bot");
  // A state and the memory changed as well: each named with its own pair.
  BotAt(coward, 1)->State[0] = 3;
  BotAt(coward, 1)->Unhurt = false;
  EXPECT_EQ(Differences(game, coward),
            "Бот0: Coward state 3 instead of Monster state 0, Attack state 0 only in the new bot, "
            "Unhurt false instead of true");
  EXPECT_EQ(Differences(coward, game),
            "Бот0: Monster state 0 instead of Coward state 3, Unhurt true instead of false, "
            "Attack state 0 only in the old bot");
}

// Positions for people in two decimals, to the last bit for the record;
// coordinates that read the same in two decimals say how far apart they are.
TEST_F(Compare, PositionsInTwoDecimalsOrToTheLastBit) {
  game.PlayerAt(1)->X = 92.803635207966693;
  game.PlayerAt(1)->Y = 60.059852981726294;
  TGame moved = game;
  moved.PlayerAt(1)->X = 92;
  moved.PlayerAt(1)->Y = std::nextafter(game.PlayerAt(1)->Y, 0.0);
  EXPECT_EQ(Differences(game, moved, TDigits::Two), "Бот0: x 92.00 instead of 92.80, y 60.06 instead of 60.06, apart by 7.1e-15");
  EXPECT_EQ(Differences(game, moved),
            "Бот0: x 92 instead of 92.803635207966693, y 60.059852981726287 instead of 60.059852981726294");
}

}  // namespace
