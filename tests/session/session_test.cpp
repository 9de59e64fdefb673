// The game shown at any of its ticks: going back and forth gives exactly the
// state that was played, a jump equals a fresh headless run to that tick, a
// branch is what gets recorded and replays headless to the states shown, it
// goes on with the right keys, and nothing played again reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "log/cp1251.h"
#include "log/writelog.h"
#include "objects/humanplayer.h"
#include "replay/headless.h"
#include "replay/key_source.h"
#include "replay/recorder.h"
#include "replay/trace.h"
#include "session/session.h"

namespace {

using TRows = std::vector<std::string>;

// The rows of a trace file, by tick.
std::map<uint64_t, TRows> TraceByTick(const std::string &csv) {
  std::map<uint64_t, TRows> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) rows[std::stoull(line.substr(0, line.find(',')))].push_back(line);
  return rows;
}

// The trace of a headless run of the script.
std::map<uint64_t, TRows> HeadlessTrace(const TScript &script) {
  {
    TTraceWriter trace("headless.csv");
    RunHeadless(script, nullptr, &trace);
    EXPECT_EQ(trace.Close(), "");
  }
  return TraceByTick(ReadFile("headless.csv"));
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

// The keys of every tick of a script, from tick 1.
std::vector<unsigned> KeysOf(const TScript &script) {
  std::vector<unsigned> keys;
  TScriptPlayer player(script);
  for (unsigned k; player.Next(k);) keys.push_back(k);
  return keys;
}

// What a trace shows of the state: its trace rows, which begin with the tick.
TRows Traced(TRows state) {
  std::erase_if(state, [](const std::string &row) { return row.empty() || row[0] < '0' || row[0] > '9'; });
  return state;
}

// How a session starts: a seed, the script that drives it (nullptr: the
// keyboard), where its messages go and how often it takes a snapshot.
TSession::TSetup SessionSetup(uint32_t seed, const TScript *replay = nullptr, TLogSink *log = nullptr,
                       uint64_t every = TSession::SnapshotTicks) {
  TSession::TSetup setup;
  setup.Seed = seed;
  setup.Replay = replay;
  setup.Log = log;
  setup.Every = every;
  return setup;
}

class Session : public TGameTest {
 protected:
  // The state of the session's game.
  static TRows StateOf(const TSession &session) { return GameState(session.Game(), session.Shown()); }

  // Plays ticks with the keys held (a keyboard) or the script's (a replay),
  // keeping the state after each.
  void Play(TSession &session, uint64_t ticks, unsigned held = 0) {
    for (uint64_t i = 0; i < ticks; ++i) {
      ASSERT_TRUE(session.PlayTick(held).Played);
      played_[session.Shown()] = StateOf(session);
    }
  }
  // Holds the keys of each tick of the script on the keyboard and plays it.
  void PlayHeld(TSession &session, const TScript &script) {
    for (unsigned k : KeysOf(script)) {
      ASSERT_TRUE(session.PlayTick(k).Played);
      played_[session.Shown()] = StateOf(session);
    }
  }

  // The session of a replay of an aggressive script, played to its end, with
  // a snapshot every `every` ticks.
  TSession &PlayScript(uint32_t seed, uint64_t ticks, uint64_t every = TSession::SnapshotTicks) {
    script_ = AggressiveScript(seed, ticks);
    session_ = std::make_unique<TSession>(SessionSetup(script_.Seed, &script_, &log_, every));
    played_[0] = StateOf(*session_);
    Play(*session_, ticks);
    return *session_;
  }

  // Shows tick t and expects the state played at it.
  void ExpectShown(TSession &session, uint64_t t) {
    SCOPED_TRACE("tick " + std::to_string(t));
    session.Show(t);
    EXPECT_EQ(session.Shown(), t);
    EXPECT_EQ(StateOf(session), played_[t]);
  }

  std::map<uint64_t, TRows> played_;
  TScript script_;
  std::unique_ptr<TSession> session_;
};

// With the snapshots as the game keeps them, and with one every 7 ticks, so
// that nearly every move starts from a snapshot.
class SessionSnapshots : public Session, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(SessionSnapshots, BackThenForwardGivesEveryTickExactlyAsPlayed) {
  TSession &session = PlayScript(11, 1500, GetParam());
  EXPECT_EQ(session.Snapshots(), 1 + 1500 / GetParam());
  ASSERT_GT(session.Timeline().Size(), 100u) << "a busy game";

  for (uint64_t t : {1499, 1000, 1001, 3, 0, 750, 1500, 1, 1500}) ExpectShown(session, t);
  // Step by step, back and then forward.
  session.Show(1200);
  for (uint64_t t = 1200; t > 1150; --t) session.StepBack();
  EXPECT_EQ(session.Shown(), 1150u);
  EXPECT_EQ(StateOf(session), played_[1150]);
  for (uint64_t t = 1150; t < 1160; ++t) session.StepForward(0);
  EXPECT_EQ(session.Shown(), 1160u);
  EXPECT_EQ(StateOf(session), played_[1160]);
  EXPECT_EQ(session.Latest(), 1500u) << "stepping along the history plays nothing new";
  session.Show(99999);
  EXPECT_EQ(session.Shown(), 1500u) << "no further than played";
  // Back to the start from ticks at which the bot's memories are set: the
  // start is the start again.
  int checked = 0;
  const auto remembers = [](const TRows &state) {
    return std::any_of(state.begin(), state.end(), [](const std::string &row) {
      return row.find("EnemyWasVisible true") != std::string::npos || row.find("EnemyWasNear true") != std::string::npos;
    });
  };
  for (const auto &[t, state] : played_)
    if (checked < 3 && remembers(state)) {
      ++checked;
      session.Show(t);
      session.Show(0);
      EXPECT_EQ(StateOf(session), played_[0]) << "from " << t;
    }
  EXPECT_EQ(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Every, SessionSnapshots, ::testing::Values(TSession::SnapshotTicks, uint64_t{7}));

TEST_F(Session, AJumpEqualsAFreshHeadlessRunToThatTick) {
  const TScript script = AggressiveScript(12, 2000);
  // The game on its own, without a window, to each tick.
  std::map<uint64_t, TRows> fresh;
  for (uint64_t t : {1777, 250}) {
    fresh[t] = HeadlessTrace(Prefix(script, t))[t];
    ASSERT_FALSE(fresh[t].empty());
  }
  TSession &session = PlayScript(12, 2000);
  for (uint64_t t : {1777, 250}) {
    session.Show(t);
    EXPECT_EQ(TraceRows(session.Game(), t), fresh[t]) << t;
  }
}

TEST_F(Session, NothingPlayedAgainReachesTheLogWindowOrLogTxtOrTheTimeline) {
  TSession &session = PlayScript(13, 800);
  const std::string log = LogBytes();
  const size_t lines = memo_.Lines().size();
  const size_t entries = session.Timeline().Size();
  ASSERT_GT(log.size(), 0u);
  session.Show(100);
  session.Show(700);
  session.Show(0);
  session.Show(800);
  EXPECT_EQ(LogBytes(), log);
  EXPECT_EQ(memo_.Lines().size(), lines);
  EXPECT_EQ(session.Timeline().Size(), entries);
  // Played on from an earlier tick, the new tick is logged.
  session.Show(400);
  session.PlayTick(0);
  EXPECT_EQ(session.Latest(), 401u);
  EXPECT_EQ(LogBytes().substr(0, log.size()), log) << "what was written stays";
}

// The log window keeps its last 129 lines, so a count of lines cannot tell
// whether a quiet re-run wrote to it: its lines themselves, and every byte of
// log.txt, must be as they were right after each jump, back and forth.
TEST_F(Session, AQuietReRunWritesNothingToTheLog) {
  TSession &session = PlayScript(17, 900);
  const std::vector<std::string> shown = memo_.Lines();
  const std::string bytes = LogBytes();
  ASSERT_EQ(shown.size(), 129u) << "a window full of lines";
  for (uint64_t t : {850, 120, 899, 0, 900, 455, 456, 454}) {
    SCOPED_TRACE("tick " + std::to_string(t));
    session.Show(t);
    ASSERT_EQ(session.Shown(), t);
    EXPECT_EQ(memo_.Lines(), shown);
    EXPECT_TRUE(LogBytes() == bytes) << "log.txt changed";
  }
  session.StepBack();
  session.StepForward(0);
  EXPECT_EQ(memo_.Lines(), shown);
  EXPECT_TRUE(LogBytes() == bytes) << "log.txt changed";
  // A quiet tick played from a tick looked back at branches there without a
  // word, its line included.
  {
    TSession quiet(SessionSetup(script_.Seed, &script_, &log_));
    for (int i = 0; i < 300; ++i) quiet.PlayTick(0, true);
    quiet.Show(200);
    ASSERT_TRUE(quiet.PlayTick(0, true).Played);
    EXPECT_EQ(quiet.Latest(), 201u) << "a branch";
  }
  EXPECT_EQ(memo_.Lines(), shown);
  EXPECT_TRUE(LogBytes() == bytes) << "log.txt changed";
  // A replay opened at a moment: the ticks before it are played quietly too.
  const TScript script = AggressiveScript(17, 900);
  TSession opened(SessionSetup(script.Seed, &script, &log_));
  opened.OpenAt(600);
  EXPECT_EQ(opened.Shown(), 600u);
  EXPECT_EQ(StateOf(opened), played_[600]);
  EXPECT_EQ(memo_.Lines(), shown);
  EXPECT_TRUE(LogBytes() == bytes) << "log.txt changed";
  // They are new ticks all the same: the timeline has them, as it has them
  // when the same ticks are played aloud.
  const size_t entries = static_cast<size_t>(session.Timeline().LastUpTo(600) + 1);
  ASSERT_GT(entries, 50u);
  ASSERT_EQ(opened.Timeline().Size(), entries);
  for (size_t i = 0; i < entries; ++i)
    EXPECT_EQ(TTimeline::Text(opened.Game(), opened.Timeline()[i]), TTimeline::Text(opened.Game(), session.Timeline()[i]))
        << i;
}

TEST_F(Session, ABranchIsWhatGetsRecordedAndReplaysHeadlessToTheStatesShown) {
  // Keys held on the keyboard: the test hands the session the four keys
  // before each tick, as the main window does.
  TSession session(SessionSetup(5, nullptr, &log_));
  played_[0] = StateOf(session);
  // Holds a script's keys on the keyboard, tick by tick.
  auto pressAndPlay = [&](const TScript &script) {
    for (unsigned k : KeysOf(script)) {
      ASSERT_TRUE(session.PlayTick(k).Played);
      played_[session.Shown()] = StateOf(session);
    }
  };
  const TScript first = AggressiveScript(14, 600), second = AggressiveScript(15, 400);
  pressAndPlay(first);
  const size_t entriesAt250 = static_cast<size_t>(session.Timeline().LastUpTo(250) + 1);
  // Back to tick 250, and on from there with other keys: from the first new
  // tick on, the timeline holds no entry of a tick dropped.
  session.Show(250);
  const std::vector<unsigned> secondKeys = KeysOf(second);
  for (size_t i = 0; i < secondKeys.size(); ++i) {
    ASSERT_TRUE(session.PlayTick(secondKeys[i]).Played);
    played_[session.Shown()] = StateOf(session);
    if (i == 0 || i == 9) {
      const TTimeline &timeline = session.Timeline();
      ASSERT_GT(timeline.Size(), 0u);
      EXPECT_LE(timeline[timeline.Size() - 1].Tick, session.Latest()) << "after tick " << session.Latest();
    }
  }
  EXPECT_EQ(session.Latest(), 650u);
  // The recording: the seed, the first 250 ticks of the first game, then the second.
  const TScript recording = session.Recording();
  EXPECT_EQ(recording.Seed, 5u);
  std::vector<unsigned> expected = KeysOf(Prefix(first, 250));
  for (unsigned k : KeysOf(second)) expected.push_back(k);
  EXPECT_EQ(KeysOf(recording), expected);
  // The timeline kept what came before the branch, and nothing of what was
  // dropped: it is the timeline of the recording played anew.
  EXPECT_EQ(static_cast<size_t>(session.Timeline().LastUpTo(250) + 1), entriesAt250);
  EXPECT_GT(session.Timeline().Size(), entriesAt250);
  TSession again(SessionSetup(5));
  for (unsigned k : KeysOf(recording)) ASSERT_TRUE(again.PlayTick(k).Played);
  auto texts = [](const TSession &s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.Timeline().Size(); ++i)
      out.push_back(std::to_string(s.Timeline()[i].Tick) + " " + TTimeline::Text(s.Game(), s.Timeline()[i]));
    return out;
  };
  EXPECT_EQ(texts(session), texts(again));

  // The recording, saved and run headless, goes through the states shown,
  // tick for tick.
  ASSERT_EQ(SaveOrFallback("branch.txt", FormatScript(recording)), "");
  const std::map<uint64_t, TRows> trace = HeadlessTrace(LoadScript("branch.txt"));
  for (uint64_t t : {0, 1, 250, 251, 400, 650}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(trace.at(t), Traced(played_[t]));
  }
}

TEST_F(Session, AReplayPlaysOnFromTheTickShownWithItsOwnKeys) {
  TSession &session = PlayScript(16, 500);
  EXPECT_FALSE(session.PlayTick(0).Played) << "the script has ended";
  EXPECT_TRUE(session.Ended());
  const TRows atEnd = StateOf(session);
  session.Show(320);
  session.Branch();
  EXPECT_FALSE(session.Ended());
  EXPECT_EQ(session.Latest(), 320u);
  for (uint64_t t = 320; t < 500; ++t) ASSERT_TRUE(session.PlayTick(0).Played);
  EXPECT_EQ(StateOf(session), atEnd) << "the same keys give the same game";
  EXPECT_FALSE(session.PlayTick(0).Played);
}

// Going back to a tick that has a snapshot (or to the start) and playing on
// from there: the snapshot is kept and stays as it was, the game played on is
// exactly the game of the recording played headless, and jumps afterwards
// still give exactly the states played, on both sides of the branch.
TEST_F(Session, PlayingOnFromATickWithASnapshotIsTheGameOfTheRecording) {
  struct TCase {
    uint64_t Every, At;
    bool ByResume;  // P, then a tick; else a tick played at once
  } cases[] = {
      {7, 203, true}, {7, 203, false}, {7, 0, true}, {TSession::SnapshotTicks, 1000, false},
      {TSession::SnapshotTicks, 0, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE("every " + std::to_string(c.Every) + ", back to " + std::to_string(c.At) +
                 (c.ByResume ? ", resumed" : ", played at once"));
    played_.clear();
    TSession session(SessionSetup(21, nullptr, nullptr, c.Every));
    played_[0] = StateOf(session);
    PlayHeld(session, AggressiveScript(22, 1300));
    ASSERT_EQ(session.Latest(), 1300u);

    ExpectShown(session, c.At);
    if (c.ByResume) {
      ASSERT_TRUE(session.Resume());
      EXPECT_FALSE(session.Paused());
      EXPECT_EQ(session.Latest(), c.At) << "the later ticks are dropped";
    }
    std::erase_if(played_, [&](const auto &entry) { return entry.first > c.At; });
    PlayHeld(session, AggressiveScript(23, 400));
    const uint64_t latest = c.At + 400;
    ASSERT_EQ(session.Latest(), latest);
    EXPECT_EQ(session.Snapshots(), 1 + latest / c.Every) << "the snapshot at the branch is kept";

    // The recording, played headless and played tick by tick, is the game played.
    const TScript recording = session.Recording();
    const std::map<uint64_t, TRows> headless = HeadlessTrace(recording);
    TGame replayed;
    StartGame(replayed, recording.Seed);
    uint64_t t = 0;
    for (unsigned keys : KeysOf(recording)) {
      PlayTick(replayed, keys, {});
      ++t;
      ASSERT_EQ(GameState(replayed, t), played_[t]) << "tick " << t;
      ASSERT_EQ(headless.at(t), Traced(played_[t])) << "tick " << t;
    }
    EXPECT_EQ(t, latest);

    for (uint64_t jump : {c.At, c.At + 1, latest, c.At > 0 ? c.At - 1 : 0, uint64_t{0}, c.At + 199, c.At})
      ExpectShown(session, jump);
  }
}

// The keys a new tick is played with: with the keyboard driving, the keys
// held now, never those recorded for the ticks that were dropped (the human
// player must not move by itself); with a script driving, the script's own
// keys from the tick the game goes on from, whatever is held.
TEST_F(Session, PlayingOnTakesTheKeysHeldNowOrTheScriptsOwn) {
  {
    SCOPED_TRACE("the keyboard");
    for (bool byResume : {true, false}) {
      TSession session(SessionSetup(41));
      for (int i = 0; i < 300; ++i) ASSERT_TRUE(session.PlayTick(KeyUp | KeyFire | (i % 40 < 20 ? KeyLeft : 0)).Played);
      session.Show(150);
      if (byResume) {
        ASSERT_TRUE(session.Resume());
      }
      for (uint64_t t = 151; t <= 200; ++t) {
        const auto *human = dynamic_cast<const THumanPlayer *>(session.Game().GameObjects[0]);
        ASSERT_NE(human, nullptr);
        const double x = human->X, y = human->Y;
        const int32_t direction = human->Direction, lives = human->Lives;
        const unsigned held = t < 180 ? 0 : KeyRight;
        ASSERT_TRUE(session.PlayTick(held).Played);
        EXPECT_EQ(session.Game().Keys, held) << t;
        EXPECT_EQ(session.History().KeysOf(t), held) << t;
        if (held == 0 && human->Lives <= lives) {  // not killed and placed anew
          EXPECT_EQ(human->X, x) << t;
          EXPECT_EQ(human->Y, y) << t;
          EXPECT_EQ(human->Direction, direction) << t;
        }
      }
      EXPECT_EQ(session.Latest(), 200u);
      std::map<uint64_t, TRows> headless = HeadlessTrace(session.Recording());
      EXPECT_EQ(headless.at(200), TraceRows(session.Game(), 200));
    }
  }
  {
    SCOPED_TRACE("a script");
    const TScript script = AggressiveScript(42, 400);
    const std::vector<unsigned> keys = KeysOf(script);
    for (bool byResume : {true, false}) {
      TSession session(SessionSetup(script.Seed, &script));
      for (int i = 0; i < 300; ++i) ASSERT_TRUE(session.PlayTick(0).Played);
      session.Show(150);
      if (byResume) {
        ASSERT_TRUE(session.Resume());
      }
      constexpr unsigned AllHeld = KeyLeft | KeyRight | KeyUp | KeyFire;
      for (uint64_t t = 151; t <= 400; ++t) {
        ASSERT_TRUE(session.PlayTick(AllHeld).Played);
        EXPECT_EQ(session.Game().Keys, keys[t - 1]) << t;
        EXPECT_EQ(session.History().KeysOf(t), keys[t - 1]) << t;
      }
      EXPECT_FALSE(session.PlayTick(AllHeld).Played) << "the script has ended";
      EXPECT_EQ(KeysOf(session.Recording()), keys);
    }
  }
}

// The session itself refuses to step back from tick 0 (and to step while
// running): the game stays at the start, exactly as it was.
TEST_F(Session, NoStepBackFromTheStart) {
  TSession &session = PlayScript(18, 300);
  session.Show(1);
  session.StepBack();
  ASSERT_EQ(session.Shown(), 0u);
  for (int i = 0; i < 3; ++i) {
    session.StepBack();
    EXPECT_EQ(session.Shown(), 0u);
    EXPECT_EQ(StateOf(session), played_[0]);
    EXPECT_EQ(session.Latest(), 300u);
  }
  session.Show(200);
  ASSERT_TRUE(session.Resume());
  session.StepBack();
  EXPECT_EQ(session.Shown(), 200u) << "running: no step";
}

// A match's result counts the kills as a tournament does: in seed 4 the
// coward (slot 0) is killed by the prowler in tick 128 and by its own missile
// in tick 137, which is nobody's credit.
TEST_F(Session, AMatchsResultCreditsNobodyWithAKillByOnesOwnMissile) {
  const std::string coward = SKIRMO_DATA_DIR "/bots/coward.bot", prowler = SKIRMO_DATA_DIR "/bots/prowler.bot";
  TScript match;
  match.Seed = 4;
  match.Runs = {{200, 0}};
  TSession::TSetup setup = SessionSetup(4, &match);
  setup.Lineup = {LoadBot(coward), LoadBot(prowler)};
  setup.Match = true;
  TSession session(setup);
  session.OpenAt(200);
  ASSERT_EQ(session.Latest(), 200u);
  std::vector<std::string> kills;
  for (size_t i = 0; i < session.Timeline().Size(); ++i) {
    const TTimelineEntry &e = session.Timeline()[i];
    if (e.Kind == TTimelineEntry::Killed)
      kills.push_back(std::to_string(e.Tick) + ": slot " + std::to_string(e.Slot) + " by " + std::to_string(e.By) +
                      (e.Missile >= 0 ? "'s missile" : "'s body"));
  }
  ASSERT_EQ(kills, (std::vector<std::string>{"128: slot 0 by 1's missile", "137: slot 0 by 0's missile"}));
  const std::string won = "Бот1 (" + prowler + ") wins 1:0 against Бот0 (" + coward + ")";
  EXPECT_EQ(session.Result(), won);
  session.Show(136);
  EXPECT_EQ(session.Result(), won);
  session.Show(127);
  EXPECT_EQ(session.Result(), "a draw 0:0");
}

// The log of one game of its own: the memo (the log window's lines, with the
// tests' clock) and the file.
struct TOwnLog {
  explicit TOwnLog(const std::string &path) : File(path) {}
  TStringMemo Memo;
  TLogFile File;
  TGameLog Log{&Memo, &File, NoonClock};
};

// The branch's line as log.txt has it: Windows-1251, CR LF.
std::string BranchBytes(uint64_t t) {
  return "\xC8\xE3\xF0\xE0 \xEF\xF0\xEE\xE4\xEE\xEB\xE6\xE5\xED\xE0 \xF1 \xF2\xE0\xEA\xF2\xE0 " + std::to_string(t) + "\r\n";
}

// Going on from an earlier tick puts one line before the new branch's lines,
// in log.txt between the old lines and the new ones, and in the log window,
// which lets the lines of the dropped ticks go (the line is the new branch's
// first: a second branch from the same tick drops it with its branch): P
// after going back, a tick played at once there, F5 there and then P.
TEST_F(Session, GoingOnFromAnEarlierTickSaysFromWhichOneAndTheLogWindowDropsTheLaterLines) {
  EXPECT_EQ(BranchLine(600), "Игра продолжена с такта 600");
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(51, 700));
  enum TWay { Resume, AtOnce, ReloadThenResume };
  const struct {
    TWay Way;
    uint64_t At;
  } cases[] = {{Resume, 680}, {AtOnce, 680}, {ReloadThenResume, 680}, {Resume, 300}, {AtOnce, 0}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.Way) + " at " + std::to_string(c.At));
    TOwnLog log("log" + std::to_string(n++) + ".txt");
    TSession session(SessionSetup(51, nullptr, &log.Log, 7));
    // Bytes of the file and the memo's lines after each tick.
    std::vector<size_t> bytes{ReadFile("log" + std::to_string(n - 1) + ".txt").size()};
    std::map<uint64_t, std::vector<std::string>> memo{{0, log.Memo.Lines()}};
    const auto file = [&] { return ReadFile("log" + std::to_string(n - 1) + ".txt"); };
    for (uint64_t t = 0; t < 700; ++t) {
      ASSERT_TRUE(session.PlayTick(keys[t]).Played);
      bytes.push_back(file().size());
      memo[t + 1] = log.Memo.Lines();
    }
    const std::string old = file();
    const uint64_t at = c.At;
    ASSERT_LT(bytes[at], bytes[at + 10]) << "lines in the ticks played again";
    ASSERT_LT(bytes[at + 10], bytes[700]) << "lines in the ticks dropped";

    session.Show(at);
    EXPECT_EQ(file(), old) << "looking back writes nothing";
    if (c.Way == ReloadThenResume) {
      ASSERT_EQ(session.Reload(session.Lineup()).Error, "");
      EXPECT_EQ(file(), old) << "F5 drops nothing and writes nothing";
    }
    if (c.Way != AtOnce) {
      ASSERT_TRUE(session.Resume());
      EXPECT_EQ(file(), old + BranchBytes(at)) << "the line comes as the game goes on";
    }
    for (uint64_t t = at; t < at + 10; ++t) ASSERT_TRUE(session.PlayTick(keys[t]).Played);
    // log.txt: every old line, the branch's line, then the new lines (the same
    // keys: the same lines as the first time).
    EXPECT_TRUE(file() == old + BranchBytes(at) + old.substr(bytes[at], bytes[at + 10] - bytes[at]))
        << "log.txt is not the old lines, the branch's line and the new lines";

    // The window: the lines it held that are of the ticks up to the branch,
    // the branch's line, and the new lines; the last 129 of them.
    const std::vector<std::string> &before = memo[700];
    const size_t later = [&] {
      // The lines of the ticks after the branch: those the memo held at 700
      // and not at the branch's tick, counted by the bytes of their messages.
      size_t count = 0, left = bytes[700] - bytes[at];
      for (auto line = before.rbegin(); line != before.rend() && left > 0; ++line, ++count)
        left -= ToCp1251(line->substr(std::string("12:00:00 - ").size())).size() + 2;
      return count;
    }();
    std::vector<std::string> expected(before.begin(), before.end() - static_cast<std::ptrdiff_t>(later));
    expected.push_back("12:00:00 - " + BranchLine(at));
    const std::vector<std::string> &again = memo[at + 10];
    const size_t fresh = static_cast<size_t>(std::count(old.begin() + static_cast<std::ptrdiff_t>(bytes[at]),
                                                        old.begin() + static_cast<std::ptrdiff_t>(bytes[at + 10]), '\n'));
    ASSERT_LE(fresh, again.size());
    expected.insert(expected.end(), again.end() - static_cast<std::ptrdiff_t>(fresh), again.end());
    if (expected.size() > 129) expected.erase(expected.begin(), expected.end() - 129);
    EXPECT_EQ(log.Memo.Lines(), expected);
    if (at == 680) {
      EXPECT_GT(later, 0u);
      EXPECT_LT(later, before.size()) << "some lines stay";
    }

    // Back to the same tick once more: the first branch goes with its line.
    session.Show(at);
    const std::string once = file();
    ASSERT_TRUE(session.Resume());
    EXPECT_EQ(file(), once + BranchBytes(at));
    expected.resize(expected.size() - fresh);
    EXPECT_EQ(log.Memo.Lines(), expected) << "one branch's line, not two";
  }
}

// A game that never goes on from an earlier tick writes exactly what the game
// alone writes, however it is looked back at (and F5 at the latest tick,
// going back and coming to the latest tick again, P there, stepping back and
// forth).
TEST_F(Session, AGameWithoutABranchWritesNoBranchLine) {
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(52, 900));
  std::string alone;
  {
    TOwnLog log("alone.txt");
    TGame game;
    StartGame(game, 52, {}, {&log.Log});
    for (unsigned k : keys) PlayTick(game, k, {&log.Log});
    alone = ReadFile("alone.txt");
  }
  TOwnLog log("session.txt");
  TSession session(SessionSetup(52, nullptr, &log.Log, 7));
  for (uint64_t t = 0; t < 900; ++t) {
    if (t == 300) {
      session.Show(120);
      session.Show(300);
      EXPECT_TRUE(session.Resume());
    }
    if (t == 500) {
      session.Pause();
      session.StepBack();
      session.StepForward(0);
      ASSERT_EQ(session.Reload(session.Lineup()).Error, "");
      EXPECT_TRUE(session.AtLatest());
      EXPECT_TRUE(session.Resume());
    }
    ASSERT_TRUE(session.PlayTick(keys[t]).Played);
  }
  const std::string written = ReadFile("session.txt");
  EXPECT_GT(written.size(), 1000u);
  EXPECT_TRUE(written == alone) << "the session wrote what the game alone writes";
  EXPECT_EQ(written.find(BranchBytes(0).substr(0, 10)), std::string::npos);
}

}  // namespace

namespace {

// Past the most snapshots, every other one goes and the spacing doubles:
// their number stays bounded however far the game goes, going back is exact
// from whichever is left, and a branch keeps the spacing reached.
TEST_F(Session, SnapshotsGrowSparserAsTheGameGrowsAndGoingBackStaysExact) {
  script_ = AggressiveScript(13, 1500);
  TSession::TSetup setup = SessionSetup(script_.Seed, &script_, &log_, 7);
  setup.Most = 8;
  session_ = std::make_unique<TSession>(setup);
  TSession &session = *session_;
  played_[0] = StateOf(session);
  uint64_t spacing = 7;
  for (uint64_t t = 1; t <= 1500; ++t) {
    Play(session, 1);
    ASSERT_LE(session.Snapshots(), 8u) << "tick " << t;
    ASSERT_GE(session.SnapshotSpacing(), spacing) << "the spacing never shrinks";
    spacing = session.SnapshotSpacing();
  }
  // 7, 14, ... 224: the last spacing with at most 8 snapshots of 1500 ticks.
  EXPECT_EQ(session.SnapshotSpacing(), 224u);
  EXPECT_EQ(session.Snapshots(), 1 + 1500 / 224u);
  for (uint64_t t : {1499, 224, 223, 225, 0, 1, 750, 1344, 1345, 1500, 3}) ExpectShown(session, t);
  // F5 with the same bots: the same game, its snapshots as sparse.
  const TSession::TReload reload = session.Reload(session.Lineup());
  EXPECT_FALSE(reload.FirstDifference.has_value());
  EXPECT_LE(session.Snapshots(), 8u);
  for (uint64_t t : {1000, 448, 449, 2}) ExpectShown(session, t);
}

TEST_F(Session, OpeningAtATickFarAheadToldAsItPlays) {
  TScript idle;
  idle.Seed = 4;
  idle.Runs.push_back({300000, 0});
  TSession::TSetup setup = SessionSetup(idle.Seed, &idle, &log_);
  TSession session(setup);
  std::vector<uint64_t> told;
  session.OpenAt(250000, [&told](uint64_t latest) { told.push_back(latest); });
  EXPECT_EQ(session.Shown(), 250000u);
  EXPECT_EQ(told, (std::vector<uint64_t>{65536, 131072, 196608}));
  EXPECT_LE(session.Snapshots(), TSession::MaxSnapshots);
  EXPECT_LT(session.History().Bytes(), 64u) << "an idle script's keys are a run";
}

}  // namespace

namespace {

// The built-in bot but for one rule: when the enemy slips out of sight while
// it attacks, it waits instead of looking around. The games part only then
// (tick 32 of the game below).
std::shared_ptr<const TBotRules> WaitsWhenTheEnemyIsGone() {
  std::string text(BuiltinBot.Text);
  const std::string attacks = "state 2 \"attacks\"";
  const size_t at = text.find("on e5 -> 1", text.find(attacks));
  EXPECT_NE(at, std::string::npos);
  text.replace(at, 10, "on e5 -> 0");
  return ParseBot(text, "after-a-kill.bot");
}

// F5 with fingerprints far apart (a game past the most kept) finds the same
// first difference, what differs then and the rule that made it, as with a
// fingerprint every tick: from the last fingerprint that matched, both games
// tick by tick; also when that tick is a snapshot's, or a fingerprint's.
TEST_F(Session, FingerprintsFarApartFindTheSameFirstDifference) {
  const TScript script = AggressiveScript(29, 20000);
  auto reload = [&](size_t mostPrints, uint64_t every) {
    TSession::TSetup setup = SessionSetup(script.Seed, &script, nullptr, every);
    setup.MostPrints = mostPrints;
    TSession session(setup);
    while (session.PlayTick(0).Played) {
    }
    EXPECT_EQ(session.Latest(), 20000u);
    session.Show(1234);
    TLineup other = session.Lineup();
    other.Slot1 = WaitsWhenTheEnemyIsGone();
    return session.Reload(other);
  };
  const TSession::TReload dense = reload(TSession::MaxFingerprints, 1000);
  ASSERT_TRUE(dense.FirstDifference.has_value());
  const uint64_t first = *dense.FirstDifference;
  EXPECT_EQ(first, 32u);
  EXPECT_EQ(dense.Cause, "Бот0 ran line 23: on e5 -> 0 instead of Monster state 2: on e5 -> 1");
  // Fingerprints 4096 apart (at most 8 of 20000 ticks), 8192, and 32 (at
  // most 1000: the first difference on a fingerprint's tick); snapshots
  // every 7 ticks, every 1000, and on the first difference's own tick and
  // the one before.
  for (const auto &[most, every] : std::vector<std::pair<size_t, uint64_t>>{
           {8, 1000}, {8, 7}, {3, 1000}, {8, first}, {2, first - 1}, {1000, 1000}, {1000, first}}) {
    SCOPED_TRACE("at most " + std::to_string(most) + " fingerprints, a snapshot every " + std::to_string(every));
    const TSession::TReload sparse = reload(most, every);
    EXPECT_EQ(sparse.FirstDifference, dense.FirstDifference);
    EXPECT_EQ(sparse.Difference, dense.Difference);
    EXPECT_EQ(sparse.ExactDifference, dense.ExactDifference);
    EXPECT_EQ(sparse.Cause, dense.Cause);
  }
  // The same bots again: no difference, however far apart.
  TSession::TSetup setup = SessionSetup(script.Seed, &script, nullptr, 7);
  setup.MostPrints = 4;
  TSession same(setup);
  while (same.PlayTick(0).Played) {
  }
  EXPECT_FALSE(same.Reload(same.Lineup()).FirstDifference.has_value());
}

// Jumps: along the ticks played they only show a tick (no tick added, no
// word to the log); past the latest one they play new ticks, logged, at most
// JumpTicks of them when nothing comes; running, they do nothing.
TEST_F(Session, AJumpShowsTheNextOrPreviousOnePlayingNewTicksOnlyPastTheLatest) {
  // Seed 2: the human player and the built-in bot never meet when nobody
  // holds a key.
  TSession session(SessionSetup(2, nullptr, &log_));
  const TSession::TMark kill{TSession::TMark::Kill};
  EXPECT_FALSE(session.JumpForward(kill, 0).Found) << "running: nothing";
  EXPECT_EQ(session.Latest(), 0u);
  session.Pause();
  const TSession::TJump none = session.JumpForward(kill, 0);
  EXPECT_FALSE(none.Found);
  EXPECT_EQ(session.Latest(), TSession::JumpTicks) << "at most JumpTicks new ticks";
  EXPECT_EQ(session.Shown(), TSession::JumpTicks);
  EXPECT_TRUE(session.Paused());
  EXPECT_FALSE(session.JumpBack(kill));
  EXPECT_EQ(session.Shown(), TSession::JumpTicks) << "none before: nothing moves";

  // Seed 4, the coward against the prowler: wounds, found back and forth
  // along the ticks played.
  TSession::TSetup setup = SessionSetup(4, nullptr, &log_);
  setup.Lineup = {LoadBot(SKIRMO_DATA_DIR "/bots/coward.bot"), LoadBot(SKIRMO_DATA_DIR "/bots/prowler.bot")};
  TSession shot(setup);
  for (int i = 0; i < 600; ++i) shot.PlayTick(0);
  std::vector<uint64_t> wounds;
  for (size_t i = 0; i < shot.Timeline().Size(); ++i)
    if (shot.Timeline()[i].Kind == TTimelineEntry::Wounded &&
        (wounds.empty() || wounds.back() != shot.Timeline()[i].Tick))
      wounds.push_back(shot.Timeline()[i].Tick);
  ASSERT_GE(wounds.size(), 2u);
  shot.Pause();
  const TSession::TMark wound{TSession::TMark::Wound};
  ASSERT_TRUE(shot.JumpBack(wound));
  EXPECT_EQ(shot.Shown(), wounds.back());
  ASSERT_TRUE(shot.JumpBack(wound));
  EXPECT_EQ(shot.Shown(), wounds[wounds.size() - 2]);
  const std::vector<std::string> said = Messages();
  ASSERT_TRUE(shot.JumpForward(wound, 0).Found);
  EXPECT_EQ(shot.Shown(), wounds.back());
  EXPECT_EQ(shot.Latest(), 600u) << "no tick added";
  EXPECT_EQ(Messages(), said) << "nothing said";
}

}  // namespace
