// The history of a game's keys, and playing its ticks again quietly.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "replay/history.h"
#include "replay/script.h"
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

namespace {

// The history against the plain list of keys it stands for, through
// records, truncations and lookups in any order: long runs (over 15 ticks,
// over 2^7 and 2^14), runs of a tick, more runs than a block (256) holds, and
// truncations inside a run, at its edges and to the start.
TEST(HistoryRuns, KeysRunsAndTruncationsAreThoseOfThePlainList) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TGameHistory history(3);
    std::vector<uint8_t> plain;
    for (int step = 0; step < 300; ++step) {
      const unsigned what = random() % 10;
      if (what < 6) {
        const unsigned keys = random() % 16;
        const uint64_t lengths[] = {1, 1, 2, 15, 16, 17, 127, 128, 300, 16384};
        const uint64_t n = lengths[random() % 10];
        for (uint64_t i = 0; i < n; ++i) {
          history.Record(keys);
          plain.push_back(static_cast<uint8_t>(keys));
        }
      } else if (what < 8 && !plain.empty()) {
        const uint64_t t = random() % (plain.size() + 1);
        history.Truncate(t);
        plain.resize(t);
      } else if (what == 8) {
        history.Truncate(plain.size() + 5);  // nothing to drop
      }
      ASSERT_EQ(history.Ticks(), plain.size());
      // Lookups at random, then a stretch tick after tick, as a replay asks.
      for (int k = 0; k < 20 && !plain.empty(); ++k) {
        const uint64_t t = 1 + random() % plain.size();
        ASSERT_EQ(history.KeysOf(t), plain[t - 1]) << "tick " << t;
      }
      if (!plain.empty()) {
        const uint64_t from = 1 + random() % plain.size();
        for (uint64_t t = from; t <= plain.size() && t < from + 400; ++t)
          ASSERT_EQ(history.KeysOf(t), plain[t - 1]) << "tick " << t;
      }
    }
    // The script: the runs of the list, each as long as it goes.
    TScript expected;
    expected.Seed = 3;
    for (uint8_t keys : plain)
      if (!expected.Runs.empty() && expected.Runs.back().Keys == keys)
        ++expected.Runs.back().Count;
      else
        expected.Runs.push_back({1, keys});
    EXPECT_EQ(FormatScript(history.Script()), FormatScript(expected));
  }
  TGameHistory empty(1);
  EXPECT_THROW(empty.KeysOf(1), std::out_of_range);
  EXPECT_THROW(empty.KeysOf(0), std::out_of_range);
}

TEST(HistoryRuns, ALongGameOfFewRunsHoldsFewBytes) {
  // Ten million ticks of one key, then one of another: bytes, not megabytes.
  TGameHistory history(1);
  for (int i = 0; i < 10000000; ++i) history.Record(0);
  history.Record(KeyFire);
  EXPECT_LT(history.Bytes(), 64u);
  EXPECT_EQ(history.KeysOf(10000000), 0u);
  EXPECT_EQ(history.KeysOf(10000001), KeyFire);
  EXPECT_EQ(history.KeysOf(1), 0u);
  EXPECT_THROW(history.KeysOf(10000002), std::out_of_range);
  // Keys that change every tick: a byte a tick, as a list of them holds.
  TGameHistory busy(1);
  for (int i = 0; i < 100000; ++i) busy.Record(static_cast<unsigned>(i % 2));
  EXPECT_LE(busy.Bytes(), 2 * 100000u + 64);
}

}  // namespace
