// A snapshot of the game takes it up again exactly: the same objects in the
// same slots with every field, the bot's automata driving its copy and
// attacking the copy of the human player, the generator where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggressive_script.h"
#include "base/random.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/snapshot.h"
#include "game_fixture.h"
#include "game_state.h"
#include "objects/humanplayer.h"
#include "replay/key_mask.h"
#include "replay/key_source.h"
#include "replay/trace.h"

namespace {

class Snapshot : public TGameTest {};

TEST_F(Snapshot, TakesTheGameUpAgainExactlyAndAgainAndAgain) {
  const TScript script = AggressiveScript(31, 3000);
  TScriptPlayer keys(script);
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  auto play = [&](int ticks, std::vector<std::vector<std::string>> *states) {
    for (int i = 0; i < ticks; ++i) {
      unsigned k = 0;
      keys.Next(k);
      ApplyKeyMask(k);
      TickObjects();
      if (states) states->push_back(GameState(0));
    }
  };
  play(1200, nullptr);
  const TGameSnapshot snapshot;
  const auto before = GameState(0);
  std::vector<std::vector<std::string>> first, again;
  play(1800, &first);
  const uint32_t nextDraw = static_cast<uint32_t>(Random(1000000));

  for (int round = 0; round < 2; ++round) {
    again.clear();
    snapshot.Restore();
    EXPECT_EQ(GameState(0), before);
    keys.Seek(1200);
    play(1800, &again);
    EXPECT_EQ(again, first) << "round " << round;
    EXPECT_EQ(static_cast<uint32_t>(Random(1000000)), nextDraw) << "the generator too";
  }

  // The restored bot drives itself and attacks the restored human player.
  auto *bot = FirstBot();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->Monster->Player, bot);
  EXPECT_EQ(bot->Monster->Attack->Player, bot);
  EXPECT_EQ(bot->Monster->Target, GameObjects[0]);
  EXPECT_EQ(bot->Monster->Attack->Target, GameObjects[0]);
  EXPECT_NE(dynamic_cast<THumanPlayer *>(GameObjects[0]), nullptr);
}

TEST_F(Snapshot, EmptySlotsStayEmptyAndAnObjectThatCannotBeCopiedSaysSo) {
  StartGame(3, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  GameObjects.push_back(nullptr);
  const TGameSnapshot snapshot;
  new THumanPlayer();  // takes the empty slot
  snapshot.Restore();
  ASSERT_EQ(GameObjects.size(), 3u);
  EXPECT_EQ(GameObjects[2], nullptr);

  struct TPlain : TGameObject {
    void Draw() override {}
    void Tick() override {}
    std::string GetName() override { return "plain"; }
  };
  new TPlain;
  EXPECT_THROW(TGameSnapshot{}, EGameError);
}

}  // namespace
