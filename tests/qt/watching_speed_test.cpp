// The game's state in full in the log window's status line; watching at any
// speed (1 to 5); while paused, W/Q, K/J and T/R show the next and previous
// wound, kill and transition.
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <string>

#include "bot/botfile.h"
#include "game_fixture.h"
#include "game_state.h"
#include "qt/automataform.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "qt/run_state.h"
#include "qt/windowed.h"
#include "replay/script.h"
#include "widget_support.h"

namespace {

const std::string Coward = SKIRMO_DATA_DIR "/bots/coward.bot", Prowler = SKIRMO_DATA_DIR "/bots/prowler.bot";

class WatchingSpeed : public TGameTest {
 protected:
  void TearDown() override {
    windows_.reset();
    TGameTest::TearDown();
  }
  // The windows of a game, the frame timer stopped.
  TMainForm &Open(TSession::TSetup setup) {
    windows_.reset();
    setup.Log = &log_;
    windows_ = std::make_unique<TGameWindows>(setup);
    form_ = &windows_->Main();
    form_->MainTimer.stop();
    return *form_;
  }
  // Seed 4, the coward (slot 0) against the prowler, a match of `ticks`: the
  // coward is killed by the prowler in tick 128 and by its own missile in
  // tick 137 (nobody's credit), and wounded before.
  TMainForm &OpenMatch(uint64_t ticks) {
    match_.Seed = 4;
    match_.Runs = {{ticks, 0}};
    TSession::TSetup setup = GameSetup(4, &match_);
    setup.Lineup = {LoadBot(Coward), LoadBot(Prowler)};
    setup.Match = true;
    return Open(setup);
  }
  std::string Status() const { return windows_->Log().Status->text().toStdString(); }
  static void Tap(QWidget &w, int qtKey) {
    Press(w, qtKey);
    Release(w, qtKey);
  }

  TScript match_;
  std::unique_ptr<TGameWindows> windows_;
  TMainForm *form_ = nullptr;
};

// The status line says the tick, how the run stands, each bot's kills and at
// the end who won by how much, in full, the same words as the Automata
// window's; it wraps rather than being cut.
TEST_F(WatchingSpeed, TheLogWindowsStatusLineSaysTheGamesStateInFull) {
  TMainForm &form = OpenMatch(200);
  const std::string jumps = "W, K, T show the next wound, kill, transition (Q, J, R the previous)";
  EXPECT_EQ(Status(), "tick 0: running. Kills: Бот0 0, Бот1 0. P pauses; 2, 3, 4, 5 play faster");
  for (int i = 0; i < 130; ++i) form.MainTimerTimer();
  EXPECT_EQ(Status(), "tick 130: running. Kills: Бот0 0, Бот1 1. P pauses; 2, 3, 4, 5 play faster");
  Tap(form, Qt::Key_4);
  EXPECT_EQ(Status(), "tick 130: running at 16x. Kills: Бот0 0, Бот1 1. P pauses; 1 plays at 1x");
  EXPECT_EQ(form.windowTitle().toStdString(), "Skirmo App - running at 16x (1 plays at 1x)");
  form.MainTimerTimer();
  EXPECT_EQ(form.Session().Shown(), 146u);
  EXPECT_EQ(Status(), "tick 146: running at 16x. Kills: Бот0 0, Бот1 1. P pauses; 1 plays at 1x")
      << "a kill by one's own missile is nobody's credit";
  Tap(form, Qt::Key_P);
  EXPECT_EQ(Status(), "tick 146: paused. Kills: Бот0 0, Бот1 1. P resumes, N steps, B steps back; " + jumps);
  form.ShowTick(100);
  EXPECT_EQ(Status(), "tick 100 of 146: looking back. Kills: Бот0 0, Бот1 0. P plays on from here, dropping the later "
                      "ticks; N and B step; " + jumps);
  form.OpenAt(200);
  const std::string end = "tick 200: the game is over: Бот1 (" + Prowler + ") wins 1:0 against Бот0 (" + Coward +
                          "). B steps back, Escape quits";
  EXPECT_EQ(Status(), end);
  EXPECT_EQ(form.StatusText().toStdString(), end) << "the Automata window's words";
  EXPECT_EQ(form.windowTitle().toStdString(), "Skirmo App - game over at tick 200: Бот1 (" + Prowler +
                                                  ") wins 1:0 against Бот0 (" + Coward + ") (B steps back, Esc quits)");
  // Wrapped in the window as wide as the main window: every word in sight.
  TLogForm &log = windows_->Log();
  log.show();
  ASSERT_TRUE(WaitFor([&] { return log.isVisible(); }));
  QApplication::processEvents();
  const QLabel &status = *log.Status;
  EXPECT_TRUE(status.wordWrap());
  EXPECT_GE(status.height(), status.heightForWidth(status.width()));
  EXPECT_EQ(status.width(), log.width());
  EXPECT_GE(status.geometry().bottom(), log.rect().bottom() - 1);
}

// 1 to 5 set how many ticks a frame plays: 1, 2, 4, 16, or as many as a
// frame's time allows; the game is the same at every speed, and a replay
// stops at its last tick whatever the speed.
TEST_F(WatchingSpeed, OneToFivePlayFasterAndTheGameIsTheSameAtEverySpeed) {
  TMainForm &form = OpenMatch(1000);
  struct {
    int Key, Speed;
    uint64_t Ticks;
  } const speeds[] = {{Qt::Key_2, 2, 2}, {Qt::Key_3, 4, 4}, {Qt::Key_4, 16, 16}, {Qt::Key_1, 1, 1}};
  uint64_t at = 0;
  for (const auto &s : speeds) {
    Tap(form, s.Key);
    EXPECT_EQ(form.Speed(), s.Speed);
    EXPECT_EQ(form.MainTimer.interval(), 40);
    form.MainTimerTimer();
    at += s.Ticks;
    EXPECT_EQ(form.Session().Shown(), at) << s.Speed;
  }
  Tap(form, Qt::Key_5);
  EXPECT_EQ(form.Speed(), FastestSpeed);
  EXPECT_EQ(form.MainTimer.interval(), 0) << "frame after frame";
  form.MainTimerTimer();
  EXPECT_GT(form.Session().Shown(), at + 16);
  while (!form.ReplayEnded()) form.MainTimerTimer();
  EXPECT_EQ(form.Session().Shown(), 1000u);
  EXPECT_TRUE(form.Paused());
  const std::vector<std::string> fast = GameState(form.Game(), 1000);
  const std::string fastLog = LogBytes();

  // The same game at 1x, to the last bit, and the same log.
  std::filesystem::remove("log.txt");
  TMainForm &slow = OpenMatch(1000);
  for (int i = 0; i < 1000; ++i) slow.MainTimerTimer();
  ASSERT_TRUE(slow.ReplayEnded());
  EXPECT_EQ(GameState(slow.Game(), 1000), fast);
  EXPECT_EQ(LogBytes(), fastLog);

  // 16x stops at the replay's end, in the middle of a frame.
  TMainForm &end = OpenMatch(40);
  Tap(end, Qt::Key_4);
  end.MainTimerTimer();
  end.MainTimerTimer();
  EXPECT_EQ(end.Session().Shown(), 32u);
  end.MainTimerTimer();
  EXPECT_EQ(end.Session().Shown(), 40u);
  EXPECT_TRUE(end.ReplayEnded());
  EXPECT_TRUE(end.Paused());
  // N steps one tick whatever the speed.
  TMainForm &step = OpenMatch(100);
  Tap(step, Qt::Key_4);
  Tap(step, Qt::Key_P);
  Tap(step, Qt::Key_N);
  EXPECT_EQ(step.Session().Shown(), 1u);
}

// While paused: W and Q the next and previous wound, K and J kill, T and R
// transition (of the automaton the Automata window shows), along the ticks
// played and, past the latest, by playing new ones.
TEST_F(WatchingSpeed, WKTAndQJRShowTheNextAndPreviousWoundKillTransition) {
  TMainForm &form = OpenMatch(400);
  form.OpenAt(100);
  // What the session's own game has, to compare with.
  TSession::TSetup setup = GameSetup(4, &match_);
  setup.Lineup = {LoadBot(Coward), LoadBot(Prowler)};
  TSession all(setup);
  all.OpenAt(400);
  auto ticksOf = [&](auto kind, int slot = -1, int automaton = -1) {
    std::vector<uint64_t> ticks;
    const TTimeline &t = all.Timeline();
    for (size_t i = 0; i < t.Size(); ++i)
      if (t[i].Kind == kind && (slot < 0 || t[i].Slot == slot) && (automaton < 0 || t[i].Automaton == automaton) &&
          (ticks.empty() || ticks.back() != t[i].Tick))
        ticks.push_back(t[i].Tick);
    return ticks;
  };
  const std::vector<uint64_t> kills = ticksOf(TTimelineEntry::Killed);
  ASSERT_EQ(std::vector<uint64_t>(kills.begin(), kills.begin() + 2), (std::vector<uint64_t>{128, 137}));
  // K past the latest tick plays new ticks up to the kill; the log has them.
  const std::string before = LogBytes();
  Tap(form, Qt::Key_K);
  EXPECT_EQ(form.Session().Shown(), 128u);
  EXPECT_EQ(form.Session().Latest(), 128u);
  EXPECT_TRUE(form.Paused());
  EXPECT_GT(LogBytes().size(), before.size()) << "new ticks are logged as any tick played";
  Tap(form, Qt::Key_K);
  EXPECT_EQ(form.Session().Shown(), 137u);
  EXPECT_EQ(GameState(form.Game(), 137), [&] {
    all.Show(137);
    return GameState(all.Game(), 137);
  }());
  Tap(form, Qt::Key_J);
  EXPECT_EQ(form.Session().Shown(), 128u);
  Tap(form, Qt::Key_J);
  EXPECT_EQ(form.Session().Shown(), 128u) << "no kill before it: nothing moves";
  // Wounds, back from the kill and forward again, along the ticks played.
  const std::vector<uint64_t> wounds = ticksOf(TTimelineEntry::Wounded);
  auto woundBefore = [&](uint64_t t) {
    uint64_t last = 0;
    for (uint64_t w : wounds)
      if (w < t) last = w;
    return last;
  };
  ASSERT_GT(woundBefore(128), 0u);
  Tap(form, Qt::Key_Q);
  EXPECT_EQ(form.Session().Shown(), woundBefore(128));
  const uint64_t latest = form.Session().Latest();
  Tap(form, Qt::Key_W);
  EXPECT_GT(form.Session().Shown(), woundBefore(128));
  EXPECT_EQ(form.Session().Latest(), latest) << "found in the ticks played: none added";
  // Transitions: of any bot's automata while the Automata window is hidden,
  // of the bot it shows when shown.
  form.ShowTick(10);
  const std::vector<uint64_t> any = ticksOf(TTimelineEntry::Transition);
  auto firstAfter = [](const std::vector<uint64_t> &ticks, uint64_t t) {
    for (uint64_t x : ticks)
      if (x > t) return x;
    return uint64_t{0};
  };
  Tap(form, Qt::Key_T);
  EXPECT_EQ(form.Session().Shown(), firstAfter(any, 10));
  windows_->ShowAutomata();
  const int slot = windows_->Automata()->BotSlot();
  const std::vector<uint64_t> own = ticksOf(TTimelineEntry::Transition, slot);
  form.ShowTick(10);
  Tap(form, Qt::Key_T);
  EXPECT_EQ(form.Session().Shown(), firstAfter(own, 10));
  Tap(form, Qt::Key_R);
  EXPECT_LT(form.Session().Shown(), firstAfter(own, 10));
  // Running, the jumps do nothing.
  Tap(form, Qt::Key_P);
  const uint64_t running = form.Session().Shown();
  Tap(form, Qt::Key_K);
  Tap(form, Qt::Key_Q);
  EXPECT_EQ(form.Session().Shown(), running);
  // Past the replay's end nothing is found: the game stands at its end.
  form.OpenAt(300);
  const std::vector<uint64_t> late = ticksOf(TTimelineEntry::Killed);
  if (firstAfter(late, 300) == 0) {
    Tap(form, Qt::Key_K);
    EXPECT_EQ(form.Session().Shown(), 400u);
    EXPECT_TRUE(form.ReplayEnded());
  }
}

}  // namespace
