#pragma once
// An automaton of a bot as the Automata window draws it, laid out by
// Graphviz: a box per state with its caption and entry actions, and an arrow
// per rule with the rule's label line beside it; the rules that stay in a
// state share its one loop, their lines stacked beside it. The texts are measured by the window's fonts through TTextMeasure, so
// every box and label is laid out at the size it is drawn in.
#include <string>
#include <string_view>
#include <vector>

#include "bot/analysis.h"
#include "bot/automaton.h"
#include "layout/graph_layout.h"

// The sizes beyond which an automaton is drawn as the table of its
// transitions rather than as a graph: more states, or more rules in all.
constexpr int TableStates = 8;
constexpr int TableRules = 32;
bool DrawnAsTable(const TAutomatonRules &rules);

// The window's texts: a state's caption, its entry actions, a rule's label.
enum class TGraphText { Caption, Entry, Label };

class TTextMeasure {
 public:
  virtual ~TTextMeasure() = default;
  // How wide the UTF-8 text stands in the font of its kind.
  virtual double Width(TGraphText kind, std::string_view text) const = 0;
  // The height of a line in the font of its kind.
  virtual double LineHeight(TGraphText kind) const = 0;
};

// The height of a state's box: its caption over its entry actions.
constexpr double StateBoxHeight = 40;
// A state's box is at least this wide, and this much wider than its words.
constexpr double StateBoxMinWidth = 90;
constexpr double StateBoxPadding = 16;
// A label is this much wider than its line.
constexpr double LabelPadding = 4;

struct TRuleArrow {
  int From = 0, To = 0;  // states: the same for a rule that stays
  int Rule = 0;          // its index in the rules of From
  std::string Line;      // its label: "b: e0 [x1 and not x2] / z1, z2"
};

struct TAutomatonLayout {
  std::vector<std::string> Captions;  // per state: "2: attacks"
  std::vector<std::string> Entries;   // per state: "entry: z1, z2", "no entry action (never entered)"
  std::vector<TRuleArrow> Arrows;     // per rule, in the order of the states and their rules
  // Nodes: the states' boxes; edges: the arrows, in the order of Arrows.
  TGraphLayout Layout;
};

// "2: attacks".
std::string StateCaption(const TAutomatonRules &rules, int state);
// "entry: z1, z2" or "no entry action", and " (never entered)" when the
// analysis finds it can never be entered.
std::string StateEntry(const TBotRules &bot, const TAutomatonAnalysis &analysis, int a, int state);

// Lays automaton a of the bot out.
TAutomatonLayout LayOutAutomaton(const TBotRules &bot, int a, const TBotAnalysis &analysis,
                                 const TTextMeasure &measure);

// What overlaps in a layout: labels on state boxes or on other labels, and
// state boxes on each other; none in a good layout.
struct TOverlap {
  enum TKind { LabelOnState, LabelOnLabel, StateOnState } Kind;
  int First, Second;  // arrows or states, as the kind says
};
std::vector<TOverlap> Overlaps(const TGraphLayout &layout);
