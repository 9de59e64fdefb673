/*
 * Turns one automaton of a bot into a drawing: boxes for its states and arrows for its rules,
 * placed by Graphviz. The texts are made and measured first, since their sizes decide the boxes
 * and labels handed to the layout. Rules that stay in their state are merged into one loop edge
 * for Graphviz and split again afterwards, so the result has one arrow and one laid-out edge per
 * drawn rule, at the same index. Separate checks tell whether an automaton is too big for a graph
 * and which boxes or labels of a finished layout collide.
 */
#include "layout/automaton_layout.h"

#include <algorithm>

#include "watch/automaton_text.h"

// Rules are counted over all the states together. Both limits are inclusive: an automaton with
// exactly TableStates states and TableRules rules is still drawn as a graph.
bool DrawnAsTable(const TAutomatonRules &rules) {
  size_t count = 0;
  for (const TState &state : rules.States) count += state.Rules.size();
  return rules.States.size() > static_cast<size_t>(TableStates) || count > static_cast<size_t>(TableRules);
}

std::string StateCaption(const TAutomatonRules &rules, int state) {
  return std::to_string(state) + ": " + std::string(rules.States[static_cast<size_t>(state)].Caption);
}

// The analysis must be that of automaton a itself, as its States are indexed by the same state
// number.
std::string StateEntry(const TBotRules &bot, const TAutomatonAnalysis &analysis, int a, int state) {
  const TState &s = bot.Automata[static_cast<size_t>(a)].States[static_cast<size_t>(state)];
  std::string entry = RefsText(bot, s.Nests, s.Entry);
  entry = entry.empty() ? "no entry action" : "entry: " + entry;
  if (!analysis.States[static_cast<size_t>(state)].Reachable) entry += " (never entered)";
  return entry;
}

namespace {

// The least room between a stack of loops' lines and another label.
constexpr double LabelGap = 6;

}  // namespace

// When the layout fails, the captions, entries and arrows are filled in all the same, but Layout
// holds only Ok and Error.
TAutomatonLayout LayOutAutomaton(const TBotRules &bot, int a, const TBotAnalysis &analysis,
                                 const TTextMeasure &measure) {
  const TAutomatonRules &rules = bot.Automata[static_cast<size_t>(a)];
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  const int n = static_cast<int>(rules.States.size());
  TAutomatonLayout out;
  TLayoutGraph graph;
  for (int s = 0; s < n; ++s) {
    out.Captions.push_back(StateCaption(rules, s));
    out.Entries.push_back(StateEntry(bot, result, a, s));
    const double words = std::max(measure.Width(TGraphText::Caption, out.Captions.back()),
                                  measure.Width(TGraphText::Entry, out.Entries.back()));
    graph.Nodes.push_back({std::max(StateBoxMinWidth, words + StateBoxPadding), StateBoxHeight});
  }
  const double lineHeight = measure.LineHeight(TGraphText::Label);
  // Graphviz draws a state's loops inside one another and across each
  // other's labels: a state has one loop, its rules' lines stacked in one
  // label beside it.
  std::vector<int> edgeOf, lineOf, loopOf(static_cast<size_t>(n), -1), loopLines(static_cast<size_t>(n), 0);
  for (int s = 0; s < n; ++s) {
    const TState &state = rules.States[static_cast<size_t>(s)];
    for (size_t i = 0; i < state.Rules.size(); ++i) {
      const TRule &rule = state.Rules[i];
      // A rule without a next state becomes a loop. This comes before the range check, which drops
      // a rule from the arrows; hence an arrow stores its rule's own index i.
      const int to = rule.Next == NoState ? s : rule.Next;
      if (to < 0 || to >= n) continue;
      out.Arrows.push_back({s, to, static_cast<int>(i), RuleLabel(bot, state.Nests, rule)});
      const double width = measure.Width(TGraphText::Label, out.Arrows.back().Line) + LabelPadding;
      // A reference, so that the index set below for the state's first loop is what its later
      // loops and edgeOf see.
      int &loop = loopOf[static_cast<size_t>(s)];
      if (to == s && loop >= 0) {
        TLayoutSize &label = graph.Edges[static_cast<size_t>(loop)].Label;
        lineOf.push_back(loopLines[static_cast<size_t>(s)]++);
        label = {std::max(label.Width, width), label.Height + lineHeight};
      } else {
        if (to == s) {
          loop = static_cast<int>(graph.Edges.size());
          loopLines[static_cast<size_t>(s)] = 1;
        }
        lineOf.push_back(0);
        graph.Edges.push_back({s, to, {width, lineHeight}});
      }
      edgeOf.push_back(to == s ? loop : static_cast<int>(graph.Edges.size()) - 1);
    }
  }
  // The stack stands in the middle of its state's rank, and the labels of
  // the next ranks are kept clear of it: Graphviz leaves half the rank gap
  // between a state's rank and the labels' rank beside it.
  for (int s = 0; s < n; ++s)
    if (const int loop = loopOf[static_cast<size_t>(s)]; loop >= 0) {
      // A stack 60 higher than the box stands out 30 on either side and asks for a gap of 2 * (30
      // + 6) = 72. One lower than the box gives a negative value here, and the maximum keeps the
      // gap at least as it was.
      const double beyond = (graph.Edges[static_cast<size_t>(loop)].Label.Height - StateBoxHeight) / 2;
      graph.RankGap = std::max(graph.RankGap, 2 * (beyond + LabelGap));
    }
  const TGraphLayout laid = LayOutWithDot(graph);
  out.Layout.Ok = laid.Ok;
  out.Layout.Error = laid.Error;
  if (!laid.Ok) return out;
  out.Layout.Size = laid.Size;
  out.Layout.Nodes = laid.Nodes;
  // Each rule's arrow, and its line of the label.
  for (size_t i = 0; i < out.Arrows.size(); ++i) {
    // A copy, because the rules of one loop share its path while each gets its own strip of the
    // label, as wide as the whole stack.
    TLayoutEdge edge = laid.Edges[static_cast<size_t>(edgeOf[i])];
    const double top = edge.Label.Y + lineHeight * lineOf[i];
    edge.Label = {edge.Label.X, top, edge.Label.Width, lineHeight};
    out.Layout.Edges.push_back(std::move(edge));
  }
  return out;
}

// Each pair is reported once, the lower index first among equals in kind; a label on a state gives
// the arrow, then the state.
std::vector<TOverlap> Overlaps(const TGraphLayout &layout) {
  std::vector<TOverlap> found;
  const int states = static_cast<int>(layout.Nodes.size()), arrows = static_cast<int>(layout.Edges.size());
  for (int s = 0; s < states; ++s)
    for (int t = s + 1; t < states; ++t)
      if (layout.Nodes[static_cast<size_t>(s)].Overlaps(layout.Nodes[static_cast<size_t>(t)]))
        found.push_back({TOverlap::StateOnState, s, t});
  for (int e = 0; e < arrows; ++e) {
    const TLayoutRect &label = layout.Edges[static_cast<size_t>(e)].Label;
    if (label.Width <= 0) continue;
    for (int s = 0; s < states; ++s)
      if (label.Overlaps(layout.Nodes[static_cast<size_t>(s)])) found.push_back({TOverlap::LabelOnState, e, s});
    for (int f = e + 1; f < arrows; ++f)
      if (label.Overlaps(layout.Edges[static_cast<size_t>(f)].Label)) found.push_back({TOverlap::LabelOnLabel, e, f});
  }
  return found;
}
