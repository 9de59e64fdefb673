// The Automata window's parts: the graphs' labels clear of every state, other
// label and their own arrow; a legend that says what everything means, from the
// tables; a place on the screen; the timeline list and its kinds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QToolTip>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "duel_fixture.h"
#include "qt/automata_graph.h"
#include "qt/automataform.h"
#include "qt/timeline_view.h"
#include "watch/automaton_text.h"
#include "watch/timeline.h"
#include "widget_support.h"

namespace {

// Graphviz lays the built-in bot's graphs out with no label on a state, on
// another label or on its own arrow (another arrow may cross it), and no
// state on another.
TEST(AutomataGraphs, LabelsLieOverNoStateNoOtherLabelAndNotTheirOwnArrow) {
  TGraphsView view;
  view.SetBot(BuiltinBotShared());
  ASSERT_EQ(view.Graphs(), 2);
  for (int i = 0; i < 2; ++i) {
    const TGraphShape &g = view.Graph(i);
    SCOPED_TRACE(std::string(g.Rules->Title));
    EXPECT_EQ(g.Crowded, 0);
    size_t lines = 0;
    for (const auto &state : g.Rules->States) lines += state.Rules.size();
    size_t labelled = 0;
    for (size_t a = 0; a < g.Arrows.size(); ++a) {
      const QRectF &label = g.Arrows[a].Label;
      labelled += g.Arrows[a].Lines.size();
      EXPECT_TRUE(g.Area.contains(label)) << a;
      for (size_t s = 0; s < g.Boxes.size(); ++s) EXPECT_FALSE(label.intersects(StateRect(g, int(s)))) << a << " on state " << s;
      EXPECT_FALSE(ArrowStroke(g.Arrows[a]).intersects(label)) << "label " << a << " on its arrow";
      for (size_t b = 0; b < g.Arrows.size(); ++b)
        if (b != a) {
          EXPECT_FALSE(label.intersects(g.Arrows[b].Label)) << a << " on label " << b;
        }
    }
    for (size_t s = 0; s < g.Boxes.size(); ++s)
      for (size_t t = s + 1; t < g.Boxes.size(); ++t) EXPECT_FALSE(g.Boxes[s].intersects(g.Boxes[t])) << s << " on " << t;
    EXPECT_EQ(labelled, lines) << "a label line for every rule";
  }
}

// Graphviz lays a bot's graphs out once: frames painted and the same bot set
// again leave the layout as it is; another bot (as after F5) is laid out anew.
TEST(AutomataGraphs, LaidOutOncePerBotNeverPerFrame) {
  TGraphsView view;
  const auto bot = BuiltinBotShared();
  view.SetBot(bot);
  view.resize(680, 640);
  const TArrowShape *arrows = view.Graph(1).Arrows.data();
  const QRectF label = view.Graph(1).Arrows.at(0).Label;
  for (int frame = 0; frame < 5; ++frame) {
    view.SetPicture(TAutomataPicture{}, QStringLiteral("tick %1").arg(frame));
    EXPECT_FALSE(view.grab().isNull());
  }
  view.SetBot(bot);
  EXPECT_EQ(view.Graph(1).Arrows.data(), arrows);
  EXPECT_EQ(view.Graph(1).Arrows.at(0).Label, label);
  view.SetBot(LoadBot(SKIRMO_DATA_DIR "/bots/hunter.bot"));
  ASSERT_EQ(view.Graphs(), 2);
  EXPECT_EQ(view.Graph(0).Rules->Title, "Hunter");
  EXPECT_EQ(view.Graph(0).Arrows.size(), 5u) << "an arrow per rule";
}

// Pointing at a rule's label in a graph shows that rule (and why it never
// applies, when it cannot), pointing at a state its caption and entry.
TEST(AutomataGraphs, PointingAtALabelOrAStateSaysWhatItIs) {
  TGraphsView view;
  view.SetBot(BuiltinBotShared());
  const TGraphShape &attack = view.Graph(1);
  int never = 0;
  for (const TArrowShape &arrow : attack.Arrows) {
    SCOPED_TRACE(arrow.Lines.at(0));
    const QString tip = GraphToolTip(attack, arrow.Label.center());
    EXPECT_TRUE(tip.contains(QString::fromStdString(arrow.Lines.at(0)))) << tip.toStdString();
    EXPECT_EQ(tip.contains(QStringLiteral("never applies: ")), arrow.Never.at(0)) << tip.toStdString();
    never += arrow.Never.at(0);
  }
  EXPECT_GT(never, 0) << "state 1's rules cannot apply (x2 is false)";
  const QString state = GraphToolTip(attack, attack.Boxes.at(2).center());
  EXPECT_TRUE(state.startsWith(QStringLiteral("2: attacks unhurt\nentry: z1, z2"))) << state.toStdString();
}

TEST(AutomataLegend, SaysWhatEveryEventStateInputAndActionMeans) {
  QTextBrowser legend;
  legend.setHtml(LegendHtml(BuiltinBot));
  const QString text = legend.toPlainText();
  auto has = [&text](const std::string &words) { return text.contains(QString::fromStdString(words)); };
  const TBotAnalysis analysis = AnalyzeBot(BuiltinBot);
  ASSERT_EQ(BuiltinBot.Automata.size(), 2u);
  for (int a = 0; a < 2; ++a) {
    const TAutomatonRules &rules = BuiltinBot.Automata[static_cast<size_t>(a)];
    SCOPED_TRACE(std::string(rules.Title));
    for (const TState &state : rules.States) EXPECT_TRUE(has(std::string(state.Caption))) << state.Caption;
    // Every event, input and action with its meaning.
    for (const std::string &line : LegendLines(BuiltinBot, analysis, a)) EXPECT_TRUE(has(line)) << line;
    for (int n = 1; n <= MaxInputs; ++n)
      if (rules.Inputs[static_cast<size_t>(n)] != TSource::Unbound) {
        EXPECT_TRUE(has("x" + std::to_string(n) + " = " + InputMeaning(rules, n))) << n;
      }
    for (int n = 1; n <= MaxActions; ++n)
      if (rules.Actions[static_cast<size_t>(n)].Count > 0) {
        EXPECT_TRUE(has("z" + std::to_string(n) + " = " + ActionMeaning(rules, n))) << n;
      }
    // Every event a rule reacts to is explained, in the legend when it can
    // reach the automaton.
    const std::vector<int32_t> &reaching = analysis.Automata[static_cast<size_t>(a)].Events;
    for (const TState &state : rules.States)
      for (const TRule &rule : state.Rules)
        for (int32_t e = 0; e < 32; ++e)
          if (!rule.On.Every && rule.On.Has(e)) {
            const std::string meaning = EventMeaning(BuiltinBot, a, e);
            EXPECT_NE(meaning, "an event") << rules.Title << " e" << e;
            if (std::find(reaching.begin(), reaching.end(), e) != reaching.end()) {
              EXPECT_TRUE(has("e" + std::to_string(e) + ": " + meaning)) << rules.Title << " e" << e;
            }
          }
  }
  for (const TBotInputInfo &info : BotInputInfo) EXPECT_TRUE(text.contains(info.Name)) << info.Name;
}

// Each input's light, name and widest value fit its column, so no two of them
// run into each other.
TEST(AutomataInputs, EveryNameAndValueFitsItsColumn) {
  const QFontMetricsF bold(GraphFont(11, true)), plain(GraphFont(11));
  for (const TBotInputInfo &info : BotInputInfo) {
    const qreal width = 16 + bold.horizontalAdvance(QString::fromLatin1(info.Name)) + 5 +
                        std::max(plain.horizontalAdvance(QStringLiteral("False")), plain.horizontalAdvance("64"));
    EXPECT_LT(width, TGraphsView::InputColumnWidth - 4) << info.Name;
  }
  EXPECT_LE(std::size(BotInputInfo), static_cast<size_t>(2 * TGraphsView::InputColumns)) << "two rows";
  // The third row of a bot that perceives more: three lights, then the counts
  // (as wide as "1000000/64").
  for (const TBotInputInfo &info : BotWordInputInfo) {
    const bool counts = &info == &BotWordInputInfo[3];
    const qreal width = 16 + bold.horizontalAdvance(QString::fromLatin1(info.Name)) + 5 +
                        plain.horizontalAdvance(counts ? QStringLiteral("1000000/64") : QStringLiteral("False"));
    EXPECT_LT(width, TGraphsView::InputColumnWidth - 4) << info.Name;
  }
  EXPECT_LE(std::size(BotWordInputInfo), static_cast<size_t>(TGraphsView::InputColumns)) << "one row more";
  EXPECT_LE(8 + TGraphsView::InputColumns * TGraphsView::InputColumnWidth, TGraphsView::LogicalWidth);
}

TEST(AutomataPlace, BesideTheMainWindowWhollyOnA1280x1024ScreenElseWhereMostShows) {
  const QSize frame(6, 30);
  const QSize outer = QSize(AutomataWidth, AutomataHeight) + frame;
  const QSize minimum(360, 420);
  // The main window at 64, 64 with its 512 x 384 client and the same frame.
  const QRect main(64, 64, 512 + frame.width(), 384 + frame.height());
  const QRect screen1280(0, 0, 1280, 1024);
  const QRect at = PlaceOnScreen(outer, QPoint(main.right() + 1, main.top()), screen1280, minimum);
  EXPECT_EQ(at.topLeft(), QPoint(main.right() + 1, main.top())) << "where it is wanted";
  EXPECT_EQ(at.size(), outer) << "at its default size";
  EXPECT_TRUE(screen1280.contains(at));

  // A smaller screen: moved, and made smaller, where most of it shows.
  const QRect screen1024(0, 0, 1024, 768);
  const QRect small = PlaceOnScreen(outer, QPoint(main.right() + 1, main.top()), screen1024, minimum);
  EXPECT_TRUE(screen1024.contains(small)) << small.x() << "," << small.y() << " " << small.width() << "x" << small.height();
  EXPECT_EQ(small.height(), 768);
  // A screen smaller than the smallest window: its top left corner shows.
  const QRect tiny(100, 50, 300, 200);
  EXPECT_EQ(PlaceOnScreen(outer, QPoint(2000, -500), tiny, minimum).topLeft(), QPoint(100, 50));
}

class TimelineList : public TDuelTest {};

TEST_F(TimelineList, KindsNarrowTheListAndTheTickShownIsMarked) {
  TTimeline timeline;
  sinks_.Watcher = &timeline;
  TTimelinePanel panel(timeline, game);
  Apart();
  timeline.BeginTick(3);
  human->ReloadCount = 9;
  human->Fire();  // a shot, then the bot's transition on e1
  timeline.EndTick();
  timeline.BeginTick(6);
  bot->Hit();
  timeline.EndTick();
  panel.ShowTick(6, true);
  const TTimelineRows &rows = panel.Rows();
  ASSERT_EQ(rows.Count(), 3);  // the shot, Monster 0 -> 1 on e1, the wound (e2 moves nothing in state 1)
  EXPECT_EQ(rows.Text(0).trimmed(), QStringLiteral("3  Игрок-человек fired Снаряд1"));
  EXPECT_EQ(rows.MarkedRow(), 2);

  panel.KindBox(ShowTransitions)->setChecked(false);
  EXPECT_EQ(rows.Count(), 2);
  panel.KindBox(ShowShots)->setChecked(false);
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.Text(0).trimmed(), QStringLiteral("6  Бот0 was wounded, 3 lives left"));
  panel.KindBox(ShowTransitions)->setChecked(true);
  panel.KindBox(ShowShots)->setChecked(true);
  EXPECT_EQ(rows.Count(), 3);

  panel.ShowTick(4, false);
  EXPECT_EQ(rows.MarkedRow(), 1) << "the last entry up to tick 4";
  EXPECT_TRUE(rows.Later(2)) << "entries after it are grey";
  EXPECT_FALSE(rows.Later(1));

  // A click on a row asks for its tick.
  uint64_t chosen = 0;
  QObject::connect(&panel, &TTimelinePanel::TickChosen, [&](uint64_t t) { chosen = t; });
  panel.resize(400, 200);
  panel.show();
  const int y = panel.List()->RowHeight() * 2 + 2;
  ASSERT_EQ(panel.List()->RowAt(y), 2);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(20, y), QPointF(20, y), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(panel.List()->viewport(), &click);
  EXPECT_EQ(chosen, 6u);

  // Played on from tick 4: the later entries go, new ones come.
  timeline.Truncate(4);
  bot->Lives = 4;
  timeline.BeginTick(5);
  bot->Hit();
  bot->Hit();
  timeline.EndTick();
  panel.ShowTick(5, true);
  ASSERT_EQ(rows.Count(), 4);
  EXPECT_EQ(rows.Text(2).trimmed(), QStringLiteral("5  Бот0 was wounded, 3 lives left"));
  EXPECT_EQ(rows.Text(3).trimmed(), QStringLiteral("5  Бот0 was wounded, 2 lives left"));
}

// A row cut off by the list's width is read whole in its tooltip; away from
// the rows the tooltip says what a click does.
TEST_F(TimelineList, ARowsTooltipIsItsWholeText) {
  TTimeline timeline;
  sinks_.Watcher = &timeline;
  TTimelinePanel panel(timeline, game);
  Apart();
  timeline.BeginTick(3);
  human->ReloadCount = 9;
  human->Fire();  // a shot, then the bot's transition on e1
  timeline.EndTick();
  panel.ShowTick(3, true);
  const TTimelineRows &rows = panel.Rows();
  ASSERT_EQ(rows.Count(), 2);
  panel.resize(panel.minimumSizeHint().width(), 200);
  panel.show();
  ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
  TTimelineList &list = *panel.List();
  QWidget &view = *list.viewport();
  auto tooltipAt = [&](int y) {
    QToolTip::hideText();
    const QPoint at(20, y);
    QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString("(none)");
  };
  int cut = 0;
  for (int row = 0; row < rows.Count(); ++row) {
    SCOPED_TRACE(row);
    cut += QFontMetrics(view.font()).horizontalAdvance(rows.Text(row)) > view.width();
    EXPECT_EQ(tooltipAt(row * list.RowHeight() + list.RowHeight() / 2), rows.Text(row).trimmed());
  }
  EXPECT_EQ(cut, 1) << "the transition's row is wider than the list";
  EXPECT_EQ(tooltipAt(rows.Count() * list.RowHeight() + 10),
            QString("Click an entry to see the game right after its tick"));
  QToolTip::hideText();
}

}  // namespace
