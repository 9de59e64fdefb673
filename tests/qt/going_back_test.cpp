// Going back in the windows: B and N while paused, a timeline entry chosen,
// P playing on from the tick shown (with the keys held then, not the ones
// played before), --at; the caption that says the game is paused, looked back
// at or at the end of its replay; what is shown is exactly the tick, and
// playing it again writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "aggressive_script.h"
#include "game/frame.h"
#include "game_fixture.h"
#include "objects/player.h"
#include "pixels.h"
#include "qt/automataform.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "qt/timeline_view.h"
#include "qt/windowed.h"
#include "watch/automata_model.h"
#include "widget_support.h"

namespace {

class GoingBack : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    script_ = AggressiveScript(21, 900);
  }
  void TearDown() override {
    windows_.clear();
    TGameTest::TearDown();
  }

  // A main window of its own for the game, its timer stopped; the game's
  // messages go to the test's memo and log.txt.
  TMainForm &Open(TSession::TSetup setup) {
    windows_.clear();
    setup.Log = &log_;
    windows_.push_back(std::make_unique<TGameWindows>(setup));
    TMainForm &form = windows_.back()->Main();
    form.MainTimer.stop();
    return form;
  }
  // A replay of the script.
  TMainForm &Replay() { return Open(GameSetup(script_.Seed, &script_)); }

  static QImage Frame(TMainForm &form) { return form.Buffer->Image().copy(); }
  static QImage Grab(QWidget &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The game's scene at the tick shown, drawn afresh.
  static QImage Scene(TMainForm &form) {
    TQtBitmap scene(ClientWidth, ClientHeight);
    DrawScene(form.Game(), scene.Canvas(), scene.Width(), scene.Height());
    return scene.Image().copy();
  }
  // Everything the tick shows: the arena, the automata, the timeline's mark.
  struct TShown {
    QImage Arena;
    TAutomataPicture Automata;
    int Mark;
    bool operator==(const TShown &) const = default;
  };
  // The windows of the main window.
  TGameWindows &WindowsOf(const TMainForm &form) {
    for (const auto &w : windows_)
      if (&w->Main() == &form) return *w;
    throw std::logic_error("no windows of this main window");
  }
  TShown ShownOf(TMainForm &form) {
    TGameWindows &windows = WindowsOf(form);
    windows.ShowAutomata();
    return {Frame(form), windows.Automata()->Picture(), windows.Automata()->Timeline()->Rows().MarkedRow()};
  }
  static void Tap(TMainForm &form, int qtKey) {
    Press(form, qtKey);
    Release(form, qtKey);
  }

  TScript script_;
  std::vector<std::unique_ptr<TGameWindows>> windows_;
};

TEST_F(GoingBack, BAndNMoveAlongTheHistoryShowingEachTickAsPlayedAndWritingNothing) {
  TMainForm &form = Replay();
  WindowsOf(form).ShowAutomata();
  std::vector<TShown> played;
  Press(form, Qt::Key_P);
  for (int i = 0; i < 400; ++i) {
    Press(form, Qt::Key_N);  // paused at the latest tick: N plays a new one
    played.push_back(ShownOf(form));
  }
  ASSERT_EQ(form.Session().Latest(), 400u);
  const std::string log = LogBytes();
  const size_t memoLines = memo_.Lines().size();
  const size_t entries = form.Session().Timeline().Size();

  for (int i = 0; i < 30; ++i) Press(form, Qt::Key_B, i > 0);  // held down: it steps on
  EXPECT_EQ(form.Session().Shown(), 370u);
  EXPECT_TRUE(ShownOf(form) == played[369]) << "tick 370 as it was played";
  Press(form, Qt::Key_N);
  EXPECT_EQ(form.Session().Shown(), 371u);
  EXPECT_TRUE(ShownOf(form) == played[370]);
  EXPECT_EQ(form.Session().Latest(), 400u) << "N along the history plays nothing new";
  EXPECT_EQ(LogBytes(), log);
  EXPECT_EQ(memo_.Lines().size(), memoLines);
  EXPECT_EQ(form.Session().Timeline().Size(), entries);

  // An entry of the timeline: the game right after its tick.
  TTimelinePanel &timeline = *WindowsOf(form).Automata()->Timeline();
  const int row = 5;
  const uint64_t tick = timeline.Rows().TickOfRow(row);
  emit timeline.TickChosen(tick);
  EXPECT_EQ(form.Session().Shown(), tick);
  EXPECT_TRUE(ShownOf(form) == played[tick - 1]);
  EXPECT_GE(timeline.Rows().MarkedRow(), row);
  EXPECT_EQ(timeline.Rows().TickOfRow(timeline.Rows().MarkedRow()), tick);

  // P plays on from there: the later ticks are gone.
  Press(form, Qt::Key_P);
  EXPECT_FALSE(form.Paused());
  EXPECT_EQ(form.Session().Latest(), tick);
  form.MainTimerTimer();
  EXPECT_EQ(form.Session().Latest(), tick + 1);
  EXPECT_TRUE(ShownOf(form) == played[tick]) << "a replay plays on with its own keys";
  for (int i = 0; i < 300 && LogBytes().size() == log.size(); ++i) form.MainTimerTimer();
  EXPECT_GT(LogBytes().size(), log.size()) << "ticks played anew are logged";
}

// Playing a tick again to show it is quiet: the log window's lines stay as
// they are, word for word (a full memo keeps its count whatever is written).
TEST_F(GoingBack, BAndNLeaveTheLogWindowsLinesAsTheyAre) {
  TMainForm &form = Replay();
  TLogForm window(&form);
  struct TDetach {
    TGameLog &log;
    ~TDetach() { log.SetMemo(nullptr); }
  } detach{log_};
  log_.SetMemo(window.LogMemo);
  Press(form, Qt::Key_P);
  for (int i = 0; i < 400; ++i) Press(form, Qt::Key_N);
  ASSERT_EQ(window.LogMemo->LineCount(), MemoLineLimit) << "the memo is full";
  auto memoLines = [&window] {
    std::vector<std::string> lines;
    for (const QString &line : window.LogMemo->Lines()) lines.push_back(line.toStdString());
    return lines;
  };
  const std::vector<std::string> lines = memoLines();

  for (int i = 0; i < 5; ++i) {
    Press(form, Qt::Key_B);
    ASSERT_EQ(memoLines(), lines) << "B " << i + 1;
  }
  for (int i = 0; i < 5; ++i) {
    Press(form, Qt::Key_N);
    ASSERT_EQ(memoLines(), lines) << "N " << i + 1;
  }
  EXPECT_EQ(form.Session().Shown(), 400u);
  EXPECT_EQ(form.Session().Latest(), 400u);
}

// The keyboard drives the game: after going back, P plays on with the keys
// held from then on, not with those played after the tick shown.
TEST_F(GoingBack, PlayingOnFromAnEarlierTickTakesTheKeysHeldNow) {
  TMainForm &form = Open(GameSetup(42));
  auto human = [&form] { return form.Game().PlayerAt(0); };
  std::vector<std::pair<double, double>> at{{human()->X, human()->Y}};
  Press(form, Qt::Key_Up);
  for (int i = 0; i < 20; ++i) {
    form.MainTimerTimer();
    at.emplace_back(human()->X, human()->Y);
  }
  Release(form, Qt::Key_Up);
  ASSERT_EQ(form.Session().History().KeysOf(20), KeyUp);
  ASSERT_NE(at[15], at[20]) << "the human player walked on after tick 15";

  Tap(form, Qt::Key_P);
  for (int i = 0; i < 5; ++i) Tap(form, Qt::Key_B);
  ASSERT_EQ(form.Session().Shown(), 15u);
  ASSERT_EQ(std::make_pair(human()->X, human()->Y), at[15]);
  const int32_t direction = human()->Direction;
  Tap(form, Qt::Key_P);  // no key held
  ASSERT_FALSE(form.Paused());
  for (uint64_t t = 16; t <= 20; ++t) {
    form.MainTimerTimer();
    SCOPED_TRACE(t);
    EXPECT_EQ(form.Session().Latest(), t);
    EXPECT_EQ(form.Game().Keys, 0u);
    EXPECT_EQ(form.Session().History().KeysOf(t), 0u);
    EXPECT_EQ(std::make_pair(human()->X, human()->Y), at[15]) << "the human player stands";
    EXPECT_EQ(human()->Direction, direction);
  }
}

TEST_F(GoingBack, BDoesNothingWhileRunningNorBeforeTheFirstTick) {
  TMainForm &form = Replay();
  form.MainTimerTimer();
  form.MainTimerTimer();
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Session().Shown(), 2u);
  Press(form, Qt::Key_P);
  Press(form, Qt::Key_B);
  Press(form, Qt::Key_B);
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Session().Shown(), 0u);
}

TEST_F(GoingBack, AtTAndAtTPlusOneThenBShowTheSamePicture) {
  TMainForm &first = Replay();
  first.OpenAt(300);
  EXPECT_TRUE(first.Paused());
  EXPECT_EQ(first.Session().Shown(), 300u);
  EXPECT_TRUE(LogBytes().empty()) << "the ticks up to T write nothing";
  const TShown at = ShownOf(first);

  TMainForm &second = Replay();
  second.OpenAt(301);
  Press(second, Qt::Key_B);
  EXPECT_TRUE(ShownOf(second) == at);
  EXPECT_NE(second.StatusText().indexOf("tick 300 of 301"), -1) << second.StatusText().toStdString();
}

// Nothing lies over the arena, paused or not: its top row shows. The caption
// says how the run stands.
TEST_F(GoingBack, TheWindowShowsTheGameAloneAndTheCaptionSaysHowTheRunStands) {
  TMainForm &form = Replay();
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
  form.MainTimerTimer();
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App"));
  EXPECT_EQ(Grab(form), Frame(form));
  EXPECT_EQ(Grab(form), Scene(form));

  Press(form, Qt::Key_P);
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App - paused at tick 1 (P resumes, N steps, B steps back)"));
  EXPECT_EQ(Grab(form), Frame(form));
  EXPECT_EQ(Grab(form).copy(0, 0, ClientWidth, TileSize), Scene(form).copy(0, 0, ClientWidth, TileSize))
      << "the top row of the arena as the game draws it";
  EXPECT_EQ(Grab(form), Scene(form));
  EXPECT_NE(form.StatusText().indexOf("paused"), -1);

  Press(form, Qt::Key_B);
  EXPECT_EQ(form.windowTitle(),
            QString("Skirmo App - looking back: tick 0 of 1 (P plays on from here, N steps, B steps back)"));
  EXPECT_NE(form.StatusText().indexOf("looking back"), -1);
  EXPECT_EQ(Grab(form), Scene(form));
  Press(form, Qt::Key_P);
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App"));
  EXPECT_EQ(Grab(form), Frame(form));
}

TEST_F(GoingBack, TheEndOfAReplayIsShownAndItCanBeSteppedBackFrom) {
  script_ = AggressiveScript(22, 40);
  TMainForm &form = Replay();
  for (int i = 0; i < 41; ++i) form.MainTimerTimer();
  EXPECT_TRUE(form.ReplayEnded());
  EXPECT_TRUE(form.Paused());
  EXPECT_NE(form.StatusText().indexOf("the replay has ended"), -1);
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App - replay ended at tick 40 (B steps back, Esc quits)"));
  EXPECT_EQ(form.ShownImage(), Scene(form));
  Press(form, Qt::Key_P);
  EXPECT_FALSE(form.MainTimer.isActive()) << "nothing left to play";
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App - replay ended at tick 40 (B steps back, Esc quits)"));
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Session().Shown(), 39u);
  EXPECT_FALSE(form.ReplayEnded());
  EXPECT_EQ(form.windowTitle(),
            QString("Skirmo App - looking back: tick 39 of 40 (P plays on from here, N steps, B steps back)"))
      << "the caption says so no more";
  EXPECT_EQ(form.ShownImage(), Scene(form));
  Press(form, Qt::Key_N);
  EXPECT_TRUE(form.ReplayEnded());
  EXPECT_EQ(form.windowTitle(), QString("Skirmo App - replay ended at tick 40 (B steps back, Esc quits)"));
}

// At the script's last tick, opened there (--at) or played to, the replay
// has ended: nothing is left for P to resume, and the caption says so at
// once, not only after one more tick has been asked for.
TEST_F(GoingBack, AtTheScriptsLastTickTheReplayHasEnded) {
  script_ = AggressiveScript(22, 40);
  const QString ended("Skirmo App - replay ended at tick 40 (B steps back, Esc quits)");
  TMainForm &before = Replay();
  before.OpenAt(39);
  EXPECT_FALSE(before.ReplayEnded());
  EXPECT_EQ(before.windowTitle(), QString("Skirmo App - paused at tick 39 (P resumes, N steps, B steps back)"));

  TMainForm &at = Replay();
  at.OpenAt(40);
  EXPECT_TRUE(at.Paused());
  EXPECT_TRUE(at.ReplayEnded());
  EXPECT_EQ(at.Session().RunState(), TSession::TRunState::ReplayEnded);
  EXPECT_EQ(at.windowTitle(), ended);
  EXPECT_NE(at.StatusText().indexOf("the replay has ended"), -1);
  Press(at, Qt::Key_P);
  EXPECT_FALSE(at.MainTimer.isActive()) << "nothing left to play";
  EXPECT_EQ(at.windowTitle(), ended);
  Press(at, Qt::Key_B);
  EXPECT_EQ(at.windowTitle(),
            QString("Skirmo App - looking back: tick 39 of 40 (P plays on from here, N steps, B steps back)"));

  TMainForm &played = Replay();
  for (int i = 0; i < 40; ++i) played.MainTimerTimer();
  EXPECT_TRUE(played.Paused()) << "stopped at the last tick";
  EXPECT_EQ(played.Session().Latest(), 40u);
  EXPECT_EQ(played.windowTitle(), ended);
}

}  // namespace
