// The automata laid out by Graphviz: no label on a state's box or on another
// label, no state's box on another, every label next to its own arrow (the
// lines of a state's loops stacked beside the loop and the box), for
// every bot shipped, the built-in bot, the test bots and generated bots of 2
// to 8 states with up to 32 rules; the same layout every time, whichever
// thread asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "layout/automaton_layout.h"

namespace {

// Widths as the window's fonts roughly give them: so much a character (a
// Cyrillic letter is two bytes of UTF-8 and one character).
class TFixedMeasure : public TTextMeasure {
 public:
  double Width(TGraphText kind, std::string_view text) const override {
    double characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters * (kind == TGraphText::Entry ? 5.6 : 6.8);
  }
  double LineHeight(TGraphText) const override { return 14; }
};

struct TNamedBot {
  std::string Name;
  std::shared_ptr<const TBotRules> Bot;
};

std::vector<TNamedBot> KnownBots() {
  std::vector<TNamedBot> bots{{"built-in", BuiltinBotShared()}};
  for (const char *folder : {SKIRMO_DATA_DIR "/bots", SKIRMO_DATA_DIR "/../tests/data"}) {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".bot") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) bots.push_back({file.filename().string(), LoadBot(file.string())});
  }
  return bots;
}

// The shortest distance from a rectangle to the arrow's curve (sampled).
double Distance(const TLayoutRect &r, const TLayoutEdge &edge) {
  double best = 1e9;
  for (size_t i = 0; i + 3 < edge.Curve.size(); i += 3)
    for (int k = 0; k <= 32; ++k) {
      const double t = k / 32.0, u = 1 - t;
      const TLayoutPoint &a = edge.Curve[i], &b = edge.Curve[i + 1], &c = edge.Curve[i + 2], &d = edge.Curve[i + 3];
      const double x = u * u * u * a.X + 3 * u * u * t * b.X + 3 * u * t * t * c.X + t * t * t * d.X;
      const double y = u * u * u * a.Y + 3 * u * u * t * b.Y + 3 * u * t * t * c.Y + t * t * t * d.Y;
      const double dx = std::max({r.X - x, 0.0, x - r.Right()}), dy = std::max({r.Y - y, 0.0, y - r.Bottom()});
      best = std::min(best, std::hypot(dx, dy));
    }
  return best;
}

// Everything a good layout of the automaton is. reach: how far at most a
// label may stand from its arrow.
void ExpectReadable(const TBotRules &bot, int a, const TAutomatonLayout &l, double reach = 24) {
  const TAutomatonRules &rules = bot.Automata[static_cast<size_t>(a)];
  SCOPED_TRACE(std::string(rules.Title));
  ASSERT_TRUE(l.Layout.Ok) << l.Layout.Error;
  ASSERT_EQ(l.Layout.Nodes.size(), rules.States.size());
  size_t count = 0;
  for (const TState &state : rules.States) count += state.Rules.size();
  ASSERT_EQ(l.Arrows.size(), count) << "an arrow for every rule";
  ASSERT_EQ(l.Layout.Edges.size(), count);
  for (const TOverlap &o : Overlaps(l.Layout)) {
    const char *what[] = {"the label of arrow %d lies on state %d", "the labels of arrows %d and %d overlap",
                          "states %d and %d overlap"};
    char text[100];
    std::snprintf(text, sizeof text, what[o.Kind], o.First, o.Second);
    ADD_FAILURE() << text;
  }
  const TLayoutRect all{0, 0, l.Layout.Size.Width, l.Layout.Size.Height};
  std::vector<int> loops(rules.States.size(), 0);
  for (const TRuleArrow &arrow : l.Arrows) loops[static_cast<size_t>(arrow.From)] += arrow.From == arrow.To;
  for (size_t e = 0; e < count; ++e) {
    const TLayoutEdge &edge = l.Layout.Edges[e];
    const TRuleArrow &arrow = l.Arrows[e];
    SCOPED_TRACE(arrow.Line);
    EXPECT_GE(edge.Curve.size(), 4u);
    EXPECT_EQ((edge.Curve.size() - 1) % 3, 0u);
    ASSERT_GT(edge.Label.Width, 0);
    EXPECT_TRUE(edge.Label.X >= all.X && edge.Label.Right() <= all.Right() + 1e-9 && edge.Label.Y >= all.Y &&
                edge.Label.Bottom() <= all.Bottom() + 1e-9);
    // The arrow leaves its state and ends at the other.
    const TLayoutRect &from = l.Layout.Nodes[static_cast<size_t>(arrow.From)];
    const TLayoutRect &to = l.Layout.Nodes[static_cast<size_t>(arrow.To)];
    // Next to its own arrow; a loop's line in the stack beside the loop.
    if (arrow.From != arrow.To) {
      EXPECT_LT(Distance(edge.Label, edge), reach) << "the label of arrow " << e;
    } else {
      double right = 0;
      for (const TLayoutPoint &p : edge.Curve) right = std::max(right, p.X);
      EXPECT_GT(edge.Label.X, right - 12) << "the label of loop " << e;
      EXPECT_LT(edge.Label.X, right + 24) << "the label of loop " << e;
      // The stack about the box's middle: a line in it at most half the
      // stack's height from there.
      const double middle = from.Centre().Y;
      EXPECT_LE(std::abs(edge.Label.Centre().Y - middle), 14.0 * loops[static_cast<size_t>(arrow.From)] / 2)
          << "the label of loop " << e;
    }
    const auto near = [](const TLayoutRect &r, TLayoutPoint p) {
      return p.X >= r.X - 3 && p.X <= r.Right() + 3 && p.Y >= r.Y - 3 && p.Y <= r.Bottom() + 3;
    };
    EXPECT_TRUE(near(from, edge.Curve.front())) << "starts at state " << arrow.From;
    EXPECT_TRUE(near(to, edge.Tip)) << "points at state " << arrow.To;
  }
}

TEST(AutomatonLayout, EveryKnownBotsGraphsStandApart) {
  const TFixedMeasure measure;
  int graphs = 0;
  bool sawTable = false;
  for (const TNamedBot &named : KnownBots()) {
    SCOPED_TRACE(named.Name);
    const TBotAnalysis analysis = AnalyzeBot(*named.Bot);
    for (size_t a = 0; a < named.Bot->Automata.size(); ++a) {
      if (DrawnAsTable(named.Bot->Automata[a])) {
        sawTable = true;
        continue;
      }
      ExpectReadable(*named.Bot, static_cast<int>(a),
                     LayOutAutomaton(*named.Bot, static_cast<int>(a), analysis, measure));
      ++graphs;
    }
  }
  EXPECT_GE(graphs, 12) << "the shipped bots' automata";
  EXPECT_TRUE(sawTable) << "largest.bot's automata are tables";
}

// A bot of one automaton with `states` states and `rules` rules, each from
// and to states at random, on events, guards and actions at random.
std::string GeneratedBot(std::mt19937 &random, int states, int rules) {
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char *events[] = {"e1", "e2", "e3", "e5", "e6", "e7", "e1024", "e2, e7", "e5, e6, e7", "any"};
  const char *guards[] = {"", "", " [x1]", " [not x1]", " [x1 and not x2]", " [x2 or x3]", " [not x1 and x3]"};
  std::string text =
      "automaton Made \"Сделанный\"\n"
      "  input x1 = Unhurt\n  input x2 = EnemyNear\n  input x3 = EnemyInSight\n"
      "  action z1 = look-around\n  action z2 = steer, step\n  action z3 = fire\n  action z4 = turn-left, step\n";
  std::vector<int> perState(static_cast<size_t>(states), 0);
  for (int r = 0; r < rules; ++r) ++perState[static_cast<size_t>(r < states ? r : pick(states))];
  for (int s = 0; s < states; ++s) {
    text += "  state " + std::to_string(s) + " \"" + std::string(static_cast<size_t>(3 + pick(14)), 'a' + char(s)) +
            "\"" + (pick(2) ? " entry z" + std::to_string(1 + pick(4)) : "") + "\n";
    for (int r = 0; r < perState[static_cast<size_t>(s)]; ++r) {
      const int to = pick(states + 2);  // now and then a rule that stays
      std::string actions;
      for (int z = 1 + pick(4), n = pick(3); n > 0; --n, z = z % 4 + 1) actions += (actions.empty() ? " / z" : ", z") + std::to_string(z);
      text += std::string("    on ") + events[pick(10)] + guards[pick(7)] + actions +
              (to < states ? " -> " + std::to_string(to) : "") + "\n";
    }
  }
  return text;
}

TEST(AutomatonLayout, GeneratedBotsOf2To8StatesWithUpTo32RulesStandApart) {
  const TFixedMeasure measure;
  std::mt19937 random(38);
  for (int states = 2; states <= 8; ++states)
    for (int rules : {states, 2 * states, 3 * states, 24, 32})
      for (int round = 0; round < 2; ++round) {
        const std::string text = GeneratedBot(random, states, rules);
        SCOPED_TRACE(text);
        const auto bot = ParseBot(text, "made.bot");
        ASSERT_FALSE(DrawnAsTable(bot->Automata[0]));
        // Graphviz routes an arrow freely through a rank, and the ranks
        // stand apart as far as a state's stack of loops needs (nine lines,
        // in one of these): a label may stand a little farther off.
        ExpectReadable(*bot, 0, LayOutAutomaton(*bot, 0, AnalyzeBot(*bot), measure), 48);
      }
}

// A graph whose edge joins no node is refused, not laid out.
TEST(GraphLayout, AnEdgeToNoNodeIsAnError) {
  TLayoutGraph graph;
  graph.Nodes = {{100, 40}};
  graph.Edges = {{0, 1, {50, 14}}};
  const TGraphLayout l = LayOutWithDot(graph);
  EXPECT_FALSE(l.Ok);
  EXPECT_EQ(l.Error, "edge 0 joins no nodes of the graph");
}

// Boxes and labels keep the sizes asked for; the whole starts at (0, 0) and
// holds them all.
TEST(GraphLayout, SizesAsAskedAndEverythingInside) {
  TLayoutGraph graph;
  graph.Nodes = {{100, 40}, {130.5, 40}, {90, 52}};
  graph.Edges = {{0, 1, {61.2, 14}}, {1, 2, {40, 28}}, {2, 0, {0, 0}}, {1, 1, {75, 14}}};
  {
    const TGraphLayout l = LayOutWithDot(graph);
    ASSERT_TRUE(l.Ok) << l.Error;
    double left = 1e9, top = 1e9;
    for (size_t i = 0; i < graph.Nodes.size(); ++i) {
      EXPECT_EQ(l.Nodes[i].Width, graph.Nodes[i].Width);
      EXPECT_EQ(l.Nodes[i].Height, graph.Nodes[i].Height);
      left = std::min(left, l.Nodes[i].X);
      top = std::min(top, l.Nodes[i].Y);
      EXPECT_LE(l.Nodes[i].Right(), l.Size.Width + 1e-9);
      EXPECT_LE(l.Nodes[i].Bottom(), l.Size.Height + 1e-9);
    }
    EXPECT_EQ(l.Edges[0].Label.Width, 62) << "a label's size in whole pixels, rounded up";
    EXPECT_EQ(l.Edges[1].Label.Height, 28);
    EXPECT_EQ(l.Edges[2].Label.Width, 0) << "no label";
    for (const TLayoutEdge &e : l.Edges) {
      left = std::min(left, e.Label.Width > 0 ? e.Label.X : 1e9);
      for (const TLayoutPoint &p : e.Curve) {
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        EXPECT_LE(p.X, l.Size.Width + 1e-9);
        EXPECT_LE(p.Y, l.Size.Height + 1e-9);
      }
    }
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    // Ranks down the page: state 1 below state 0, state 2 below state 1.
    EXPECT_GT(l.Nodes[1].Y, l.Nodes[0].Bottom());
    EXPECT_GT(l.Nodes[2].Y, l.Nodes[1].Bottom());
  }
}

// Graphviz keeps its working state in the process: layouts made on four
// threads at once are the same, to the bit, as those made one after another.
TEST(LayoutThreads, LayoutsOnManyThreadsAreTheSameAsOneAfterAnother) {
  const TFixedMeasure measure;
  const std::vector<TNamedBot> bots = KnownBots();
  std::vector<std::pair<const TBotRules *, int>> automata;
  for (const TNamedBot &named : bots)
    for (size_t a = 0; a < named.Bot->Automata.size(); ++a)
      if (!DrawnAsTable(named.Bot->Automata[a])) automata.emplace_back(named.Bot.get(), static_cast<int>(a));
  const auto layAll = [&] {
    std::vector<TGraphLayout> out;
    for (const auto &[bot, a] : automata) out.push_back(LayOutAutomaton(*bot, a, AnalyzeBot(*bot), measure).Layout);
    return out;
  };
  const std::vector<TGraphLayout> alone = layAll();
  std::vector<std::vector<TGraphLayout>> each(4);
  {
    std::vector<std::thread> threads;
    for (auto &result : each) threads.emplace_back([&result, &layAll] { result = layAll(); });
    for (std::thread &t : threads) t.join();
  }
  for (const auto &result : each) EXPECT_TRUE(result == alone);
}

}  // namespace
