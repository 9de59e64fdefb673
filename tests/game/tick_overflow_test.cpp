// A counter pushed to its limit inside a tick: the checked increment raises
// EIntOverflow out of PlayTick, the objects after the failing one are not
// ticked in that tick, nothing is half-done, the tick counts as played, and
// the next tick runs normally once the counter is back in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/errors.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"

namespace {

class TickOverflow : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    StartGame(game, 5);
    // Open ground, the players far apart: nothing but counting and flying.
    OpenArena(game);
    Human = dynamic_cast<THumanPlayer *>(game.GameObjectAt(0));
    Bot = dynamic_cast<TCPUPlayer *>(game.GameObjectAt(1));
    ASSERT_TRUE(Human && Bot);
    Human->X = 100, Human->Y = 100, Human->Direction = 0;
    Bot->X = 400, Bot->Y = 300, Bot->Direction = 16;
    Shot = new TMissle(game, Human);  // slot 2, flying to the right
    ASSERT_EQ(game.GameObjectAt(2), Shot);
  }
  THumanPlayer *Human = nullptr;
  TCPUPlayer *Bot = nullptr;
  TMissle *Shot = nullptr;
};

TEST_F(TickOverflow, CounterAtItsLimitEndsThePassAndTheNextPassRunsNormally) {
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  // Which player's reload count overflows; the objects before it in slot
  // order are ticked, those after it are not.
  const struct {
    const char *Name;
    bool HumanOverflows;
  } cases[] = {{"human player in slot 0", true}, {"bot in slot 1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TPlayer *const failing = c.HumanOverflows ? static_cast<TPlayer *>(Human) : Bot;
    failing->ReloadCount = Max;
    const int32_t humanReload = Human->ReloadCount, botReload = Bot->ReloadCount;
    const double shotX = Shot->X;
    const uint64_t ticks = game.Ticks;

    const std::optional<TTickError> error = PlayTick(game, 0, sinks_);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->What, "Integer overflow");
    EXPECT_EQ(game.Ticks, ticks + 1) << "the tick counts as played";
    EXPECT_EQ(failing->ReloadCount, Max) << "the counter changed although the increment failed";
    EXPECT_EQ(Human->ReloadCount, c.HumanOverflows ? Max : humanReload + 1);
    EXPECT_EQ(Bot->ReloadCount, botReload) << "the bot was ticked after the error";
    EXPECT_EQ(Shot->X, shotX) << "the missile was ticked after the error";
    EXPECT_EQ(game.GameObjects.size(), 3u);

    failing->ReloadCount = 0;
    const int32_t humanBefore = Human->ReloadCount, botBefore = Bot->ReloadCount;
    EXPECT_FALSE(PlayTick(game, 0, sinks_).has_value());
    EXPECT_EQ(game.Ticks, ticks + 2);
    EXPECT_EQ(Human->ReloadCount, humanBefore + 1);
    EXPECT_EQ(Bot->ReloadCount, botBefore + 1);
    EXPECT_GT(Shot->X, shotX);
    EXPECT_EQ(game.GameObjectAt(2), Shot);
  }
  EXPECT_TRUE(Messages().empty()) << "an error in a tick wrote to the log";
}

}  // namespace
