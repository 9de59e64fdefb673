// Watching the bot from the main window: F2 and the Automata window, P and N
// (pause and step), F3 and the sensor overlay. The keys are stored in the key
// table like any other.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <memory>

#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game_fixture.h"
#include "objects/gameobject.h"
#include "objects/humanplayer.h"
#include "pixels.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/vkeys.h"
#include "qt/windowed.h"
#include "replay/script.h"
#include "watch/sensor_overlay.h"
#include "widget_support.h"
#include "world/keys.h"
#include "world/map.h"

namespace {

struct TCounting : TGameObject {
  using TGameObject::TGameObject;
  int ticks = 0;
  void Tick() override { ++ticks; }
  void Draw(TCanvas &) override {}
  std::string GetName() const override { return "counting"; }
};

class Watching : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Open(GameSetup(42));
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(human, nullptr);
  }
  void TearDown() override {
    windows_.reset();
    TGameTest::TearDown();
  }
  // The game's windows of its own for the game, with its players.
  void Open(const TSession::TSetup &setup) {
    windows_.reset();
    windows_ = std::make_unique<TGameWindows>(setup);
    form_ = &windows_->Main();
    bot = dynamic_cast<TCPUPlayer *>(form_->Game().GameObjects.at(1));
    human = dynamic_cast<THumanPlayer *>(form_->Game().GameObjects.at(0));
  }
  TGame &FormGame() { return TestAccess(form_->Game()); }
  const TKeyTable &Keys() const { return form_->Keys; }
  QImage Frame() { return form_->Buffer->Image().copy(); }
  // The game's own frame drawn into Buffer as DrawScene would: the arena,
  // then every object.
  void DrawOwnFrame() {
    TCanvas &canvas = form_->Buffer->Canvas();
    DrawArena(form_->Game().Map, canvas, ClientWidth, ClientHeight);
    form_->Game().ForEachObject([&canvas](TGameObject *o) { o->Draw(canvas); });
  }
  // What the main window shows.
  QImage Shown() { return form_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static void RunEvents(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  std::unique_ptr<TGameWindows> windows_;
  TMainForm *form_ = nullptr;
  TCPUPlayer *bot = nullptr;
  THumanPlayer *human = nullptr;
};

TEST_F(Watching, PStopsTheFrameTimerNStepsOneFrameAndPResumes) {
  form_->show();
  auto *counting = new TCounting(FormGame());
  ASSERT_TRUE(WaitFor([&] { return counting->ticks >= 2; }));

  Press(*form_, Qt::Key_P);
  EXPECT_TRUE(Keys()['P']) << "stored like any key";
  Release(*form_, Qt::Key_P);
  EXPECT_TRUE(form_->Paused());
  EXPECT_FALSE(form_->MainTimer.isActive());
  const int paused = counting->ticks;
  RunEvents(200);
  EXPECT_EQ(counting->ticks, paused);

  Press(*form_, Qt::Key_N);
  EXPECT_EQ(counting->ticks, paused + 1);
  EXPECT_TRUE(Keys()['N']);
  Press(*form_, Qt::Key_N, true);  // held: the auto-repeat steps on
  EXPECT_EQ(counting->ticks, paused + 2);
  Release(*form_, Qt::Key_N);
  Press(*form_, Qt::Key_P, true);  // a held P does not toggle again
  EXPECT_TRUE(form_->Paused());
  RunEvents(100);
  EXPECT_EQ(counting->ticks, paused + 2);

  Release(*form_, Qt::Key_P);
  Press(*form_, Qt::Key_P);
  EXPECT_FALSE(form_->Paused());
  EXPECT_TRUE(form_->MainTimer.isActive());
  ASSERT_TRUE(WaitFor([&] { return counting->ticks > paused + 3; }));
  // N while running adds no frame of its own.
  const int before = counting->ticks;
  Press(*form_, Qt::Key_N);
  EXPECT_EQ(counting->ticks, before);
}

TEST_F(Watching, PauseAndStepAlsoWhileAReplayDrivesTheKeys) {
  TScript replay;  // three ticks
  replay.Seed = 42;
  replay.Runs = {{3, 0}};
  Open(GameSetup(replay.Seed, &replay));
  auto *counting = new TCounting(FormGame());
  form_->MainTimer.stop();
  Press(*form_, Qt::Key_P);
  EXPECT_TRUE(form_->Paused());
  // Keys held meanwhile do not drive the game: the script's keys do.
  Press(*form_, Qt::Key_Up);
  Press(*form_, Qt::Key_Space);
  const double x = human->X, y = human->Y;
  for (int i = 0; i < 5; ++i) {
    Press(*form_, Qt::Key_N);
    EXPECT_EQ(form_->Game().Keys, 0u) << "the keyboard does not drive the game";
  }
  EXPECT_EQ(counting->ticks, 3) << "the replay ended after three";
  EXPECT_EQ(form_->Session().Recording().Runs, replay.Runs);
  EXPECT_EQ(human->X, x);
  EXPECT_EQ(human->Y, y);
  EXPECT_TRUE(form_->ReplayEnded());
  Press(*form_, Qt::Key_P);
  EXPECT_FALSE(form_->MainTimer.isActive()) << "an ended replay is not resumed";
}

TEST_F(Watching, F2ShowsAndHidesTheAutomataWindowWhichFollowsTheBotFrameByFrame) {
  form_->MainTimer.stop();
  EXPECT_EQ(windows_->Automata(), nullptr);
  Press(*form_, Qt::Key_F2);
  EXPECT_TRUE(Keys()[VK_F2]);
  TAutomataForm *view = windows_->Automata();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), QString("Automata"));
  Release(*form_, Qt::Key_F2);
  EXPECT_EQ(view->BotSlot(), 1);
  EXPECT_EQ(view->Picture().Automata[0].State, 0);
  EXPECT_FALSE(view->Picture().Automata[0].Last.Taken);

  // The human in the bot's view cone: the next frame's bot tick raises e3.
  bot->X = 200;
  bot->Y = 100;
  bot->Direction = 0;
  human->X = 300;
  human->Y = 100;
  form_->MainTimerTimer();
  const TAutomataPicture &p = view->Picture();
  const TAutomatonLive &monster = p.Automata[0], &attack = p.Automata[1];
  EXPECT_EQ(p.Tick, 1u);
  EXPECT_EQ(monster.State, 2);
  EXPECT_EQ(attack.State, 2);
  EXPECT_TRUE(monster.Last.Taken);
  EXPECT_EQ(monster.Last.From, 0);
  EXPECT_EQ(monster.Last.To, 2);
  EXPECT_EQ(monster.Last.Event, 3);
  EXPECT_EQ(attack.Last.To, 2);
  EXPECT_EQ(attack.Last.Event, 0);
  EXPECT_TRUE(monster.Lit);
  EXPECT_TRUE(p.Inputs.EnemyInSight);
  EXPECT_TRUE(p.Inputs.EnemyWasVisible);
  for (uint64_t i = 1; i < HighlightTicks; ++i) form_->MainTimerTimer();
  EXPECT_TRUE(view->Picture().Automata[0].Lit) << "13 ticks";
  form_->MainTimerTimer();
  EXPECT_FALSE(view->Picture().Automata[0].Lit);
  EXPECT_EQ(view->Picture().Automata[0].Last.To, 2);

  const QImage shown = view->grab().toImage();
  EXPECT_GT(ColoursOf(shown.convertToFormat(QImage::Format_RGB32)).size(), 2u) << "something is drawn";

  Press(*form_, Qt::Key_F2, true);  // held: no toggle
  EXPECT_TRUE(view->isVisible());
  Press(*form_, Qt::Key_F2);
  EXPECT_FALSE(view->isVisible());
  // Keys pressed in the Automata window act as in the main window.
  Press(*form_, Qt::Key_F2);
  Press(*view, Qt::Key_P);
  EXPECT_TRUE(form_->Paused());
  EXPECT_FALSE(Keys()['P']) << "only the main window's keys reach the table";

  form_->close();
  EXPECT_FALSE(view->isVisible());
}

TEST_F(Watching, F3ShowsTheSensorsOverTheGamesOwnFrameWhichStaysInBuffer) {
  form_->MainTimer.stop();
  bot->X = 200;
  bot->Y = 150;
  bot->Direction = 0;
  human->X = 240;  // ahead and near: both sensors on
  human->Y = 150;
  // The game's own frame: the arena, then every object.
  DrawOwnFrame();
  const QImage own = Frame();

  DrawScene(form_->Game(), form_->Buffer->Canvas(), ClientWidth, ClientHeight);
  EXPECT_EQ(Frame(), own);
  EXPECT_EQ(Shown(), own);

  Press(*form_, Qt::Key_F3);  // shown at once while the timer stands
  EXPECT_TRUE(Keys()[VK_F3]);
  EXPECT_TRUE(form_->SensorsShown());
  EXPECT_EQ(Frame(), own) << "Buffer keeps the game's own frame";
  const QImage with = Shown();
  int changed = 0;
  for (int y = 0; y < ClientHeight; ++y)
    for (int x = 0; x < ClientWidth; ++x) {
      const TColor was = PixelAt(own, x, y), now = PixelAt(with, x, y);
      if (was == now) continue;
      ++changed;
      EXPECT_TRUE(now == SightColor || now == NearColor) << x << "," << y << ": " << std::hex << now;
    }
  EXPECT_GT(changed, 300);
  EXPECT_EQ(PixelAt(with, 200, 150 - 60), NearColor) << "the circle, above the bot";
  EXPECT_EQ(PixelAt(with, 300, 50), SightColor) << "the ray up and to the right, 45 degrees off the heading";
  EXPECT_EQ(PixelAt(with, 400, 350), SightColor) << "the ray down and to the right";

  Press(*form_, Qt::Key_F3, true);  // held: no toggle
  EXPECT_TRUE(form_->SensorsShown());
  Release(*form_, Qt::Key_F3);
  Press(*form_, Qt::Key_F3);
  EXPECT_FALSE(form_->SensorsShown());
  EXPECT_EQ(Shown(), own);

  // Out of sight and far away: everything in grey.
  human->X = 20;
  human->Y = 300;
  DrawOwnFrame();
  const QImage farOwn = Frame();
  Press(*form_, Qt::Key_F3);
  const QImage grey = Shown();
  for (int y = 0; y < ClientHeight; ++y)
    for (int x = 0; x < ClientWidth; ++x)
      if (PixelAt(grey, x, y) != PixelAt(farOwn, x, y)) {
        ASSERT_EQ(PixelAt(grey, x, y), SensorOffColor) << x << "," << y;
      }
}

}  // namespace
