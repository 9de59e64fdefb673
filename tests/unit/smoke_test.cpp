/*
 * Passes if a hundred ticks, each followed by a drawing, finish without a crash.
 */
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/frame.h"
#include "objects/gameobject.h"

TEST(Smoke, StartsAndRuns) {
  ResetGame();
  StartGame(1, std::make_unique<TNullBitmap>(512, 384));
  for (int i = 0; i < 100; ++i) { TickObjects(); DrawScene(); }
  ResetGame();
}
