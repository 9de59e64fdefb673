// Where the keys of a tick come from, and the game's history: a script handed
// out tick by tick and taken up again at any tick; a recording and a history
// cut back to a tick when the game goes on from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/history.h"
#include "replay/key_source.h"
#include "replay/recorder.h"

namespace {

TScript Sample() {
  TScript s;
  s.Seed = 9;
  s.Runs = {{3, KeyUp}, {2, 0}, {4, KeyLeft | KeyFire}};
  return s;
}

std::vector<unsigned> Rest(TScriptPlayer &player) {
  std::vector<unsigned> keys;
  for (unsigned k; player.Next(k);) keys.push_back(k);
  return keys;
}

TEST(ScriptPlayer, SeeksToAnyTickAndGoesOnFromThere) {
  const TScript script = Sample();
  TScriptPlayer whole(script);
  const std::vector<unsigned> all = Rest(whole);
  ASSERT_EQ(all.size(), 9u);
  for (uint64_t t = 0; t <= 9; ++t) {
    TScriptPlayer player(script);
    unsigned k;
    player.Next(k);  // wherever it stood before
    player.Seek(t);
    EXPECT_EQ(player.Played(), t);
    EXPECT_EQ(Rest(player), std::vector<unsigned>(all.begin() + static_cast<long>(t), all.end())) << t;
  }
  TScriptPlayer beyond(script);
  beyond.Seek(50);
  EXPECT_TRUE(Rest(beyond).empty());
}

TEST(Recorder, TruncatedToATickKeepsExactlyTheTicksUpToIt) {
  for (uint64_t t = 0; t <= 10; ++t) {
    TRecorder rec(9);
    TGameHistory history(9);
    for (const TScriptRun &run : Sample().Runs)
      for (uint64_t i = 0; i < run.Count; ++i) {
        rec.RecordTick(run.Keys);
        history.Record(run.Keys);
      }
    rec.Truncate(t);
    history.Truncate(t);
    const uint64_t kept = std::min<uint64_t>(t, 9);
    EXPECT_EQ(rec.Script().TickCount(), kept) << t;
    EXPECT_EQ(history.Ticks(), kept) << t;
    EXPECT_EQ(FormatScript(rec.Script()), FormatScript(history.Script())) << t;
    const TScript sample = Sample();
    TScriptPlayer player(rec.Script()), whole(sample);
    for (uint64_t i = 0; i < kept; ++i) {
      unsigned a, b;
      ASSERT_TRUE(player.Next(a));
      ASSERT_TRUE(whole.Next(b));
      EXPECT_EQ(a, b);
      EXPECT_EQ(history.KeysOf(i + 1), b);
    }
    // New ticks follow the kept ones.
    rec.RecordTick(KeyRight);
    EXPECT_EQ(rec.Script().TickCount(), kept + 1);
    EXPECT_EQ(rec.Script().Runs.back().Keys, KeyRight);
  }
}

}  // namespace
