#pragma once
// One automaton drawn as a state graph from its rule table: a box per state
// and an arrow per rule (a loop for a rule that stays) with the rule's label
// line beside it, where Graphviz's dot engine puts them
// (layout/automaton_layout.h), measured in the fonts they are drawn in. The
// layout is made once per bot, in a logical area of its own; the window
// scales it to the space it has.
//
// An automaton too large to be read as a graph (more than TableStates states,
// or more than TableRules rules in all), or one that Graphviz could not lay
// out, is drawn as the table of its transitions instead: a row per state
// (its caption; filled when current), a column per next state, and in each
// cell how many rules lead there (grey when none of them can ever apply; red
// when the last transition's rule is among them). Pointing at a cell shows
// its rules in full, pointing at a state its words (GraphToolTip).
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "bot/analysis.h"
#include "bot/automaton.h"
#include "layout/automaton_layout.h"

class QPainter;

// The look of the Automata window: its inks and its fonts (by pixel size).
inline const QColor GraphInk(0x20, 0x20, 0x20);
inline const QColor GraphFaint(0x70, 0x70, 0x70);
QFont GraphFont(int pixels, bool bold = false);

// In a graph, one rule's arrow; in a table, the cell of a pair of states.
struct TArrowShape {
  int From, To;
  std::vector<int> Rules;  // index in the rules of From, one per label line (one in a graph)
  // Per rule, in a graph: its label line, and why it never applies or why its
  // choice is replaced ("" when neither). A table has none of them (they are
  // made when its cell is pointed at).
  std::vector<std::string> Lines;
  std::vector<std::string> Notes;
  std::vector<bool> Never;  // per rule: it can never apply (drawn grey)
  QPainterPath Path;        // empty in a table
  QPointF Tip, TipDirection;
  QRectF Label;  // where the label lines stand (in a table: the cell)
};

struct TGraphShape {
  const TBotRules *Bot = nullptr;
  int Automaton = 0;  // its index in the bot
  const TAutomatonRules *Rules = nullptr;
  std::string Title;  // "Attack "Атака", nested in Monster state 2"
  QRectF Area;  // the logical area, title included
  std::vector<QRectF> Boxes;  // in a table: the states' row headers
  std::vector<std::string> Captions, Entries;  // per state, in a graph: "2: attacks", "entry: z1, z2"
  std::vector<bool> Reachable;  // per state: it can be entered (else drawn grey)
  std::vector<TArrowShape> Arrows;  // in a table: a cell per pair of states that rules join
  // Labels that lie on a state's box or on another label (none in a good
  // layout).
  int Crowded = 0;
  // What the analysis found in the automaton (it must outlive the shape).
  const TAutomatonAnalysis *Analysis = nullptr;
  bool Table = false;  // drawn as the table of its transitions
  qreal ColumnsLeft = 0, ColumnWidth = 0, HeaderTop = 0;  // the table's columns
};

// The height of the table of an automaton of n states.
qreal TableHeight(int n);

// Lays automaton a of the bot out by Graphviz, in the middle of an area at
// least `width` wide (wider when the graph is); what the analysis finds can
// never happen is drawn grey. Nothing when Graphviz could not lay it out.
std::optional<TGraphShape> LayOutGraph(const TBotRules &bot, int a, const TBotAnalysis &analysis, qreal width);
// Lays automaton a of the bot out as the table of its transitions, in an
// area of the given width (and TableHeight's height).
TGraphShape LayOutTable(const TBotRules &bot, int a, const TBotAnalysis &analysis, qreal width);
// What pointing at `at` (in the graph's logical coordinates) shows: the
// rules of a cell in full, or of an arrow's label line, or a state's words;
// empty where there is nothing to say.
QString GraphToolTip(const TGraphShape &g, QPointF at);

// The current state filled, the last transition's arrow and label line red
// when lit (its rule given by `from` and `rule`), its words at the bottom.
struct TGraphLive {
  int32_t Current = NoState;
  bool Lit = false;
  int32_t From = NoState;
  int Rule = -1;
  std::string Last;  // "last transition: ..." or "no transition yet"
};

// Draws the graph in its logical coordinates (the painter's transform maps
// them to the window): what never changes (title, arrows, labels, states), and
// over it what does (the current state, the lit arrow, the last transition in
// words).
void DrawGraphStill(QPainter &p, const TGraphShape &g);
void DrawGraphLive(QPainter &p, const TGraphShape &g, const TGraphLive &live);

// The outline of an arrow as it is drawn, for testing that labels keep off it.
QPainterPath ArrowStroke(const TArrowShape &arrow);
// The rectangle a state's box and text take.
QRectF StateRect(const TGraphShape &g, int state);
