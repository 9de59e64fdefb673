// The game's keys from every window of the game: the log window and the
// Automata window hand the main window every key they do not keep, so the
// arrows and the space bar steer the human player while held, Escape closes
// the game and the watching keys act, whichever window has the focus; the
// keys they keep for reading (copying, scrolling) stay theirs; a key pressed
// in one window is let go by its release in another; and no key stays held
// once the focus has left the game's windows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bot/builtin.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"
#include "qt/automataform.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "qt/timeline_view.h"
#include "qt/vkeys.h"
#include "qt/windowed.h"
#include "widget_support.h"
#include "world/keys.h"

namespace {

class GameKeys : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Open();
  }
  void TearDown() override {
    Close();
    TGameTest::TearDown();
  }
  // The game's windows anew: the main window (its timer stopped: the test
  // plays the ticks), the log window under it, the Automata window.
  void Open(const TSession::TSetup &setup = GameSetup(42)) {
    Close();
    windows_ = std::make_unique<TGameWindows>(setup);
    main_ = &windows_->Main();
    log_ = &windows_->Log();
    main_->MainTimer.stop();
    QObject::connect(main_, &TMainForm::GameClosed, [this] { ++closed_; });
    windows_->ShowAutomata();
    closed_ = 0;
  }
  void Close() {
    windows_.reset();
    main_ = nullptr;
    log_ = nullptr;
  }

  TLogMemoView &Memo() const { return *log_->LogMemo; }
  TAutomataForm &Automata() const { return *windows_->Automata(); }
  TTimelineList &List() const { return *Automata().Timeline()->List(); }
  const TKeyTable &Keys() const { return main_->Keys; }
  int KeysHeld() const {
    int n = 0;
    for (int i = 0; i <= 255; ++i) n += Keys()[i];
    return n;
  }
  const THumanPlayer *Human() const { return dynamic_cast<const THumanPlayer *>(main_->Game().GameObjectAt(0)); }

  // One frame: the keys the game was given and how far the human player turned.
  struct TTick {
    unsigned Keys;
    double Turned;
  };
  TTick PlayFrame() {
    const double before = Human()->Direction;
    main_->MainTimerTimer();
    return {main_->Game().Keys, Human()->Direction - before};
  }

  // The widgets of the game's other windows that key events reach: the one
  // with the focus, or the window when none has it.
  struct TTarget {
    const char *Name;
    std::function<QWidget &()> Widget;
  };
  std::vector<TTarget> Targets() {
    return {{"the log window's memo", [this]() -> QWidget & { return Memo(); }},
            {"the log window", [this]() -> QWidget & { return *log_; }},
            {"the timeline list", [this]() -> QWidget & { return List(); }},
            {"the legend", [this]() -> QWidget & { return *Automata().Legend(); }},
            {"the Automata window", [this]() -> QWidget & { return Automata(); }},
            {"the automata graphs", [this]() -> QWidget & { return *Automata().Graphs(); }}};
  }

  std::unique_ptr<TGameWindows> windows_;
  TMainForm *main_ = nullptr;
  TLogForm *log_ = nullptr;
  int closed_ = 0;
};

TEST_F(GameKeys, ArrowsAndTheSpaceBarSteerFromEveryWindowWhileHeld) {
  struct TSteer {
    int Qt, Vk;
    unsigned Bit;
  };
  const TSteer steers[] = {{Qt::Key_Left, VK_LEFT, KeyLeft},
                           {Qt::Key_Right, VK_RIGHT, KeyRight},
                           {Qt::Key_Up, VK_UP, KeyUp},
                           {Qt::Key_Space, VK_SPACE, KeyFire}};
  for (const TTarget &target : Targets()) {
    SCOPED_TRACE(target.Name);
    Open();
    for (const TSteer &k : steers) {
      SCOPED_TRACE(k.Vk);
      QWidget &w = target.Widget();
      Press(w, k.Qt);
      EXPECT_TRUE(Keys()[k.Vk]) << "in the key table";
      TTick tick = PlayFrame();
      EXPECT_EQ(tick.Keys, k.Bit) << "the next tick plays it";
      if (k.Bit == KeyLeft || k.Bit == KeyRight) {
        EXPECT_NE(tick.Turned, 0) << "the human player turns";
      }
      // X11 auto-repeat: a release and a press, both marked as repeats.
      Release(w, k.Qt, true);
      Press(w, k.Qt, true);
      EXPECT_TRUE(Keys()[k.Vk]);
      EXPECT_EQ(PlayFrame().Keys, k.Bit) << "held while held";
      Release(w, k.Qt);
      EXPECT_EQ(KeysHeld(), 0);
      tick = PlayFrame();
      EXPECT_EQ(tick.Keys, 0u) << "let go when released";
      EXPECT_EQ(tick.Turned, 0);
    }
  }
}

TEST_F(GameKeys, EscapeFromEveryWindowClosesTheGame) {
  for (const TTarget &target : Targets()) {
    SCOPED_TRACE(target.Name);
    Open();
    main_->show();
    Press(target.Widget(), Qt::Key_Escape);
    EXPECT_TRUE(main_->Closed());
    EXPECT_FALSE(main_->isVisible());
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(Automata().isVisible());
  }
}

TEST_F(GameKeys, PFromTheLogWindowPausesAndTheWatchingKeysActAsInTheMainWindow) {
  Press(Memo(), Qt::Key_P);
  Release(Memo(), Qt::Key_P);
  EXPECT_TRUE(main_->Paused());
  EXPECT_FALSE(main_->MainTimer.isActive());
  EXPECT_FALSE(Keys()['P']) << "as from the Automata window: the watching keys act and are not held";
  EXPECT_EQ(main_->windowTitle(), QString("Skirmo App - paused at tick 0 (P resumes, N steps, B steps back)"));
  // N steps a tick, and held it steps on; B steps back.
  Press(Memo(), Qt::Key_N);
  Press(Memo(), Qt::Key_N, true);
  Release(Memo(), Qt::Key_N);
  EXPECT_EQ(main_->Session().Shown(), 2u);
  Press(Memo(), Qt::Key_B);
  EXPECT_EQ(main_->Session().Shown(), 1u);
  // F2 hides and shows the Automata window, F3 the sensors.
  ASSERT_TRUE(Automata().isVisible());
  Press(Memo(), Qt::Key_F2);
  EXPECT_FALSE(Automata().isVisible());
  Press(Memo(), Qt::Key_F2);
  EXPECT_TRUE(Automata().isVisible());
  Press(Memo(), Qt::Key_F3);
  EXPECT_TRUE(main_->SensorsShown());
  // A held P does not toggle again; P resumes.
  Press(Memo(), Qt::Key_P, true);
  EXPECT_TRUE(main_->Paused());
  Press(Memo(), Qt::Key_P);
  EXPECT_FALSE(main_->Paused());
  EXPECT_TRUE(main_->MainTimer.isActive());
  EXPECT_EQ(main_->windowTitle(), QString("Skirmo App"));
}

TEST_F(GameKeys, F4FromAnyWindowShowsTheOtherBot) {
  // Bot against bot.
  TSession::TSetup setup = GameSetup(42);
  setup.Lineup.Slot0 = BuiltinBotShared();
  Open(setup);
  const int first = Automata().BotSlot();
  for (QWidget *w : {static_cast<QWidget *>(main_), static_cast<QWidget *>(&Memo()),
                     static_cast<QWidget *>(&List()), static_cast<QWidget *>(&Automata())}) {
    SCOPED_TRACE(w->metaObject()->className());
    const int shown = Automata().BotSlot();
    Press(*w, Qt::Key_F4);
    EXPECT_NE(Automata().BotSlot(), shown);
    Press(*w, Qt::Key_F4, true);  // held: no more
    Release(*w, Qt::Key_F4);
    EXPECT_NE(Automata().BotSlot(), shown);
  }
  EXPECT_EQ(Automata().BotSlot(), first) << "four presses, two bots";
}

TEST_F(GameKeys, CtrlCInTheLogWindowStillCopiesAndReachesNoGameKey) {
  for (int i = 1; i <= 300; ++i) Memo().AddLine("12:00:00 - m" + std::to_string(i));
  log_->show();
  ASSERT_TRUE(WaitFor([&] { return Memo().verticalScrollBar()->maximum() > 0; }));
  QClipboard &clipboard = *QGuiApplication::clipboard();
  clipboard.clear();
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_Control, false, Qt::ControlModifier);
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_A, false, Qt::ControlModifier);
  SendKey(Memo(), QEvent::KeyRelease, Qt::Key_A, false, Qt::ControlModifier);
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_C, false, Qt::ControlModifier);
  EXPECT_EQ(clipboard.text(), Memo().Lines().join('\n'));
  EXPECT_FALSE(Keys()['C']);
  EXPECT_FALSE(Keys()['A']);
  SendKey(Memo(), QEvent::KeyRelease, Qt::Key_C, false, Qt::ControlModifier);
  SendKey(Memo(), QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_EQ(KeysHeld(), 0);
  EXPECT_EQ(PlayFrame().Keys, 0u);
  EXPECT_FALSE(main_->Paused());
  EXPECT_FALSE(main_->Closed());

  // The memo scrolls with PageUp and Ctrl+End, not with the arrows: they steer.
  QScrollBar &bar = *Memo().verticalScrollBar();
  const int end = bar.value();
  ASSERT_EQ(end, bar.maximum());
  Press(Memo(), Qt::Key_PageUp);
  EXPECT_LT(bar.value(), end);
  EXPECT_FALSE(Keys()[33 /* PageUp */]);
  const int up = bar.value();
  Press(Memo(), Qt::Key_Down);
  Press(Memo(), Qt::Key_Up);
  EXPECT_EQ(bar.value(), up);
  EXPECT_TRUE(Keys()[VK_DOWN]);
  EXPECT_TRUE(Keys()[VK_UP]);
  Release(Memo(), Qt::Key_Down);
  Release(Memo(), Qt::Key_Up);
  SendKey(Memo(), QEvent::KeyPress, Qt::Key_End, false, Qt::ControlModifier);
  EXPECT_EQ(bar.value(), bar.maximum());
  EXPECT_EQ(KeysHeld(), 0);

  // The legend keeps Ctrl+A and Ctrl+C too.
  QTextBrowser &legend = *Automata().Legend();
  clipboard.clear();
  SendKey(legend, QEvent::KeyPress, Qt::Key_A, false, Qt::ControlModifier);
  SendKey(legend, QEvent::KeyPress, Qt::Key_C, false, Qt::ControlModifier);
  EXPECT_TRUE(clipboard.text().contains("The bot's inputs")) << clipboard.text().left(200).toStdString();
  EXPECT_FALSE(Keys()['A']);
  EXPECT_FALSE(Keys()['C']);
}

TEST_F(GameKeys, TheTimelineListScrollsWithItsPageKeysAndTheArrowsSteer) {
  // A busy game fills the list: the human player spins and fires.
  main_->Keys[VK_LEFT] = main_->Keys[VK_SPACE] = true;
  Automata().resize(Automata().minimumSize());
  for (int i = 0; i < 600; ++i) main_->MainTimerTimer();
  main_->ReleaseKeys();
  QApplication::processEvents();
  QScrollBar &bar = *List().verticalScrollBar();
  ASSERT_GT(bar.maximum(), 2 * bar.pageStep()) << Automata().Timeline()->Rows().Count() << " rows";
  EXPECT_EQ(bar.value(), bar.maximum()) << "following the newest row";

  Press(List(), Qt::Key_Home);
  EXPECT_EQ(bar.value(), 0);
  Press(List(), Qt::Key_PageDown);
  EXPECT_EQ(bar.value(), bar.pageStep());
  Press(List(), Qt::Key_Down);
  EXPECT_EQ(bar.value(), bar.pageStep()) << "the arrows steer, they do not scroll";
  EXPECT_TRUE(Keys()[VK_DOWN]);
  Release(List(), Qt::Key_Down);
  Press(List(), Qt::Key_End);
  EXPECT_EQ(bar.value(), bar.maximum());
  Press(List(), Qt::Key_PageUp);
  EXPECT_EQ(bar.value(), bar.maximum() - bar.pageStep());
  for (int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) Release(List(), key);
  EXPECT_EQ(KeysHeld(), 0) << "the list's own keys reach no table";
}

TEST_F(GameKeys, AKeyPressedInOneWindowIsLetGoByItsReleaseInAnother) {
  QWidget *main = main_, *memo = &Memo(), *list = &List(), *automata = &Automata();
  const std::pair<QWidget *, QWidget *> moves[] = {{main, memo}, {memo, main}, {list, memo},
                                                   {memo, list}, {automata, main}, {main, automata}};
  for (const auto &[pressed, released] : moves) {
    SCOPED_TRACE(std::string(pressed->metaObject()->className()) + " to " + released->metaObject()->className());
    Press(*pressed, Qt::Key_Left);
    EXPECT_EQ(PlayFrame().Keys, KeyLeft);
    Release(*released, Qt::Key_Left, true);  // the auto-repeat goes on in the other window
    Press(*released, Qt::Key_Left, true);
    EXPECT_EQ(PlayFrame().Keys, KeyLeft);
    Release(*released, Qt::Key_Left);
    EXPECT_EQ(KeysHeld(), 0);
    EXPECT_EQ(PlayFrame().Keys, 0u);
  }
}

TEST_F(GameKeys, AKeyHeldWhenTheFocusLeavesTheGamesWindowsIsLetGo) {
  main_->show();
  log_->show();
  auto focusTo = [](QWidget &w) {
    w.activateWindow();
    return WaitFor([&w] { return QGuiApplication::focusWindow() == w.windowHandle(); });
  };
  ASSERT_TRUE(focusTo(*main_));
  Press(*main_, Qt::Key_Up);
  Press(*main_, Qt::Key_Left);
  // To the game's other windows: the keys stay held, their releases come there.
  ASSERT_TRUE(focusTo(*log_));
  ASSERT_TRUE(focusTo(Automata()));
  ASSERT_TRUE(focusTo(*main_));
  EXPECT_EQ(PlayFrame().Keys, KeyUp | KeyLeft);

  // To a window that keeps its keys (another program's, or none): let go.
  QWidget other;
  other.resize(100, 100);
  other.show();
  ASSERT_TRUE(focusTo(other));
  EXPECT_EQ(KeysHeld(), 0);
  EXPECT_EQ(PlayFrame().Keys, 0u);

  // Pressed again in the game, held again.
  ASSERT_TRUE(focusTo(*log_));
  Press(Memo(), Qt::Key_Up);
  EXPECT_EQ(PlayFrame().Keys, KeyUp);
}

}  // namespace
