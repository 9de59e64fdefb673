#include <gtest/gtest.h>

#include "game/frame.h"
#include "bot/cpuplayer.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"

class GameStart : public TGameTest {};

TEST_F(GameStart, HumanInSlotZeroBotInSlotOneNumberedZero) {
  StartGame(1, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  ASSERT_EQ(GameObjects.size(), 2u);
  EXPECT_NE(dynamic_cast<THumanPlayer *>(GameObjects[0]), nullptr);
  auto *bot = dynamic_cast<TCPUPlayer *>(GameObjects[1]);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->Number, 0);
  EXPECT_EQ(bot->GetName(), "Бот0");
  EXPECT_EQ(NextNumber, 1);
  ASSERT_TRUE(bot->Monster);
  EXPECT_EQ(bot->Monster->Target, GameObjects[0]);
}

TEST_F(GameStart, CloseFreesEverySlot) {
  StartGame(7, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  for (int i = 0; i < 500; ++i) {
    TickObjects();
    DrawScene();
  }
  CloseGame();
  EXPECT_EQ(Buffer, nullptr);
  for (auto *slot : GameObjects) EXPECT_EQ(slot, nullptr);
}
