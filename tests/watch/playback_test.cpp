// The game shown at any of its ticks: going back and forth gives exactly the
// state that was played, a jump equals a fresh headless run to that tick, a
// branch is what gets recorded, and nothing played again reaches the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/game.h"
#include "game_fixture.h"
#include "game_state.h"
#include "objects/gameobject.h"
#include "replay/headless.h"
#include "replay/key_mask.h"
#include "replay/key_source.h"
#include "replay/recorder.h"
#include "replay/trace.h"
#include "watch/playback.h"
#include "world/keys.h"

namespace {

// The rows of one tick of a trace file.
std::vector<std::string> TraceAt(const std::string &csv, uint64_t tick) {
  std::vector<std::string> rows;
  std::istringstream in(csv);
  const std::string prefix = std::to_string(tick) + ",";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) rows.push_back(line);
  return rows;
}

TScript Prefix(const TScript &script, uint64_t ticks) {
  TScript out;
  out.Seed = script.Seed;
  for (const TScriptRun &run : script.Runs) {
    if (ticks == 0) break;
    const uint64_t n = std::min(run.Count, ticks);
    out.Runs.push_back({n, run.Keys});
    ticks -= n;
  }
  return out;
}

class Playback : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Buffer.reset();
  }

  // Plays a script through a playback, as the windows do, keeping the state
  // after every tick.
  void Play(TPlayback &playback, uint64_t ticks) {
    for (uint64_t i = 0; i < ticks; ++i) {
      ASSERT_TRUE(playback.PlayTick());
      played_[playback.Shown()] = GameState(playback.Shown());
    }
  }

  // Starts the game of an aggressive script and plays its ticks through a
  // playback that takes a snapshot every `every` ticks.
  TPlayback &PlayScript(uint32_t seed, uint64_t ticks, uint64_t every = TPlayback::SnapshotTicks) {
    script_ = AggressiveScript(seed, ticks);
    keys_ = std::make_unique<TScriptKeys>(script_);
    StartGame(script_.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
    played_[0] = GameState(0);
    playback_ = std::make_unique<TPlayback>(script_.Seed, *keys_, nullptr, every);
    Play(*playback_, ticks);
    return *playback_;
  }

  std::map<uint64_t, std::vector<std::string>> played_;
  TScript script_;
  std::unique_ptr<TScriptKeys> keys_;
  std::unique_ptr<TPlayback> playback_;
};

// With the snapshots as the game keeps them, and with one every 7 ticks, so
// that nearly every move starts from a snapshot.
class PlaybackSnapshots : public Playback, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(PlaybackSnapshots, BackThenForwardGivesEveryTickExactlyAsPlayed) {
  TPlayback &playback = PlayScript(11, 1500, GetParam());
  EXPECT_EQ(playback.Snapshots(), 1 + 1500 / GetParam());
  ASSERT_GT(playback.Timeline().Size(), 100u) << "a busy game";

  for (uint64_t t : {1499, 1000, 1001, 3, 0, 750, 1500, 1, 1500}) {
    SCOPED_TRACE(t);
    playback.Show(t);
    EXPECT_EQ(playback.Shown(), t);
    EXPECT_EQ(GameState(t), played_[t]);
  }
  // Step by step, back and then forward.
  playback.Show(1200);
  for (uint64_t t = 1200; t > 1150; --t) playback.Show(t - 1);
  EXPECT_EQ(GameState(1150), played_[1150]);
  for (uint64_t t = 1150; t < 1160; ++t) playback.Show(t + 1);
  EXPECT_EQ(GameState(1160), played_[1160]);
  playback.Show(99999);
  EXPECT_EQ(playback.Shown(), 1500u) << "no further than played";
  // Back to the start from ticks at which the bot's memories are set: the
  // start is the start again.
  int checked = 0;
  for (const auto &[t, state] : played_)
    if (checked < 3 && (state.back().find("EnemyWasVisible 1") != std::string::npos ||
                        state.back().find("EnemyWasNear 1") != std::string::npos)) {
      ++checked;
      playback.Show(t);
      playback.Show(0);
      EXPECT_EQ(GameState(0), played_[0]) << "from " << t;
    }
  EXPECT_EQ(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Every, PlaybackSnapshots, ::testing::Values(TPlayback::SnapshotTicks, uint64_t{7}));

TEST_F(Playback, AJumpEqualsAFreshHeadlessRunToThatTick) {
  const TScript script = AggressiveScript(12, 2000);
  // The game on its own, without a window, to each tick.
  std::map<uint64_t, std::vector<std::string>> fresh;
  for (uint64_t t : {1777, 250}) {
    ResetGame();
    RunHeadless(Prefix(script, t), "trace.csv");
    fresh[t] = TraceAt(ReadFile("trace.csv"), t);
    ASSERT_FALSE(fresh[t].empty());
  }
  ResetGame();
  TPlayback &playback = PlayScript(12, 2000);
  for (uint64_t t : {1777, 250}) {
    playback.Show(t);
    EXPECT_EQ(TraceRows(t), fresh[t]) << t;
  }
}

TEST_F(Playback, NothingPlayedAgainReachesTheLogWindowOrLogTxtOrTheTimeline) {
  TPlayback &playback = PlayScript(13, 800);
  const std::string log = LogBytes();
  const size_t lines = memo_.Lines().size();
  const size_t entries = playback.Timeline().Size();
  ASSERT_GT(log.size(), 0u);
  playback.Show(100);
  playback.Show(700);
  playback.Show(0);
  playback.Show(800);
  EXPECT_EQ(LogBytes(), log);
  EXPECT_EQ(memo_.Lines().size(), lines);
  EXPECT_EQ(playback.Timeline().Size(), entries);
  // Played on from an earlier tick, the new tick is logged.
  playback.Show(400);
  playback.PlayTick();
  EXPECT_EQ(playback.Latest(), 401u);
  EXPECT_EQ(LogBytes().substr(0, log.size()), log) << "what was written stays";
}

TEST_F(Playback, ABranchIsWhatGetsRecordedAndReplaysHeadlessToTheStatesShown) {
  // Keys held on the keyboard: the test sets the table before each tick.
  TKeyboardKeys keyboard;
  TRecorder recorder(5);
  StartGame(5, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  played_[0] = GameState(0);
  TPlayback playback(5, keyboard, &recorder);
  // Holds a script's keys on the keyboard, tick by tick; a key that plays no
  // part (Q) is held too in the first game.
  auto pressAndPlay = [&](const TScript &script, bool holdQ) {
    TScriptPlayer keys(script);
    for (unsigned k; keys.Next(k);) {
      ApplyKeyMask(k);
      Keys['Q'] = holdQ;
      ASSERT_TRUE(playback.PlayTick());
      played_[playback.Shown()] = GameState(playback.Shown());
    }
  };
  pressAndPlay(AggressiveScript(14, 600), true);
  const size_t entriesAt250 = static_cast<size_t>(playback.Timeline().LastUpTo(250) + 1);
  // Back to tick 250, and on from there with other keys.
  playback.Show(250);
  pressAndPlay(AggressiveScript(15, 400), false);
  EXPECT_EQ(playback.Latest(), 650u);
  EXPECT_EQ(recorder.Script().TickCount(), 650u);
  EXPECT_EQ(FormatScript(recorder.Script()), FormatScript(playback.History().Script()));
  // The timeline kept what came before the branch, and nothing of what was dropped.
  EXPECT_EQ(static_cast<size_t>(playback.Timeline().LastUpTo(250) + 1), entriesAt250);
  EXPECT_GT(playback.Timeline().Size(), entriesAt250);

  // The recording, run headless, goes through the states shown, tick for tick.
  ASSERT_EQ(recorder.Save("branch.txt"), "");
  const TScript saved = LoadScript("branch.txt");
  Buffer.reset();
  FreeAllObjects();
  ResetGame();
  std::filesystem::remove("log.txt");
  RunHeadless(saved, "trace.csv");
  const std::string trace = ReadFile("trace.csv");
  for (uint64_t t : {0, 1, 250, 251, 400, 650}) {
    std::vector<std::string> rows = played_[t];
    rows.pop_back();  // the globals: no trace has them
    EXPECT_EQ(TraceAt(trace, t), rows) << t;
  }
}

TEST_F(Playback, AReplayPlaysOnFromTheTickShownWithItsOwnKeys) {
  TPlayback &playback = PlayScript(16, 500);
  EXPECT_FALSE(playback.PlayTick()) << "the script has ended";
  EXPECT_TRUE(playback.Ended());
  const auto atEnd = GameState(500);
  playback.Show(320);
  playback.Branch();
  EXPECT_FALSE(playback.Ended());
  EXPECT_EQ(playback.Latest(), 320u);
  for (uint64_t t = 320; t < 500; ++t) ASSERT_TRUE(playback.PlayTick());
  EXPECT_EQ(GameState(500), atEnd) << "the same keys give the same game";
  EXPECT_FALSE(playback.PlayTick());
}

}  // namespace
