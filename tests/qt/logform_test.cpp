// The log window: its look, its place under the main window, its memo as
// WriteLog's memo, and closing it.
#include <gtest/gtest.h>

#include <memory>

#include "qt/mainform.h"
#include "game_fixture.h"
#include "qt/logform.h"
#include "log/writelog.h"
#include "pixels.h"
#include "widget_support.h"

namespace {

class LogForm : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    main_ = std::make_unique<TMainForm>(3);
    main_->MainTimer.stop();  // the frames play no part here
    log_ = std::make_unique<TLogForm>(main_.get());
  }
  void TearDown() override {
    log_.reset();
    main_.reset();
    TGameTest::TearDown();
  }
  QStringList MemoLines() const { return log_->LogMemo->toPlainText().split('\n'); }

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TLogForm> log_;
};

TEST_F(LogForm, ResizableToolWindowWithALimeOnNavyReadOnlyMemo) {
  EXPECT_EQ(log_->windowTitle(), QString("Log"));
  EXPECT_EQ(log_->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_NE(log_->minimumSize(), log_->maximumSize());
  const QPlainTextEdit &memo = *log_->LogMemo;
  EXPECT_EQ(memo.toPlainText(), QString("Program Log"));
  EXPECT_TRUE(memo.isReadOnly());
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo.font().family(), QString("Arial"));
  EXPECT_EQ(memo.font().pixelSize(), 11);
  EXPECT_TRUE(memo.font().bold());
  EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(0x00, 0x00, 0x80));
  EXPECT_EQ(memo.palette().color(QPalette::Text), QColor(0x00, 0xFF, 0x00));

  // On screen: navy behind green text, and the memo fills the window as it is resized.
  log_->show();
  ASSERT_TRUE(WaitFor([&] { return log_->isVisible(); }));
  const QImage text = memo.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(text, text.width() - 2, text.height() - 2), clNavy);
  bool green = false;
  for (int y = 0; y < text.height() && !green; ++y)
    for (int x = 0; x < text.width() && !green; ++x) {
      const QColor c = text.pixelColor(x, y);
      green = c.green() > 200 && c.red() < 60 && c.blue() < 60;
    }
  EXPECT_TRUE(green) << "no lime text drawn";
  log_->resize(600, 300);
  EXPECT_EQ(memo.geometry(), log_->rect());
}

TEST_F(LogForm, SitsDirectlyUnderTheMainWindowAsWideAsIt) {
  // As at start-up: the log window is made before the main window is shown,
  // when the main window's frame is not known yet.
  log_->show();
  main_->show();
  auto placed = [&] {
    const QRect mainOuter = main_->frameGeometry(), logOuter = log_->frameGeometry();
    return main_->isVisible() && log_->isVisible() && mainOuter != main_->geometry() &&
           logOuter.topLeft() == mainOuter.bottomLeft() + QPoint(0, 1) && logOuter.width() == mainOuter.width() &&
           logOuter.height() == 151;
  };
  WaitFor(placed);
  const QRect mainOuter = main_->frameGeometry(), logOuter = log_->frameGeometry();
  EXPECT_EQ(mainOuter.topLeft(), QPoint(64, 64));
  EXPECT_EQ(main_->geometry().size(), QSize(512, 384));
  EXPECT_EQ(logOuter.left(), mainOuter.left());
  EXPECT_EQ(logOuter.top(), mainOuter.top() + mainOuter.height());
  EXPECT_EQ(logOuter.width(), mainOuter.width());
  EXPECT_EQ(logOuter.height(), 151);
}

TEST_F(LogForm, WriteLogFillsTheMemoUpTo129Lines) {
  WriteLog("Бот0 ранен");
  EXPECT_EQ(MemoLines(), QStringList({"Program Log", "12:00:00 - Бот0 ранен"}));
  for (int i = 2; i <= 128; ++i) WriteLog(std::string("m").append(std::to_string(i)));
  EXPECT_EQ(log_->Memo().LineCount(), 129);
  EXPECT_EQ(MemoLines().front(), QString("Program Log"));
  WriteLog("m129");
  WriteLog("m130");
  const QStringList lines = MemoLines();
  ASSERT_EQ(lines.size(), 129);
  EXPECT_EQ(lines.front(), QString("12:00:00 - m2"));
  EXPECT_EQ(lines.back(), QString("12:00:00 - m130"));
}

TEST_F(LogForm, WriteLogLeavesTheMemoWhenTheWindowIsGone) {
  log_.reset();
  WriteLog("after");  // must not reach a deleted memo
  EXPECT_EQ(LogBytes(), "after\r\n");
}

TEST_F(LogForm, ClosingItClosesTheMainWindow) {
  int closed = 0;
  QObject::connect(main_.get(), &TMainForm::GameClosed, [&] { ++closed; });
  main_->show();
  log_->show();
  log_->close();
  EXPECT_FALSE(log_->isVisible());
  EXPECT_FALSE(main_->isVisible());
  EXPECT_TRUE(main_->Closed());
  EXPECT_EQ(closed, 1);
}

}  // namespace
