// The main window: its frame, the frame loop, the key table, closing, and
// errors raised by game code inside its handlers.
#include <gtest/gtest.h>

#include <memory>

#include "base/errors.h"
#include "game/start.h"
#include "game_fixture.h"
#include "objects/gameobject.h"
#include "pixels.h"
#include "qt/mainform.h"
#include "widget_support.h"
#include "world/keys.h"
#include "world/map.h"

namespace {

// Each test gets a form playing seed 42, not yet shown but with its timer already running. Tests
// that count frames or drive them by hand stop MainTimer first, or an event loop run could slip in
// extra ticks.
class MainForm : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    form_ = std::make_unique<TMainForm>(GameSetup(42));
    QObject::connect(form_.get(), &TMainForm::GameClosed, [this] { ++closedSignals_; });
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
    form_.reset();
    TGameTest::TearDown();
  }
  // Null once the form has closed, since closing frees the buffer.
  TQtBitmap *QtBuffer() { return form_->Buffer.get(); }
  const TKeyTable &Keys() const { return form_->Keys; }
  // Counts over the whole table, so a test can tell that no key other than the ones it pressed was
  // set.
  int KeysDown() const {
    int n = 0;
    for (int i = 0; i <= 255; ++i) n += Keys()[i];
    return n;
  }
  TGame &FormGame() { return TestAccess(form_->Game()); }

  std::unique_ptr<TMainForm> form_;
  int closedSignals_ = 0;
};

TEST_F(MainForm, FixedFrameWithCaptionClientSizeAndPosition) {
  form_->show();
  ASSERT_TRUE(WaitFor([&] { return form_->isVisible(); }));
  EXPECT_EQ(form_->windowTitle(), QString("Skirmo App"));
  EXPECT_EQ(form_->geometry().size(), QSize(512, 384));
  EXPECT_EQ(form_->frameGeometry().topLeft(), QPoint(64, 64));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form_->minimumSize(), QSize(512, 384));
  EXPECT_EQ(form_->maximumSize(), QSize(512, 384));
  const Qt::WindowFlags flags = form_->windowFlags();
  // The mask strips the button hints, leaving the window type alone to compare.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainForm, CreationStartsTheGameWithItsSeedAndA40msPreciseTimer) {
  ASSERT_NE(QtBuffer(), nullptr);
  EXPECT_EQ(QtBuffer()->Width(), 512);
  EXPECT_EQ(QtBuffer()->Height(), 384);
  EXPECT_EQ(form_->Game().GameObjects.size(), 2u);
  EXPECT_EQ(form_->Game().Ticks, 0u);
  EXPECT_EQ(form_->MainTimer.interval(), 40);
  EXPECT_EQ(form_->MainTimer.timerType(), Qt::PreciseTimer);
  EXPECT_TRUE(form_->MainTimer.isActive());

  // The map is copied because the form is destroyed before the second game starts. The same seed
  // must then give the same map, compared with a border of one cell outside it on every side.
  const TMap fromForm = form_->Game().Map;
  form_.reset();
  StartGame(game, 42);
  for (int r = -1; r <= MapRows; ++r)
    for (int c = -1; c <= MapCols; ++c) ASSERT_EQ(game.Map(r, c), fromForm(r, c)) << r << "," << c;
}

TEST_F(MainForm, TheTimerDrawsFramesAndPaintCopiesBuffer) {
  form_->show();
  // Two pixels are tested because a buffer that was white all over would satisfy the first
  // condition alone.
  ASSERT_TRUE(WaitFor([&] { return PixelAt(QtBuffer()->Image(), 32, 5) == clWhite &&
                                   PixelAt(QtBuffer()->Image(), 5, 5) != clWhite; }))
      << "no frame drawn by the timer";
  // With the timer stopped, the single frame drawn by hand cannot be replaced between the grab and
  // the comparison.
  form_->MainTimer.stop();
  form_->MainTimerTimer();
  const QImage shown = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, QtBuffer()->Image());
}

TEST_F(MainForm, KeyTableFollowsPressAndReleaseButNotAutoRepeatReleases) {
  struct TKey {
    int qt, vk;
  };
  const TKey keys[] = {{Qt::Key_Left, 37}, {Qt::Key_Up, 38},   {Qt::Key_Right, 39}, {Qt::Key_Space, 32},
                       {Qt::Key_A, 65},    {Qt::Key_7, 55},    {Qt::Key_F5, 116},   {Qt::Key_Tab, 9},
                       {Qt::Key_Return, 13}};
  form_->MainTimer.stop();
  for (const TKey &k : keys) {
    SCOPED_TRACE(k.vk);
    Press(*form_, k.qt);
    EXPECT_TRUE(Keys()[k.vk]);
    // X11 auto-repeat: a release and a press, both marked as repeats.
    Release(*form_, k.qt, true);
    // If the repeated release cleared the entry, a key held down would seem to be let go for a
    // moment at each repeat.
    EXPECT_TRUE(Keys()[k.vk]);
    Press(*form_, k.qt, true);
    EXPECT_TRUE(Keys()[k.vk]);
    Release(*form_, k.qt);
    EXPECT_FALSE(Keys()[k.vk]);
  }
  // Held together, both are down; an unknown key changes nothing.
  Press(*form_, Qt::Key_Up);
  Press(*form_, Qt::Key_Space);
  Press(*form_, Qt::Key_VolumeUp);
  EXPECT_TRUE(Keys()[38]);
  EXPECT_TRUE(Keys()[32]);
  // The count covers the whole table: the volume key, which maps to -1, set no entry, and the loop
  // above left none down.
  EXPECT_EQ(KeysDown(), 2);
}

TEST_F(MainForm, EscapeIsStoredThenClosesAndFreesTheGame) {
  form_->show();
  Press(*form_, Qt::Key_Escape);
  EXPECT_TRUE(Keys()[27]);
  EXPECT_TRUE(form_->Closed());
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(closedSignals_, 1);
  EXPECT_EQ(form_->Buffer, nullptr);
  // Closing empties the slots but keeps their number: both players' entries remain, as null
  // pointers.
  EXPECT_EQ(form_->Game().GameObjects.size(), 2u);
  for (TGameObject *slot : form_->Game().GameObjects) EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(form_->MainTimer.isActive());
}

TEST_F(MainForm, AfterCloseNoTickPaintOrKeyTouchesTheGame) {
  form_->show();
  form_->close();
  // A second close must not send GameClosed again.
  form_->close();
  EXPECT_EQ(closedSignals_, 1);
  // Read after closing, so that any tick played later would show as a difference.
  const uint64_t played = form_->Session().Latest();
  // A tick would draw into the freed Buffer and raise an error; a key would
  // change the table.
  form_->MainTimerTimer();
  form_->repaint();
  // This takes the Windows code directly, 37 for the left arrow, and so skips the translation from
  // Qt keys.
  form_->FormKeyDown(37);
  QApplication::processEvents();
  EXPECT_EQ(VisibleMessageBoxes(), 0);
  EXPECT_FALSE(Keys()[37]);
  EXPECT_EQ(form_->Buffer, nullptr);
  EXPECT_EQ(form_->Session().Latest(), played);
}

// Test objects: one that raises an error in its Tick while armed, and one
// that counts what the frame loop does with it.
struct TFailing : TGameObject {
  using TGameObject::TGameObject;
  // Armed from the start, so it fails from its first tick until a test clears the flag.
  bool armed = true;
  void Tick() override {
    if (armed) throw ERangeError("Range check error: test");
  }
  void Draw(TCanvas &) override {}
  std::string GetName() const override { return "failing"; }
};
struct TCounting : TGameObject {
  using TGameObject::TGameObject;
  int ticks = 0, draws = 0;
  void Tick() override { ++ticks; }
  void Draw(TCanvas &) override { ++draws; }
  std::string GetName() const override { return "counting"; }
};

TEST_F(MainForm, AnErrorInATickEndsThatFrameShowsOneDialogAndTheNextTickRuns) {
  form_->MainTimer.stop();
  form_->show();
  // The two players hold slots 0 and 1. The constructor enters the new object in the game, so the
  // order of these two lines decides which ticks first.
  auto *failing = new TFailing(FormGame());    // slot 2
  auto *counting = new TCounting(FormGame());  // slot 3, after the failing one
  // Three frames fail in a row, yet the errors after the first add no dialog while that one is
  // open.
  for (int i = 0; i < 3; ++i) form_->MainTimerTimer();
  EXPECT_EQ(VisibleMessageBoxes(), 1);
  ASSERT_NE(form_->ErrorDialog(), nullptr);
  EXPECT_EQ(form_->ErrorDialog()->text(), QString("Range check error: test"));
  EXPECT_EQ(counting->ticks, 0);  // the rest of each frame was skipped
  EXPECT_EQ(counting->draws, 0);

  failing->armed = false;
  form_->MainTimerTimer();
  // One tick, not four: the frames cut short are not made up for later, and the open dialog does
  // not hold up this one.
  EXPECT_EQ(counting->ticks, 1);
  EXPECT_EQ(counting->draws, 1);
  EXPECT_EQ(VisibleMessageBoxes(), 1);

  // Once it is dismissed, the next error gets a dialog of its own.
  form_->ErrorDialog()->close();
  ASSERT_TRUE(WaitFor([] { return VisibleMessageBoxes() == 0; }));
  failing->armed = true;
  form_->MainTimerTimer();
  form_->MainTimerTimer();
  EXPECT_EQ(VisibleMessageBoxes(), 1);
}

TEST_F(MainForm, ErrorsWhileTheTimerRunsNeverPileUpDialogs) {
  form_->show();
  // Created before the counting object so that its error comes first in each frame; in the other
  // order the count would not stay at 0.
  new TFailing(FormGame());
  auto *counting = new TCounting(FormGame());
  // Several ticks fail while the dialog is open.
  ASSERT_TRUE(WaitFor([&] { return form_->ErrorDialog() != nullptr; }));
  // At 40 ms a tick, 300 ms leaves time for about seven more failures.
  const QDeadlineTimer more(300);
  while (!more.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(VisibleMessageBoxes(), 1);
  EXPECT_EQ(counting->ticks, 0);
}

}  // namespace
