// A copy of a game takes it up again exactly (TGame copy = game; ...
// game = copy;): the same objects in the same slots with every field, each
// bot with its automata's states and its memory, attacking the copy of its
// enemy, the generator where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggressive_script.h"
#include "base/errors.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "objects/humanplayer.h"
#include "replay/key_source.h"
#include "replay/script.h"

namespace {

class GameCopy : public TGameTest {};

TEST_F(GameCopy, TakesTheGameUpAgainExactlyAndAgainAndAgain) {
  const TScript script = AggressiveScript(31, 3000);
  TScriptPlayer keys(script);
  StartGame(game, script.Seed);
  auto play = [&](int ticks, std::vector<std::vector<std::string>> *states) {
    for (int i = 0; i < ticks; ++i) {
      unsigned k = 0;
      keys.Next(k);
      PlayTick(game, k, sinks_);
      if (states) states->push_back(GameState(game, game.Ticks));
    }
  };
  play(1200, nullptr);
  const TGame copy = game;
  const auto before = GameState(game, 0);
  EXPECT_EQ(GameState(copy, 0), before);
  std::vector<std::vector<std::string>> first, again;
  play(1800, &first);
  const int32_t nextDraw = game.Random(1000000);

  for (int round = 0; round < 2; ++round) {
    again.clear();
    game = copy;
    EXPECT_EQ(game.Ticks, 1200u);
    EXPECT_EQ(GameState(game, 0), before);
    keys.Seek(1200);
    play(1800, &again);
    EXPECT_EQ(again, first) << "round " << round;
    EXPECT_EQ(game.Random(1000000), nextDraw) << "the generator too";
  }
  EXPECT_EQ(GameState(copy, 0), before) << "playing on changed the copy";

  // The bot taken up again belongs to the game and attacks its human player.
  const TCPUPlayer *bot = FirstBot(game);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->Target, 0);
  EXPECT_NE(dynamic_cast<THumanPlayer *>(game.GameObjects[0]), nullptr);
  for (const TGameObject *o : game.GameObjects)
    if (o != nullptr) {
      EXPECT_EQ(&o->Game(), &game);
    }
}

// Every bot's automata states and memory go with the copy, each its own.
TEST_F(GameCopy, CopiesEachBotsAutomataAndMemory) {
  StartGame(game, 4, TLineup{BuiltinBotShared(), BuiltinBotShared()});
  TCPUPlayer *b0 = BotAt(game, 0), *b1 = BotAt(game, 1);
  ASSERT_TRUE(b0 && b1);
  b0->State[0] = 2, b0->State[1] = 3;
  b0->Unhurt = false;
  b0->EnemyWasVisible = b0->EnemyWasNear = b0->TurnedLeft = true;
  b1->State[0] = 1;
  b1->EnemyWasNear = true;

  const TGame copy = game;

  const TCPUPlayer *c0 = BotAt(copy, 0), *c1 = BotAt(copy, 1);
  ASSERT_TRUE(c0 && c1);
  EXPECT_NE(c0, b0);
  EXPECT_EQ(&c0->Game(), &copy);
  EXPECT_EQ(c0->State, b0->State);
  EXPECT_EQ(c1->State, b1->State);
  EXPECT_EQ(c0->Target, 1);
  EXPECT_EQ(c1->Target, 0);
  EXPECT_EQ(c0->LogPrefix, "Бот0: ");
  EXPECT_EQ(&c0->Bot(), &BuiltinBot);
  EXPECT_EQ(GameState(copy, 0), GameState(game, 0));
  EXPECT_FALSE(c0->Unhurt);
  EXPECT_TRUE(c1->Unhurt);
  EXPECT_TRUE(c0->EnemyWasVisible && c0->TurnedLeft);
  EXPECT_FALSE(c1->EnemyWasVisible || c1->TurnedLeft);
}

TEST_F(GameCopy, EmptySlotsStayEmptyAndAnObjectThatCannotBeCopiedSaysSo) {
  StartGame(game, 3);
  game.GameObjects.push_back(nullptr);
  const TGame copy = game;
  new THumanPlayer(game);  // takes the empty slot
  ASSERT_NE(game.GameObjects[2], nullptr);
  game = copy;
  ASSERT_EQ(game.GameObjects.size(), 3u);
  EXPECT_EQ(game.GameObjects[2], nullptr);

  struct TPlain : TGameObject {
    using TGameObject::TGameObject;
    void Draw(TCanvas &) override {}
    void Tick() override {}
    std::string GetName() const override { return "plain"; }
  };
  new TPlain(game);
  EXPECT_THROW(TGame{game}, EGameError);
  // A game that cannot take the copy stays as it was (run under a leak
  // checker: the copies made before the error go).
  TGame other = copy;
  EXPECT_THROW(other = game, EGameError);
  EXPECT_EQ(GameState(other, 0), GameState(copy, 0));
}

}  // namespace
