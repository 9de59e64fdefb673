// A bot at the limits of the bot files in the Automata window: automata too
// large for a graph are drawn as the tables of their transitions, a bot too
// large for one page gets a page per automaton (tabs, and the legend of the
// page), pointing at a cell or a state shows it in full, and the built-in bot
// and the shipped ones keep their graphs on one page.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTextBrowser>
#include <map>
#include <memory>
#include <string>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "qt/automata_graph.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/vkeys.h"
#include "qt/windowed.h"
#include "watch/automaton_text.h"
#include "widget_support.h"

namespace {

constexpr const char *LargestBot = SKIRMO_DATA_DIR "/../tests/data/largest.bot";

TEST(LargeBots, TheShippedBotsKeepTheirGraphsOnOnePage) {
  for (const char *name : {"builtin", "sniper", "hunter", "coward", "turret"}) {
    SCOPED_TRACE(name);
    const auto bot = LoadBot(std::string(SKIRMO_DATA_DIR "/bots/") + name + ".bot");
    TGraphsView view;
    view.SetBot(bot);
    EXPECT_EQ(view.Pages(), 1);
    for (int i = 0; i < view.Graphs(); ++i) EXPECT_FALSE(view.Graph(i).Table) << i;
  }
}

TEST(LargeBots, AnAutomatonIsATableBeyond8StatesOr32Rules) {
  // One automaton of n states, each with r rules that stay.
  const auto automaton = [](int states, int rules) {
    std::string text = "automaton A \"А\"\n  action z1 = fire\n";
    for (int s = 0; s < states; ++s) {
      text += "  state " + std::to_string(s) + " \"s\"\n";
      for (int r = 0; r < rules; ++r) text += "    on e1 / z1\n";
    }
    return ParseBot(text, "test.bot");
  };
  const struct {
    int States, Rules;
    bool Table;
  } cases[] = {{8, 4, false}, {9, 1, true}, {1, 32, false}, {2, 17, true}, {4, 8, false}, {4, 9, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.States) + " states of " + std::to_string(c.Rules) + " rules");
    const auto bot = automaton(c.States, c.Rules);
    EXPECT_EQ(DrawnAsTable(bot->Automata[0]), c.Table);
  }
}

TEST(LargeBots, TheTableHasACellPerPairOfStatesThatRulesJoinCountingTheirRules) {
  const auto bot = LoadBot(LargestBot);
  ASSERT_EQ(bot->Automata.size(), 8u);
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  for (int a = 0; a < 8; ++a) {
    const TAutomatonRules &rules = bot->Automata[static_cast<size_t>(a)];
    ASSERT_EQ(rules.States.size(), 16u);
    ASSERT_TRUE(DrawnAsTable(rules));
    const TGraphShape g = LayOutTable(*bot, a, analysis, TGraphsView::LogicalWidth);
    EXPECT_TRUE(g.Table);
    EXPECT_EQ(g.Boxes.size(), 16u);
    // The rules of each pair, counted from the tables themselves.
    // The bot is at every limit: every action of 8 primitives, every list
    // of 8 references.
    for (int n = 1; n <= MaxActions; ++n) EXPECT_EQ(rules.Actions[static_cast<size_t>(n)].Count, MaxPrimitives) << n;
    std::map<std::pair<int, int>, size_t> count;
    for (int s = 0; s < 16; ++s) {
      const TState &state = rules.States[static_cast<size_t>(s)];
      ASSERT_EQ(state.Rules.size(), static_cast<size_t>(MaxRules));
      EXPECT_EQ(state.Entry.Count, MaxRefs);
      for (const TRule &r : state.Rules) {
        EXPECT_EQ(r.Actions.Count, MaxRefs);
        ++count[{s, r.Next == NoState ? s : r.Next}];
      }
    }
    EXPECT_EQ(count.size(), 16u * 16u) << "every state has arrows to every state";
    ASSERT_EQ(g.Arrows.size(), count.size());
    for (const TArrowShape &cell : g.Arrows) {
      EXPECT_EQ(cell.Rules.size(), (count[{cell.From, cell.To}])) << cell.From << " -> " << cell.To;
      // In its row and its column, inside the area, clear of the row headers.
      EXPECT_TRUE(g.Area.contains(cell.Label));
      EXPECT_NEAR(cell.Label.center().y(), g.Boxes[static_cast<size_t>(cell.From)].center().y(), 1);
      EXPECT_NEAR(cell.Label.center().x(), g.ColumnsLeft + g.ColumnWidth * (cell.To + 0.5), 1);
      for (const QRectF &box : g.Boxes) EXPECT_FALSE(cell.Label.intersects(box));
    }
    EXPECT_LE(g.ColumnsLeft + g.ColumnWidth * 16, TGraphsView::LogicalWidth);
  }
}

TEST(LargeBots, PointingAtACellShowsItsRulesAndAtAStateItsWords) {
  const auto bot = LoadBot(LargestBot);
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  const TGraphShape g = LayOutTable(*bot, 0, analysis, TGraphsView::LogicalWidth);
  const TArrowShape *cell = nullptr;
  for (const TArrowShape &c : g.Arrows)
    if (c.From == 0 && c.To == 1) cell = &c;
  ASSERT_NE(cell, nullptr);
  const QString tip = GraphToolTip(g, cell->Label.center());
  const TState &state0 = bot->Automata[0].States[0];
  QString expected = QStringLiteral("0 -> 1:");
  for (int index : cell->Rules) {
    const TRule &rule = state0.Rules[static_cast<size_t>(index)];
    const TRuleAnalysis &why = analysis.Automata[0].States[0].Rules[static_cast<size_t>(index)];
    expected += QStringLiteral("\nline %1: ").arg(rule.Line) + QString::fromStdString(RuleLabel(*bot, state0.Nests, rule));
    if (!why.CanApply) expected += "\n    never applies: " + QString::fromStdString(why.WhyNot);
    if (why.CanApply && !why.ChoiceReplaced.empty())
      expected += "\n    never changes the state: " + QString::fromStdString(why.ChoiceReplaced);
  }
  EXPECT_EQ(tip, expected);
  EXPECT_EQ(tip.count(QStringLiteral("\nline ")), 2) << "two rules lead from state 0 to state 1";
  EXPECT_TRUE(tip.contains(QStringLiteral("line 32: b: e1, e2, e5, e1024 [x5 and not x8] / z4"))) << tip.toStdString();

  const QString words = GraphToolTip(g, g.Boxes[1].center());
  EXPECT_TRUE(words.startsWith(QStringLiteral("1: turns-left, then retreats (Top state 1)\nentry: "))) << words.toStdString();
  EXPECT_TRUE(words.endsWith(QStringLiteral("\nnests Level1"))) << words.toStdString();
  EXPECT_EQ(GraphToolTip(g, QPointF(2, 2)), QString()) << "the title says nothing more";
}

class LargeBotWindow : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    // The human player walks and fires: the bot has much to react to.
    script_ = AggressiveScript(3, 3000);
    TSession::TSetup setup = GameSetup(script_.Seed, &script_);
    setup.Lineup = {nullptr, LoadBot(LargestBot)};
    windows_ = std::make_unique<TGameWindows>(setup);
    windows_->Main().MainTimer.stop();
  }
  void TearDown() override {
    windows_.reset();
    TGameTest::TearDown();
  }
  TScript script_;
  std::unique_ptr<TGameWindows> windows_;
};

TEST_F(LargeBotWindow, APagePerAutomatonChosenByTabsWithTheLegendOfThePage) {
  windows_->Main().ViewKey(VK_F2, false);
  TAutomataForm &view = *windows_->Automata();
  TGraphsView &graphs = *view.Graphs();
  ASSERT_EQ(graphs.Graphs(), 8);
  EXPECT_EQ(graphs.Pages(), 8);
  QTabBar &tabs = *view.Pages();
  EXPECT_FALSE(tabs.isHidden());
  ASSERT_EQ(tabs.count(), 8);
  EXPECT_EQ(tabs.tabText(0), QStringLiteral("Top"));
  EXPECT_EQ(tabs.tabText(7), QStringLiteral("Level7"));
  const auto legend = [&view] { return view.Legend()->toPlainText(); };
  EXPECT_TRUE(legend().contains(QStringLiteral("Top \"Верх\"")));
  EXPECT_FALSE(legend().contains(QStringLiteral("Level3 \"Уровень3\""))) << "the legend of the page alone";
  EXPECT_TRUE(legend().contains(QStringLiteral("The bot's inputs")));

  const QImage first = graphs.grab().toImage();
  tabs.setCurrentIndex(3);
  EXPECT_EQ(graphs.Page(), 3);
  EXPECT_TRUE(legend().contains(QStringLiteral("Level3 \"Уровень3\"")));
  EXPECT_FALSE(legend().contains(QStringLiteral("Top \"Верх\"")));
  EXPECT_NE(graphs.grab().toImage(), first) << "another automaton drawn";

  // The tab of an automaton whose transition is lit is red, the others keep
  // their colour: play until one takes a transition.
  const auto lit = [&view] {
    for (int i = 0; i < 8; ++i)
      if (view.Picture().Automata[static_cast<size_t>(i)].Lit) return i;
    return -1;
  };
  for (int i = 0; i < 3000 && lit() < 0; ++i) windows_->Main().MainTimerTimer();
  const int a = lit();
  ASSERT_GE(a, 0);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(tabs.tabTextColor(i), view.Picture().Automata[static_cast<size_t>(i)].Lit ? QColor(0xD0, 0x10, 0x10) : QColor())
        << i;
  EXPECT_EQ(tabs.tabTextColor(a), QColor(0xD0, 0x10, 0x10));
}

TEST_F(LargeBotWindow, PointingAtTheWindowShowsTheRulesOfTheCellUnderIt) {
  windows_->ShowAutomata();
  TGraphsView &graphs = *windows_->Automata()->Graphs();
  graphs.resize(660, 600);  // one logical pixel a pixel
  const TGraphShape &g = graphs.Graph(0);
  for (const TArrowShape &cell : g.Arrows) {
    const QString tip = graphs.ToolTipAt(cell.Label.center().toPoint());
    ASSERT_EQ(tip, GraphToolTip(g, cell.Label.center())) << cell.From << " -> " << cell.To;
  }
}

}  // namespace
