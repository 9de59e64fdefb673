// Going back in the windows: B and N while paused, a timeline entry chosen,
// P playing on from the tick shown, --at; the band that says the game is
// paused or the replay has ended; what is shown is exactly the tick.
#include <gtest/gtest.h>

#include <memory>

#include "aggressive_script.h"
#include "game/game.h"
#include "game_fixture.h"
#include "pixels.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/timeline_view.h"
#include "replay/key_source.h"
#include "watch/automata_model.h"
#include "widget_support.h"
#include "world/buffer.h"

namespace {

class GoingBack : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Buffer.reset();
    script_ = AggressiveScript(21, 900);
  }
  void TearDown() override {
    forms_.clear();
    TGameTest::TearDown();
  }

  // A replay of the script in a main window of its own, its timer stopped.
  TMainForm &Replay() {
    forms_.clear();
    keys_ = std::make_unique<TScriptKeys>(script_);
    ResetGame();
    SetLogMemo(&memo_);
    SetLogClock([] { return std::string("12:00:00"); });
    forms_.push_back(std::make_unique<TMainForm>(script_.Seed, keys_.get()));
    TMainForm &form = *forms_.back();
    form.MainTimer.stop();
    return form;
  }
  static QImage Frame() { return dynamic_cast<TQtBitmap *>(Buffer.get())->Image().copy(); }
  static QImage Grab(QWidget &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Everything the tick shows: the arena, the automata, the timeline's mark.
  struct TShown {
    QImage Arena;
    TAutomataPicture Automata;
    int Mark;
    bool operator==(const TShown &) const = default;
  };
  static TShown ShownOf(TMainForm &form) {
    form.ShowAutomata();
    return {Frame(), form.AutomataForm()->Picture(), form.AutomataForm()->Timeline()->Rows().MarkedRow()};
  }

  TScript script_;
  std::unique_ptr<TScriptKeys> keys_;
  std::vector<std::unique_ptr<TMainForm>> forms_;
};

TEST_F(GoingBack, BAndNMoveAlongTheHistoryShowingEachTickAsPlayedAndWritingNothing) {
  TMainForm &form = Replay();
  form.ShowAutomata();
  std::vector<TShown> played;
  Press(form, Qt::Key_P);
  for (int i = 0; i < 400; ++i) {
    Press(form, Qt::Key_N);  // paused at the latest tick: N plays a new one
    played.push_back(ShownOf(form));
  }
  ASSERT_EQ(form.Playback().Latest(), 400u);
  const std::string log = LogBytes();
  const size_t memoLines = memo_.Lines().size();
  const size_t entries = form.Playback().Timeline().Size();

  for (int i = 0; i < 30; ++i) Press(form, Qt::Key_B, i > 0);  // held down: it steps on
  EXPECT_EQ(form.Playback().Shown(), 370u);
  EXPECT_TRUE(ShownOf(form) == played[369]) << "tick 370 as it was played";
  Press(form, Qt::Key_N);
  EXPECT_EQ(form.Playback().Shown(), 371u);
  EXPECT_TRUE(ShownOf(form) == played[370]);
  EXPECT_EQ(form.Playback().Latest(), 400u) << "N along the history plays nothing new";
  EXPECT_EQ(LogBytes(), log);
  EXPECT_EQ(memo_.Lines().size(), memoLines);
  EXPECT_EQ(form.Playback().Timeline().Size(), entries);

  // An entry of the timeline: the game right after its tick.
  TTimelinePanel &timeline = *form.AutomataForm()->Timeline();
  const int row = 5;
  const uint64_t tick = timeline.Rows().TickOfRow(row);
  emit timeline.TickChosen(tick);
  EXPECT_EQ(form.Playback().Shown(), tick);
  EXPECT_TRUE(ShownOf(form) == played[tick - 1]);
  EXPECT_GE(timeline.Rows().MarkedRow(), row);
  EXPECT_EQ(timeline.Rows().TickOfRow(timeline.Rows().MarkedRow()), tick);

  // P plays on from there: the later ticks are gone.
  Press(form, Qt::Key_P);
  EXPECT_FALSE(form.Paused());
  EXPECT_EQ(form.Playback().Latest(), tick);
  form.MainTimerTimer();
  EXPECT_EQ(form.Playback().Latest(), tick + 1);
  EXPECT_TRUE(ShownOf(form) == played[tick]) << "a replay plays on with its own keys";
  for (int i = 0; i < 300 && LogBytes().size() == log.size(); ++i) form.MainTimerTimer();
  EXPECT_GT(LogBytes().size(), log.size()) << "ticks played anew are logged";
}

TEST_F(GoingBack, BDoesNothingWhileRunningNorBeforeTheFirstTick) {
  TMainForm &form = Replay();
  form.MainTimerTimer();
  form.MainTimerTimer();
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Playback().Shown(), 2u);
  Press(form, Qt::Key_P);
  Press(form, Qt::Key_B);
  Press(form, Qt::Key_B);
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Playback().Shown(), 0u);
}

TEST_F(GoingBack, AtTAndAtTPlusOneThenBShowTheSamePicture) {
  TMainForm &first = Replay();
  first.OpenAt(300);
  EXPECT_TRUE(first.Paused());
  EXPECT_EQ(first.Playback().Shown(), 300u);
  EXPECT_TRUE(LogBytes().empty()) << "the ticks up to T write nothing";
  const TShown at = ShownOf(first);

  TMainForm &second = Replay();
  second.OpenAt(301);
  Press(second, Qt::Key_B);
  EXPECT_TRUE(ShownOf(second) == at);
  EXPECT_NE(second.StatusText().indexOf("tick 300 of 301"), -1) << second.StatusText().toStdString();
}

TEST_F(GoingBack, WhileRunningTheWindowShowsExactlyBufferAndWhilePausedABandSaysSo) {
  TMainForm &form = Replay();
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
  form.MainTimerTimer();
  EXPECT_EQ(Grab(form), Frame());

  Press(form, Qt::Key_P);
  const QImage paused = Grab(form), frame = Frame();
  EXPECT_NE(paused, frame);
  EXPECT_EQ(paused.copy(0, 40, 512, 344), frame.copy(0, 40, 512, 344)) << "the band lies over the top only";
  EXPECT_GT(ColoursOf(paused.copy(0, 0, 512, 40)).count(clWhite), 0u) << "words in white";
  EXPECT_NE(form.StatusText().indexOf("paused"), -1);

  Press(form, Qt::Key_B);
  EXPECT_NE(form.StatusText().indexOf("looking back"), -1);
  Press(form, Qt::Key_P);
  EXPECT_EQ(Grab(form), Frame());
}

TEST_F(GoingBack, TheEndOfAReplayIsShownAndItCanBeSteppedBackFrom) {
  script_ = AggressiveScript(22, 40);
  TMainForm &form = Replay();
  for (int i = 0; i < 41; ++i) form.MainTimerTimer();
  EXPECT_TRUE(form.ReplayEnded());
  EXPECT_TRUE(form.Paused());
  EXPECT_NE(form.StatusText().indexOf("the replay has ended"), -1);
  const QImage ended = form.ShownImage();
  Press(form, Qt::Key_P);
  EXPECT_FALSE(form.MainTimer.isActive()) << "nothing left to play";
  Press(form, Qt::Key_B);
  EXPECT_EQ(form.Playback().Shown(), 39u);
  EXPECT_FALSE(form.ReplayEnded());
  EXPECT_NE(form.ShownImage().copy(0, 0, 512, 40), ended.copy(0, 0, 512, 40)) << "the band says so no more";
  Press(form, Qt::Key_N);
  EXPECT_TRUE(form.ReplayEnded());
}

}  // namespace
