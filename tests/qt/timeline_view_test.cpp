// The timeline list: rows readable whole (the list scrolls sideways as far as
// its widest row), narrowed to a player and to an automaton, the silent
// transitions of the tick event e1024 hidden until their box is ticked, and
// the rows drawn after F5 played the game again those of the new game.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/timeline_view.h"
#include "qt/windowed.h"
#include "widget_support.h"
#include "world/keys.h"

namespace {

// A bot whose top automaton moves on every tick event, and its nested one on
// every other: silent transitions, three in two ticks.
const char *Blinker = R"(automaton Blink "Мигалка"
  state 0 "here" nests Aim entry start
    on e1024 -> 1
  state 1 "there"
    on e1024 -> 0
automaton Aim "Прицел"
  action z1 = steer, fire
  state 0 "aims"
    on e1024 / z1 -> 1
  state 1 "aims again"
    on e1024 / z1 -> 0
)";

class TimelineView : public TGameTest {
 protected:
  void TearDown() override {
    windows_.reset();
    TGameTest::TearDown();
  }
  TMainForm &Open(const TLineup &lineup, uint32_t seed) {
    windows_.reset();
    TSession::TSetup setup = GameSetup(seed, nullptr, &log_);
    setup.Lineup = lineup;
    windows_ = std::make_unique<TGameWindows>(setup);
    form_ = &windows_->Main();
    form_->MainTimer.stop();
    return *form_;
  }
  static void Tap(QWidget &w, int qtKey) {
    Press(w, qtKey);
    Release(w, qtKey);
  }
  // The texts of the rows of the list.
  static std::vector<std::string> Texts(const TTimelineRows &rows) {
    std::vector<std::string> texts;
    for (int i = 0; i < rows.Count(); ++i) texts.push_back(rows.Text(i).trimmed().toStdString());
    return texts;
  }
  std::unique_ptr<TGameWindows> windows_;
  TMainForm *form_ = nullptr;
};

// The filters: e1024 off at first and on with its box; one player's entries;
// one automaton's transitions.
TEST_F(TimelineView, FiltersByPlayerAndAutomatonAndTheTickEventsOnlyWithTheirBox) {
  std::ofstream("blink.bot", std::ios::binary) << Blinker;
  TSession::TSetup setup = GameSetup(9);
  setup.Lineup = {LoadBot("blink.bot"), BuiltinBotShared()};
  TSession session(setup);
  for (int i = 0; i < 400; ++i) session.PlayTick(0);
  TTimelinePanel panel(session.Timeline(), session.Game());
  panel.ShowTick(session.Shown(), true);
  const TTimelineRows &rows = panel.Rows();
  const TTimeline &timeline = session.Timeline();
  size_t ticks = 0, all = timeline.Size();
  for (size_t i = 0; i < all; ++i)
    ticks += timeline[i].Kind == TTimelineEntry::Transition && timeline[i].Number == 1024;
  ASSERT_GE(ticks, 3u * 400 / 2 - 2) << "three silent transitions in two ticks";
  EXPECT_FALSE(panel.TickEventsBox()->isChecked());
  EXPECT_EQ(static_cast<size_t>(rows.Count()), all - ticks);
  for (const std::string &text : Texts(rows)) EXPECT_EQ(text.find("on e1024"), std::string::npos) << text;
  panel.TickEventsBox()->setChecked(true);
  EXPECT_EQ(static_cast<size_t>(rows.Count()), all);
  EXPECT_EQ(panel.Rows().Text(0).trimmed().toStdString().find("1  Бот0 Blink 0 -> 1 on e1024"), 0u)
      << panel.Rows().Text(0).toStdString();

  // The choices name the players and, with two bots, whose automaton.
  QComboBox &player = *panel.PlayerChoice(), &automaton = *panel.AutomatonChoice();
  std::vector<std::string> players, automata;
  for (int i = 0; i < player.count(); ++i) players.push_back(player.itemText(i).toStdString());
  for (int i = 0; i < automaton.count(); ++i) automata.push_back(automaton.itemText(i).toStdString());
  EXPECT_EQ(players, (std::vector<std::string>{"every player", "Бот0", "Бот1"}));
  EXPECT_EQ(automata, (std::vector<std::string>{"every automaton", "Бот0: Blink", "Бот0: Aim", "Бот1: Monster",
                                                "Бот1: Attack"}));
  // One player: its own entries, and the wounds and kills it dealt.
  player.setCurrentIndex(2);
  ASSERT_GT(rows.Count(), 0);
  for (int i = 0; i < rows.Count(); ++i) {
    const std::string text = rows.Text(i).trimmed().toStdString();
    EXPECT_TRUE(text.find("Бот1") != std::string::npos) << text;
    EXPECT_EQ(text.find("Бот0 Blink"), std::string::npos) << text;
  }
  // One automaton: its transitions, and the shots, wounds and kills as ticked.
  player.setCurrentIndex(0);
  automaton.setCurrentIndex(2);
  std::set<std::string> kinds;
  for (const std::string &text : Texts(rows)) {
    if (text.find(" -> ") != std::string::npos) {
      EXPECT_NE(text.find("Бот0 Aim "), std::string::npos) << text;
      kinds.insert("transition");
    } else {
      kinds.insert("other");
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"transition", "other"}));
  panel.KindBox(ShowShots)->setChecked(false);
  panel.KindBox(ShowHits)->setChecked(false);
  for (const std::string &text : Texts(rows)) EXPECT_NE(text.find("Бот0 Aim "), std::string::npos) << text;
}

// A row wider than the list is read whole by scrolling sideways, as far as
// the widest row drawn; its tooltip still says it whole.
TEST_F(TimelineView, ARowWiderThanTheListIsReadWholeBySrollingSideways) {
  TSession session(GameSetup(9));
  for (int i = 0; i < 600; ++i) session.PlayTick(KeyFire | KeyLeft);
  TTimelinePanel panel(session.Timeline(), session.Game());
  panel.ShowTick(session.Shown(), true);
  panel.resize(220, 300);
  panel.show();
  ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
  TTimelineList &list = *panel.List();
  list.ScrollToRow(0);
  list.viewport()->repaint();
  QApplication::processEvents();
  const QFontMetrics metrics(list.viewport()->font());
  int widest = 0;
  const int inSight = list.viewport()->height() / list.RowHeight();
  for (int row = 0; row < std::min(inSight, panel.Rows().Count()); ++row)
    widest = std::max(widest, metrics.horizontalAdvance(panel.Rows().Text(row)) + 8);
  ASSERT_GT(widest, list.viewport()->width()) << "a row is wider than the list";
  QScrollBar &across = *list.horizontalScrollBar();
  ASSERT_TRUE(WaitFor([&] { return across.maximum() > 0; }));
  EXPECT_GE(across.maximum(), widest - list.viewport()->width());
  EXPECT_TRUE(across.isVisible());
}

// What a widget shows on the screen (its window's own pixels, where the
// offscreen platform keeps them) against the widget drawn afresh.
bool DrawnIsFresh(QWidget &widget) {
  QApplication::processEvents();
  QApplication::processEvents();
  const QRect part = widget.visibleRegion().boundingRect();
  const QPoint at = widget.mapTo(widget.window(), part.topLeft());
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(widget.window()->winId(), at.x(), at.y(), part.width(), part.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage fresh = widget.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
  return !part.isEmpty() && shown == fresh;
}

// The issue's steps: two bots, F5 with another bot, G, P, more play, P, only
// wounds and kills ticked, F5 with yet another bot: the rows drawn are the
// new game's, as a fresh drawing of the list shows them. First the list on
// its own (nothing else in its window moves), then in the windows.
TEST_F(TimelineView, AfterF5TheRowsDrawnAreTheNewGames) {
  const auto bot = [](const char *name) { return LoadBot(std::string(SKIRMO_DATA_DIR "/bots/") + name + ".bot"); };
  {
    TSession::TSetup setup = GameSetup(4);
    setup.Lineup = {bot("hunter"), BuiltinBotShared()};
    TSession session(setup);
    TTimelinePanel panel(session.Timeline(), session.Game());
    panel.resize(460, 40 * panel.List()->RowHeight());  // every row in sight: nothing scrolls
    panel.show();
    ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
    auto play = [&](int ticks) {
      for (int i = 0; i < ticks; ++i) {
        session.PlayTick(0);
        panel.ShowTick(session.Shown(), true);
        if (i % 50 == 0) QApplication::processEvents();
      }
    };
    play(250);
    session.Pause();
    ASSERT_TRUE(DrawnIsFresh(*panel.List()->viewport())) << "the window's own pixels can be compared";
    const TSession::TReload first = session.Reload({bot("sniper"), BuiltinBotShared()});
    panel.ShowTick(session.Shown(), true);
    ASSERT_TRUE(first.FirstDifference.has_value());
    session.Show(*first.FirstDifference);  // G
    panel.ShowTick(session.Shown(), false);
    ASSERT_TRUE(session.Resume());  // P
    play(250);
    session.Pause();
    panel.KindBox(ShowTransitions)->setChecked(false);
    panel.KindBox(ShowShots)->setChecked(false);
    const int before = panel.Rows().Count();
    ASSERT_TRUE(DrawnIsFresh(*panel.List()->viewport()));
    session.Reload({bot("prowler"), BuiltinBotShared()});  // F5
    panel.ShowTick(session.Shown(), true);
    ASSERT_GE(panel.Rows().Count(), before) << "as many rows as before or more: the case that went wrong";
    EXPECT_TRUE(DrawnIsFresh(*panel.List()->viewport()));
  }

  std::ofstream("my.bot", std::ios::binary) << ReadFile(SKIRMO_DATA_DIR "/bots/hunter.bot");
  TMainForm &form = Open({LoadBot("my.bot"), BuiltinBotShared()}, 4);
  windows_->ShowAutomata();
  TAutomataForm &view = *windows_->Automata();
  TTimelinePanel &panel = *view.Timeline();
  ASSERT_TRUE(WaitFor([&] { return view.isVisible(); }));
  auto play = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) form.MainTimerTimer();
    QApplication::processEvents();
  };
  play(250);
  Tap(form, Qt::Key_P);
  std::ofstream("my.bot", std::ios::binary) << ReadFile(SKIRMO_DATA_DIR "/bots/sniper.bot");
  Tap(form, Qt::Key_F5);
  Tap(form, Qt::Key_G);
  Tap(form, Qt::Key_P);
  form.MainTimer.stop();
  play(250);
  Tap(form, Qt::Key_P);
  panel.KindBox(ShowTransitions)->setChecked(false);
  panel.KindBox(ShowShots)->setChecked(false);
  QApplication::processEvents();
  const std::vector<std::string> before = Texts(panel.Rows());
  ASSERT_FALSE(before.empty());
  std::ofstream("my.bot", std::ios::binary) << ReadFile(SKIRMO_DATA_DIR "/bots/prowler.bot");
  Tap(form, Qt::Key_F5);
  // The rows are the new game's wounds and kills ...
  std::vector<std::string> expected;
  const TTimeline &timeline = form.Session().Timeline();
  for (size_t i = 0; i < timeline.Size(); ++i)
    if (Shows(ShowHits, timeline[i]))
      expected.push_back(QString("%1  %2")
                             .arg(timeline[i].Tick)
                             .arg(QString::fromStdString(TTimeline::Text(form.Game(), timeline[i])))
                             .toStdString());
  EXPECT_EQ(Texts(panel.Rows()), expected);
  EXPECT_NE(Texts(panel.Rows()), before) << "another game";
  // ... and so is what the list shows.
  EXPECT_TRUE(DrawnIsFresh(*panel.List()->viewport()));
}

}  // namespace
