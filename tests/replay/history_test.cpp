// The history of a game's keys, and playing its ticks again quietly.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "replay/history.h"
#include "world/keys.h"

namespace {

class History : public TGameTest {};

// Asked for a tick the history does not hold, or for one the game has
// passed, playing again says so at once and plays nothing (it used to spin
// for ever on the tick past the end).
TEST_F(History, PlayingAgainToATickItDoesNotHoldIsRefusedAtOnce) {
  TGameHistory history(9);
  TGame played;
  StartGame(played, 9);
  for (unsigned keys : {KeyUp, KeyUp | KeyFire, KeyLeft, 0u, KeyFire}) {
    history.Record(keys);
    PlayTick(played, keys, {});
  }
  StartGame(game, 9);
  EXPECT_THROW(PlayQuietly(game, history, 6), std::out_of_range);
  EXPECT_EQ(game.Ticks, 0u) << "nothing is played";
  PlayQuietly(game, history, 3);
  EXPECT_THROW(PlayQuietly(game, history, 2), std::out_of_range);
  EXPECT_EQ(game.Ticks, 3u);
  PlayQuietly(game, history, 5);
  EXPECT_EQ(GameState(game, 5), GameState(played, 5));
  EXPECT_TRUE(Messages().empty()) << "quietly";
}

}  // namespace
