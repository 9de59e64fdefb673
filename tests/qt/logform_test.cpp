// The log window: its look, its place under the main window (and where the
// user puts it), its memo as the game log's memo with its 129 lines, what it
// shows after each frame, scrolling, selecting and copying, and closing it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "log/writelog.h"
#include "pixels.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "qt/windowed.h"
#include "session/session.h"
#include "widget_support.h"

namespace {

// The line that the n-th message of a test (counted from 1) makes.
QString Line(int n) { return QStringLiteral("12:00:00 - m%1").arg(n); }

// As between two frames: the event loop runs until nothing is left to do.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class LogForm : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    main_ = std::make_unique<TMainForm>(GameSetup(3));
    main_->MainTimer.stop();  // the frames play no part here
    window_ = std::make_unique<TLogForm>(main_.get());
    // The game's messages go to the log window's memo and to log.txt, as in
    // the windowed run.
    log_.SetMemo(window_->LogMemo);
  }
  void TearDown() override {
    log_.SetMemo(nullptr);
    window_.reset();
    main_.reset();
    TGameTest::TearDown();
  }
  void WriteLog(const std::string &message) { game.WriteLog(message); }
  void WriteMessages(int from, int to) {
    for (int i = from; i <= to; ++i) WriteLog("m" + std::to_string(i));
  }
  TLogMemoView &Memo() const { return *window_->LogMemo; }

  void ShowLog() {
    window_->show();
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); }));
    Settle();
  }

  // The lines in sight, as the memo says.
  QStringList InSight() const {
    return Memo().Lines().mid(Memo().TopLine(), Memo().LinesInSight());
  }

  // What the window shows of the memo's text (its pixels on the screen), and
  // the same painted anew from the lines.
  QImage Shown() const {
    const QWidget &view = *Memo().viewport();
    const QPoint at = view.mapTo(window_.get(), QPoint(0, 0));
    return window_->screen()
        ->grabWindow(window_->winId(), at.x(), at.y(), view.width(), view.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage PaintedAnew() const {
    return Memo().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // How many pixels of the window's memo differ from a fresh paint.
  int StalePixels() const {
    const QImage shown = Shown(), anew = PaintedAnew();
    if (shown.size() != anew.size()) return -1;
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) stale += shown.pixel(x, y) != anew.pixel(x, y);
    return stale;
  }

  // A left-button event at the middle of the line with this index among the
  // lines held, x pixels into the viewport.
  void Mouse(QEvent::Type type, int line, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(x, TLogMemoView::Margin + (line - Memo().TopLine()) * Memo().LineHeight() +
                            Memo().LineHeight() / 2);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, Memo().viewport()->mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(Memo().viewport(), &event);
  }
  // Where the memo lays a line out: its head, the time and " - ", then the
  // rest at the head's width, each part as wide as its laid-out text rounded
  // up to a whole pixel (a whole line's advance can be a pixel or two less).
  int PartWidth(const QString &part) const {
    QStaticText layout(part);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), Memo().font());
    return static_cast<int>(std::ceil(layout.size().width()));
  }
  static int HeadLength(const QString &text) {
    const qsizetype dash = text.indexOf(QLatin1String(" - "));
    return dash < 0 ? 0 : static_cast<int>(dash) + 3;
  }
  int LineWidth(const QString &text) const {
    const int head = HeadLength(text);
    return (head > 0 ? PartWidth(text.left(head)) : 0) + PartWidth(text.mid(head));
  }
  // The x of the left edge of a column of a line held.
  int ColumnX(int line, int column) const {
    const QString text = Memo().Lines()[line];
    const QFontMetrics metrics = Memo().fontMetrics();
    const int head = HeadLength(text);
    const int x = column <= head ? metrics.horizontalAdvance(text.left(column))
                                 : PartWidth(text.left(head)) + metrics.horizontalAdvance(text.mid(head, column - head));
    return TLogMemoView::Margin + x - Memo().horizontalScrollBar()->value();
  }

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TLogForm> window_;
};

TEST_F(LogForm, ResizableToolWindowWithALimeOnNavyMemo) {
  EXPECT_EQ(window_->windowTitle(), QString("Log"));
  EXPECT_EQ(window_->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_NE(window_->minimumSize(), window_->maximumSize());
  const TLogMemoView &memo = Memo();
  EXPECT_EQ(memo.objectName(), QString("LogMemo"));
  EXPECT_EQ(memo.Lines(), QStringList({"Program Log"}));
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo.font().family(), QString("Arial"));
  EXPECT_EQ(memo.font().pixelSize(), 11);
  EXPECT_TRUE(memo.font().bold());
  EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(0x00, 0x00, 0x80));
  EXPECT_EQ(memo.palette().color(QPalette::Text), QColor(0x00, 0xFF, 0x00));

  // On screen: navy behind green text, and the memo fills the window as it is resized.
  ShowLog();
  const QImage text = Shown();
  EXPECT_EQ(PixelAt(text, text.width() - 2, text.height() - 2), clNavy);
  bool green = false;
  for (int y = 0; y < text.height() && !green; ++y)
    for (int x = 0; x < text.width() && !green; ++x) {
      const QColor c = text.pixelColor(x, y);
      green = c.green() > 200 && c.red() < 60 && c.blue() < 60;
    }
  EXPECT_TRUE(green) << "no lime text drawn";
  window_->resize(600, 300);
  // The memo fills the window but for the status line under it, as wide as it.
  const QWidget *status = window_->findChild<QWidget *>(QStringLiteral("Status"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(memo.geometry(), QRect(0, 0, 600, 300 - status->height()));
  EXPECT_EQ(status->geometry(), QRect(0, 300 - status->height(), 600, status->height()));
  EXPECT_GT(status->height(), 0);
}

TEST_F(LogForm, SitsDirectlyUnderTheMainWindowAsWideAsIt) {
  // As at start-up: the log window is made before the main window is shown,
  // when the main window's frame is not known yet.
  window_->show();
  main_->show();
  auto placed = [&] {
    const QRect mainOuter = main_->frameGeometry(), logOuter = window_->frameGeometry();
    return main_->isVisible() && window_->isVisible() && mainOuter != main_->geometry() &&
           logOuter.topLeft() == mainOuter.bottomLeft() + QPoint(0, 1) && logOuter.width() == mainOuter.width() &&
           logOuter.height() == 151;
  };
  WaitFor(placed);
  const QRect mainOuter = main_->frameGeometry(), logOuter = window_->frameGeometry();
  EXPECT_EQ(mainOuter.topLeft(), QPoint(64, 64));
  EXPECT_EQ(main_->geometry().size(), QSize(512, 384));
  EXPECT_EQ(logOuter.left(), mainOuter.left());
  EXPECT_EQ(logOuter.top(), mainOuter.top() + mainOuter.height());
  EXPECT_EQ(logOuter.width(), mainOuter.width());
  EXPECT_EQ(logOuter.height(), 151);
}

TEST_F(LogForm, StaysWhereTheUserMovesIt) {
  // Moved by the user before the main window is shown: the main window's
  // frame arriving must not take it back under the main window.
  ShowLog();
  const QPoint moved = window_->frameGeometry().topLeft() + QPoint(150, 60);
  window_->move(moved);
  Settle();
  main_->show();
  ASSERT_TRUE(WaitFor([&] { return main_->isVisible() && main_->frameGeometry() != main_->geometry(); }));
  Settle();
  EXPECT_EQ(window_->frameGeometry().topLeft(), moved);
  main_->move(200, 100);
  Settle();
  EXPECT_EQ(window_->frameGeometry().topLeft(), moved);
}

TEST_F(LogForm, WriteLogFillsTheMemoUpTo129LinesAndThenKeepsTheLast129) {
  WriteLog("Бот0 ранен");
  EXPECT_EQ(Memo().Lines(), QStringList({"Program Log", "12:00:00 - Бот0 ранен"}));
  WriteMessages(2, 128);
  EXPECT_EQ(Memo().LineCount(), 129);
  EXPECT_EQ(Memo().Lines().front(), QString("Program Log"));
  WriteLog("m129");  // "Program Log" goes first
  EXPECT_EQ(Memo().Lines().front(), QString("12:00:00 - Бот0 ранен"));
  WriteMessages(130, 1000);
  QStringList last;
  for (int i = 872; i <= 1000; ++i) last << Line(i);
  EXPECT_EQ(Memo().Lines(), last);
}

TEST_F(LogForm, AMemoOfManyMessagesKeepsNoMoreMemoryThanItsLines) {
  // A text document would keep an undo step for every line added and deleted
  // (some 300 bytes a message); the painted parts of lines that the memo
  // keeps take at most half a megabyte.
  ShowLog();
  WriteMessages(1, 2000);
  Settle();
  const size_t before = mallinfo2().uordblks;
  for (int i = 2001; i <= 22000; ++i) {
    WriteLog("m" + std::to_string(i));
    if (i % 4 == 0) QApplication::processEvents();  // a frame
  }
  Settle();
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 1024 * 1024) << "heap in use grew by " << after - before << " bytes";
  EXPECT_EQ(Memo().LineCount(), 129);
}

TEST_F(LogForm, AfterEveryFrameTheWindowShowsTheNewestLinesAsAFreshPaintWould) {
  ShowLog();
  // Frames with 0 to 200 messages: while it fills, once full, more than a
  // window of lines at once, scrolled up by the user and back at the end.
  int n = 0;
  for (const int count : {1, 0, 3, 1, 7, 1, 1, 40, 90, 1, 2, 12, 200, 1, 0, 5}) {
    WriteMessages(n + 1, n + count);
    n += count;
    Settle();
    ASSERT_EQ(StalePixels(), 0) << "after message " << n;
    ASSERT_EQ(InSight().back(), n ? Line(n) : QString("Program Log"));
  }
  QScrollBar &bar = *Memo().verticalScrollBar();
  bar.setValue(bar.maximum() - 20);
  for (const int count : {1, 3, 15, 1}) {
    WriteMessages(n + 1, n + count);
    n += count;
    Settle();
    ASSERT_EQ(StalePixels(), 0) << "scrolled up, after message " << n;
  }
  bar.setValue(bar.maximum());
  WriteMessages(n + 1, n + 2);
  n += 2;
  Settle();
  ASSERT_EQ(StalePixels(), 0) << "back at the end, after message " << n;
  EXPECT_EQ(InSight().back(), Line(n));
}

TEST_F(LogForm, HeldBackTheTextIsNotShownUntilReleased) {
  Memo().HoldText(true);
  ShowLog();
  WriteMessages(1, 20);
  Settle();
  EXPECT_EQ(ColoursOf(Shown()), std::set<TColor>{clNavy});
  EXPECT_EQ(Memo().LineCount(), 21);
  Memo().HoldText(false);
  Settle();
  EXPECT_EQ(InSight().back(), Line(20));
  EXPECT_EQ(StalePixels(), 0);
  EXPECT_GT(ColoursOf(Shown()).size(), 2u);
}

TEST_F(LogForm, ScrolledUpTheViewStaysOnItsLinesAndAtTheEndItFollowsTheNewest) {
  ShowLog();
  WriteMessages(1, 300);
  Settle();
  QScrollBar &bar = *Memo().verticalScrollBar();
  EXPECT_EQ(bar.value(), bar.maximum());
  EXPECT_EQ(bar.maximum(), 129 - Memo().LinesInSight());
  EXPECT_EQ(InSight().back(), Line(300));

  bar.setValue(bar.maximum() - 10);  // the user scrolls up
  const QStringList reading = InSight();
  WriteMessages(301, 305);
  Settle();
  EXPECT_EQ(InSight(), reading);
  EXPECT_EQ(bar.value(), bar.maximum() - 15);
  // Once its lines are gone, it shows the oldest ones.
  WriteMessages(306, 500);
  Settle();
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(InSight().front(), Line(372));

  bar.setValue(bar.maximum());  // back at the end: it follows again
  WriteMessages(501, 502);
  Settle();
  EXPECT_EQ(bar.value(), bar.maximum());
  EXPECT_EQ(InSight().back(), Line(502));
}

TEST_F(LogForm, ALongLineScrollsSidewaysUntilItIsGone) {
  ShowLog();
  QScrollBar &bar = *Memo().horizontalScrollBar();
  const int fits = bar.maximum();  // "Program Log" fits
  EXPECT_EQ(fits, 0);
  const std::string longMessage(300, 'W');
  WriteLog(longMessage);
  Settle();
  const int wide = LineWidth(QString::fromStdString("12:00:00 - " + longMessage));
  EXPECT_EQ(bar.maximum(), wide + 2 * TLogMemoView::Margin - Memo().viewport()->width());
  bar.setValue(bar.maximum());
  Settle();
  EXPECT_EQ(StalePixels(), 0);
  WriteMessages(1, 129);  // the long line goes
  Settle();
  EXPECT_LT(bar.maximum(), wide / 4);
}

TEST_F(LogForm, SelectedLinesAndTextAreCopied) {
  ShowLog();
  WriteMessages(1, 300);
  Settle();
  QClipboard &clipboard = *QGuiApplication::clipboard();
  clipboard.clear();
  const int top = Memo().TopLine();
  // From "m" of one line to past the end of the second line after it.
  Mouse(QEvent::MouseButtonPress, top + 1, ColumnX(top + 1, 11) + 1);
  Mouse(QEvent::MouseMove, top + 2, 5);
  Mouse(QEvent::MouseMove, top + 3, Memo().viewport()->width() - 2);
  Mouse(QEvent::MouseButtonRelease, top + 3, Memo().viewport()->width() - 2);
  const QStringList lines = Memo().Lines();
  const QString expected = lines[top + 1].mid(11) + "\n" + lines[top + 2] + "\n" + lines[top + 3];
  ASSERT_EQ(Memo().SelectedText(), expected);
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_C, false, Qt::ControlModifier);
  EXPECT_EQ(clipboard.text(), expected);

  // Shift+click moves the selection's end; a double click takes a whole line.
  Mouse(QEvent::MouseButtonPress, top + 1, ColumnX(top + 1, 13), Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, top + 1, ColumnX(top + 1, 13), Qt::ShiftModifier);
  EXPECT_EQ(Memo().SelectedText(), lines[top + 1].mid(11, 2));
  Mouse(QEvent::MouseButtonDblClick, top + 2, 30);
  EXPECT_EQ(Memo().SelectedText(), lines[top + 2]);

  // The context menu: Copy only with a selection, and Select All.
  std::unique_ptr<QMenu> menu(Memo().CreateContextMenu());
  const QList<QAction *> actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);  // Copy, a separator, Select All
  EXPECT_TRUE(actions[0]->text().startsWith("&Copy"));
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[2]->text().startsWith("Select All"));
  actions[2]->trigger();
  actions[0]->trigger();
  EXPECT_EQ(clipboard.text(), lines.join('\n'));
  Settle();
  EXPECT_EQ(StalePixels(), 0);

  // Lines that are deleted leave the selection; Ctrl+A takes what is held.
  WriteMessages(301, 400);
  EXPECT_EQ(Memo().SelectedText(), lines.mid(100).join('\n'));
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_A, false, Qt::ControlModifier);
  EXPECT_EQ(Memo().SelectedText(), Memo().Lines().join('\n'));
  WriteMessages(401, 529);
  EXPECT_FALSE(Memo().HasSelection());
  menu.reset(Memo().CreateContextMenu());
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

// When the game goes on from an earlier tick, the lines of the ticks after it
// leave the window: in sight again are the lines up to that tick, with the
// branch's line after them, painted as a fresh paint would; a selection that
// reached the lines that went is let go, and the lines that come next are
// added as any line is. Scrolled up, the view stays on lines it holds.
TEST_F(LogForm, AfterABranchTheWindowDropsTheLinesOfTheTicksAfterIt) {
  ShowLog();
  // One message a tick, two in every tenth.
  const auto play = [&](int from, int to) {
    for (int t = from; t <= to; ++t) {
      log_.BeginTick(static_cast<uint64_t>(t));
      WriteLog("m" + std::to_string(t));
      if (t % 10 == 0) WriteLog("m" + std::to_string(t) + "b");
    }
  };
  // The window's own first line is none of the game's.
  play(1, 3);
  log_.DropAfter(1);
  EXPECT_EQ(Memo().Lines(), QStringList({"Program Log", Line(1)}));
  log_.DropAfter(0);
  EXPECT_EQ(Memo().Lines(), QStringList({"Program Log"}));
  play(1, 200);
  Settle();
  QStringList held = Memo().Lines();
  ASSERT_EQ(held.size(), 129);
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_A, false, Qt::ControlModifier);
  ASSERT_TRUE(Memo().HasSelection());

  log_.DropAfter(150);
  log_.BeginTick(151);
  WriteLog("branch at 150");
  QStringList expected = held.mid(0, held.indexOf(Line(150) + "b") + 1);
  ASSERT_EQ(expected.back(), QString("12:00:00 - m150b"));
  ASSERT_EQ(expected.size(), 129 - 55);
  expected << "12:00:00 - branch at 150";
  EXPECT_EQ(Memo().Lines(), expected);
  EXPECT_FALSE(Memo().HasSelection()) << "the selection reached the lines that went";
  Settle();
  EXPECT_EQ(StalePixels(), 0);
  EXPECT_EQ(InSight().back(), QString("12:00:00 - branch at 150"));
  play(151, 160);
  Settle();
  EXPECT_EQ(StalePixels(), 0);
  EXPECT_EQ(InSight().back(), QString("12:00:00 - m160b"));
  EXPECT_EQ(Memo().LineCount(), 129 - 55 + 1 + 11);

  // Scrolled up to the top: still on the lines held after the drop.
  QScrollBar &bar = *Memo().verticalScrollBar();
  bar.setValue(0);
  held = Memo().Lines();
  log_.DropAfter(155);
  Settle();
  EXPECT_EQ(Memo().Lines(), held.mid(0, held.size() - 6));
  EXPECT_EQ(InSight().front(), held.front());
  EXPECT_EQ(StalePixels(), 0);
  // Back to before every line held: they all go.
  log_.DropAfter(0);
  EXPECT_EQ(Memo().Lines(), QStringList());
  Settle();
  EXPECT_EQ(StalePixels(), 0);
  log_.BeginTick(1);
  WriteLog("again");
  EXPECT_EQ(Memo().Lines(), QStringList({"12:00:00 - again"}));
  // A long line where a dropped line was, before the view has caught up:
  // it is measured anew.
  play(2, 60);
  Settle();
  log_.DropAfter(30);
  const std::string longMessage(300, 'W');
  WriteLog(longMessage);
  Settle();
  EXPECT_EQ(Memo().horizontalScrollBar()->maximum(), LineWidth(QString::fromStdString("12:00:00 - " + longMessage)) +
                                                         2 * TLogMemoView::Margin - Memo().viewport()->width());
  EXPECT_EQ(StalePixels(), 0);
}

// The same through the game: the main window goes back, P plays on, and the
// log window holds the lines of the ticks up to there, the branch's line and
// then the new branch's lines.
TEST_F(LogForm, PAfterGoingBackLeavesTheLinesUpToThereAndSaysFromWhichTick) {
  ShowLog();
  TMainForm form(GameSetup(21, nullptr, &log_));
  form.MainTimer.stop();
  // The messages written by each tick, as log.txt counts them.
  const auto written = [] {
    const std::string bytes = LogBytes();
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  };
  std::vector<int> count{written()};
  for (int i = 0; i < 400; ++i) {
    form.MainTimerTimer();
    count.push_back(written());
  }
  ASSERT_EQ(form.Session().Latest(), 400u);
  const QStringList before = Memo().Lines();
  ASSERT_EQ(before.size(), 129);
  // Back to a tick after which some lines were written, fewer than the
  // window holds.
  uint64_t back = 399;
  while (back > 0 && count[400] - count[back] < 3) --back;
  const int later = count[400] - count[back];
  ASSERT_LT(later, 100);
  form.ShowTick(back);
  EXPECT_EQ(Memo().Lines(), before) << "looking back writes nothing";
  Press(form, Qt::Key_P);
  Release(form, Qt::Key_P);
  EXPECT_FALSE(form.Paused());
  QStringList expected = before.mid(0, before.size() - later);
  expected << QString::fromStdString("12:00:00 - " + BranchLine(back));
  EXPECT_EQ(Memo().Lines(), expected);
  Settle();
  EXPECT_EQ(StalePixels(), 0);
  EXPECT_EQ(InSight().back(), expected.back());
  // The new branch's lines follow it.
  const int marked = written();
  ASSERT_EQ(marked, count[400] + 1) << "log.txt has one line more, the branch's";
  for (int i = 0; i < 30; ++i) form.MainTimerTimer();
  const QStringList now = Memo().Lines();
  const qsizetype marker = now.indexOf(expected.back());
  ASSERT_GE(marker, 0);
  EXPECT_EQ(now.lastIndexOf(expected.back()), marker);
  EXPECT_EQ(now.size() - 1 - marker, written() - marked);
  EXPECT_GT(written(), marked);
  EXPECT_EQ(now.mid(0, marker + 1), expected.mid(expected.size() - marker - 1));
  Settle();
  EXPECT_EQ(StalePixels(), 0);
}

TEST_F(LogForm, WriteLogLeavesTheMemoWhenTheWindowIsGone) {
  // As the windowed run closes: the game's log lets go of the memo, then
  // the window goes.
  log_.SetMemo(nullptr);
  window_.reset();
  WriteLog("after");  // must not reach a deleted memo
  EXPECT_EQ(LogBytes(), "after\r\n");
}

TEST_F(LogForm, ClosingItClosesTheMainWindow) {
  TGameWindows windows(GameSetup(3));
  TMainForm &main = windows.Main();
  TLogForm &window = windows.Log();
  int closed = 0;
  QObject::connect(&main, &TMainForm::GameClosed, [&] { ++closed; });
  main.show();
  window.show();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(main.isVisible());
  EXPECT_TRUE(main.Closed());
  EXPECT_EQ(closed, 1);
}

}  // namespace
