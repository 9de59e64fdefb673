// The start of the game in its windows: the first frame is played as soon as
// the main window can show it, the log window (its window, its text) waits for
// a first frame (or the main window's first showing) and then leaves the focus
// in the main window, and so does what is shown with it (the Automata window
// of --automata); --stats counts the start-up up to the first frame shown.
#include <gtest/gtest.h>

#include <QWindow>
#include <memory>

#include "game_fixture.h"
#include "pixels.h"
#include "qt/first_frame.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "session/frame_stats.h"
#include "widget_support.h"

namespace {

class FirstFrame : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    main_ = std::make_unique<TMainForm>(GameSetup(3));
    main_->MainTimer.setInterval(3600 * 1000);  // only the first frame plays
    main_->Stats = &stats_;
    log_ = std::make_unique<TLogForm>(main_.get());
    log_->LogMemo->HoldText(true);
    main_->show();
    first_ = std::make_unique<TFirstFrame>(*main_, *log_, &stats_);
  }
  void TearDown() override {
    first_.reset();
    log_.reset();
    main_.reset();
    TGameTest::TearDown();
  }

  // Whether the log window is on the screen and shows text: more colours
  // than its background.
  bool LogShowsText() const {
    if (!log_->isVisible()) return false;
    return ColoursOf(log_->LogMemo->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32)).size() > 1;
  }

  // The ticks played.
  uint64_t Ticks() const { return main_->Session().Latest(); }

  TFrameStats stats_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TLogForm> log_;
  std::unique_ptr<TFirstFrame> first_;
};

TEST_F(FirstFrame, IsPlayedWhenTheMainWindowCanShowItAndCountedOnlyWhenShown) {
  // A frame before the window is on the screen is played, not shown; the
  // log window and its text come after a first frame, not during it.
  ASSERT_FALSE(main_->windowHandle()->isExposed());
  EXPECT_FALSE(log_->isVisible());
  main_->MainTimerTimer();
  EXPECT_EQ(Ticks(), 1u);
  EXPECT_FALSE(stats_.FirstFrameShown());
  EXPECT_FALSE(log_->isVisible());
  QApplication::processEvents();
  EXPECT_TRUE(LogShowsText());

  // Exposed: the next frame comes at once, not an interval later.
  ASSERT_TRUE(WaitFor([&] { return Ticks() == 2; }));
  EXPECT_TRUE(stats_.FirstFrameShown());
  EXPECT_TRUE(main_->MainTimer.isActive());

  // Only the first exposure plays a frame.
  main_->hide();
  ASSERT_TRUE(WaitFor([&] { return !main_->windowHandle()->isExposed(); }));
  main_->show();
  ASSERT_TRUE(WaitFor([&] { return main_->windowHandle()->isExposed(); }));
  QApplication::processEvents();
  EXPECT_EQ(Ticks(), 2u);
}

TEST_F(FirstFrame, PausedNoFrameIsPlayedButTheLogShowsItsText) {
  main_->TogglePause();
  ASSERT_TRUE(WaitFor([&] { return main_->windowHandle()->isExposed(); }));
  QApplication::processEvents();
  EXPECT_EQ(Ticks(), 0u);
  EXPECT_FALSE(main_->MainTimer.isActive());
  EXPECT_TRUE(WaitFor([&] { return LogShowsText(); }));
}

TEST_F(FirstFrame, TheLogWindowComingLaterLeavesTheKeyboardToTheMainWindow) {
  // The main window has the keyboard before the log window comes.
  first_.reset();
  main_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == main_->windowHandle(); }));
  ASSERT_FALSE(log_->isVisible());
  first_ = std::make_unique<TFirstFrame>(*main_, *log_, &stats_);
  main_->MainTimerTimer();
  ASSERT_TRUE(WaitFor([&] { return log_->isVisible(); }));
  QApplication::processEvents();
  EXPECT_EQ(QGuiApplication::focusWindow(), main_->windowHandle());
}

TEST_F(FirstFrame, WhatIsShownThenComesAfterTheFirstFrameAndTheLogWindow) {
  // As the Automata window asked for from the start (--automata).
  int shown = 0;
  uint64_t ticksThen = 0;
  bool logThen = false;
  first_->ShowThen([&] {
    ++shown;
    ticksThen = Ticks();
    logThen = log_->isVisible();
  });
  EXPECT_EQ(shown, 0);
  main_->MainTimerTimer();
  EXPECT_EQ(shown, 0) << "not inside the frame";
  ASSERT_TRUE(WaitFor([&] { return shown > 0; }));
  EXPECT_EQ(ticksThen, 1u);
  EXPECT_TRUE(logThen);
  ASSERT_TRUE(WaitFor([&] { return Ticks() >= 2; }));
  QApplication::processEvents();
  EXPECT_EQ(shown, 1) << "once";
}

TEST_F(FirstFrame, NoLogWindowForAGameClosedMeanwhile) {
  main_->MainTimerTimer();  // the log window is to come after this frame
  main_->close();
  ASSERT_TRUE(main_->Closed());
  QApplication::processEvents();
  EXPECT_FALSE(log_->isVisible());
}

}  // namespace
