// The start of a game: who stands in which slot, and starting anew in place.
#include <gtest/gtest.h>

#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"

class GameStart : public TGameTest {};

TEST_F(GameStart, HumanInSlotZeroBotInSlotOneNumberedZero) {
  StartGame(game, 1);
  ASSERT_EQ(game.GameObjects.size(), 2u);
  EXPECT_NE(dynamic_cast<THumanPlayer *>(game.GameObjects[0]), nullptr);
  auto *bot = dynamic_cast<TCPUPlayer *>(game.GameObjects[1]);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->Number, 0);
  EXPECT_EQ(bot->GetName(), "Бот0");
  EXPECT_EQ(game.NextNumber, 1);
  EXPECT_EQ(bot->Target, 0);
  EXPECT_EQ(game.Ticks, 0u);
}

// Starting anew frees everything of the game before (run under a leak
// checker) and keeps what was lent to the game; freeing every object leaves
// every slot empty.
TEST_F(GameStart, StartingAnewAndFreeingEmptyEverySlot) {
  TGameWatcher watcher;
  sinks_.Watcher = &watcher;
  StartGame(game, 7);
  for (int i = 0; i < 500; ++i) PlayTick(game, 0, sinks_);

  StartGame(game, 7);
  EXPECT_EQ(game.GameObjects.size(), 2u);
  EXPECT_EQ(game.Ticks, 0u);
  EXPECT_EQ(game.NextNumber, 1);
  EXPECT_EQ(game.Sinks().Log, &log_);
  EXPECT_EQ(game.Sinks().Watcher, &watcher);
  for (auto *o : game.GameObjects) EXPECT_EQ(&o->Game(), &game);

  for (int i = 0; i < 500; ++i) PlayTick(game, 0, sinks_);
  game.FreeAllObjects();
  ASSERT_GE(game.GameObjects.size(), 2u);
  for (auto *slot : game.GameObjects) EXPECT_EQ(slot, nullptr);
}
