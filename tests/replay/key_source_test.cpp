// Where the keys of a tick come from, and the game's history: a script handed
// out tick by tick and taken up again at any tick; the history, which is the
// recording, cut back to a tick when the game goes on from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "replay/history.h"
#include "replay/key_source.h"
#include "replay/script.h"
#include "world/keys.h"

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
    EXPECT_EQ(player.AtEnd(), t == 9) << t;
    EXPECT_EQ(Rest(player), std::vector<unsigned>(all.begin() + static_cast<long>(t), all.end())) << t;
    EXPECT_TRUE(player.AtEnd());
  }
  TScriptPlayer beyond(script);
  beyond.Seek(50);
  EXPECT_TRUE(beyond.AtEnd());
  EXPECT_TRUE(Rest(beyond).empty());
}

// The end is known before the next tick is asked for: at the last tick of
// the script, past runs of no ticks, and at once for a script of none.
TEST(ScriptPlayer, KnowsItsEndBeforeAskingForMore) {
  TScript script;
  script.Runs = {{0, KeyUp}, {2, KeyLeft}, {0, 0}, {1, KeyFire}, {0, KeyRight}};
  TScriptPlayer player(script);
  unsigned k = 0;
  for (unsigned expected : {KeyLeft, KeyLeft, KeyFire}) {
    EXPECT_FALSE(player.AtEnd());
    ASSERT_TRUE(player.Next(k));
    EXPECT_EQ(k, expected);
  }
  EXPECT_TRUE(player.AtEnd());
  EXPECT_FALSE(player.Next(k));
  EXPECT_TRUE(player.AtEnd());

  const TScript none;
  EXPECT_TRUE(TScriptPlayer(none).AtEnd());
  TScriptKeys scripted(script);
  EXPECT_FALSE(scripted.AtEnd());
  scripted.Seek(3);
  EXPECT_TRUE(scripted.AtEnd());
  EXPECT_FALSE(TKeyboardKeys().AtEnd()) << "the keyboard never ends";
}

// The history is the game's recording: cut back to a tick, it keeps exactly
// the ticks up to it, its script hands out their keys again, and new ticks
// follow the kept ones.
TEST(GameHistory, TruncatedToATickKeepsExactlyTheTicksUpToIt) {
  const TScript sample = Sample();
  for (uint64_t t = 0; t <= 10; ++t) {
    TGameHistory history(9);
    for (const TScriptRun &run : sample.Runs)
      for (uint64_t i = 0; i < run.Count; ++i) history.Record(run.Keys);
    history.Truncate(t);
    const uint64_t kept = std::min<uint64_t>(t, 9);
    const TScript recording = history.Script();
    EXPECT_EQ(recording.Seed, 9u);
    EXPECT_EQ(recording.TickCount(), kept) << t;
    EXPECT_EQ(history.Ticks(), kept) << t;
    // Saved and read back, the recording is the same script.
    const TScript back = ParseScript(FormatScript(recording), "recording.txt");
    EXPECT_EQ(back.Seed, 9u);
    EXPECT_EQ(back.Runs, recording.Runs) << t;
    TScriptPlayer player(recording), whole(sample);
    for (uint64_t i = 0; i < kept; ++i) {
      unsigned a, b;
      ASSERT_TRUE(player.Next(a));
      ASSERT_TRUE(whole.Next(b));
      EXPECT_EQ(a, b);
      EXPECT_EQ(history.KeysOf(i + 1), b);
    }
    unsigned more;
    EXPECT_FALSE(player.Next(more)) << "nothing after the kept ticks";
    // New ticks follow the kept ones.
    history.Record(KeyRight);
    EXPECT_EQ(history.Script().TickCount(), kept + 1);
    EXPECT_EQ(history.Script().Runs.back(), (TScriptRun{1, KeyRight}));
    EXPECT_EQ(history.KeysOf(kept + 1), KeyRight);
  }
}

// A script drives with its own keys, whatever is held on the keyboard (the
// keys held then only work the windows), from any tick it is taken up at.
TEST(KeySources, AScriptGivesItsOwnKeysNotTheKeysHeld) {
  const TScript script = Sample();
  TScriptKeys scripted(script);
  unsigned keys = 99;
  EXPECT_FALSE(scripted.KeyboardDrives());
  std::vector<unsigned> got;
  while (scripted.Next(KeyRight, keys)) got.push_back(keys);
  EXPECT_EQ(got, (std::vector<unsigned>{KeyUp, KeyUp, KeyUp, 0, 0, KeyLeft | KeyFire, KeyLeft | KeyFire,
                                        KeyLeft | KeyFire, KeyLeft | KeyFire}));
  scripted.Seek(4);
  got.clear();
  while (scripted.Next(KeyRight, keys)) got.push_back(keys);
  EXPECT_EQ(got, (std::vector<unsigned>{0, KeyLeft | KeyFire, KeyLeft | KeyFire, KeyLeft | KeyFire,
                                        KeyLeft | KeyFire}));
}

}  // namespace
