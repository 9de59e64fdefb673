#pragma once
// One automaton drawn as a state graph from its rule table: a box per state,
// an arrow per pair of states that rules join (a loop for rules that stay),
// and beside each arrow a label line per rule. The layout is made once, in a
// logical area of its own; the window scales it to the space it has.
//
// Labels are placed where they touch no arrow, no state and no other label:
// along their arrow, nearest its middle first, on either side.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <span>
#include <string>
#include <vector>

#include "bot/analysis.h"
#include "bot/automaton.h"

class QPainter;

// The look of the Automata window: its inks and its fonts (by pixel size).
inline const QColor GraphInk(0x20, 0x20, 0x20);
inline const QColor GraphFaint(0x70, 0x70, 0x70);
QFont GraphFont(int pixels, bool bold = false);

// Where a state stands in the logical area, and the side its loop goes to.
struct TStatePlace {
  qreal X, Y;
  qreal LoopX, LoopY;
};

struct TArrowShape {
  int From, To;
  std::vector<int> Rules;  // index in the rules of From, one per label line
  std::vector<std::string> Lines;
  std::vector<bool> Never;  // per line: the rule can never apply (drawn grey)
  QPainterPath Path;
  QPointF Tip, TipDirection;
  QRectF Label;  // where the label lines stand
};

struct TGraphShape {
  const TBotRules *Bot = nullptr;
  int Automaton = 0;  // its index in the bot
  const TAutomatonRules *Rules = nullptr;
  std::string Title;  // "Attack "Атака", nested in Monster state 2"
  QRectF Area;  // the logical area, title included
  std::vector<QRectF> Boxes;
  std::vector<bool> Reachable;  // per state: it can be entered (else drawn grey)
  std::vector<TArrowShape> Arrows;
  // Labels for which no free place was found (none in our two graphs).
  int Crowded = 0;
};

// Lays automaton a of the bot out in an area of the given size, its states
// at places (where there are fewer places than states, the others go on a
// ring); what the analysis finds can never happen is drawn grey.
TGraphShape LayOutGraph(const TBotRules &bot, int a, const TBotAnalysis &analysis, QSizeF size,
                        std::span<const TStatePlace> places);
// Places for n states on a ring in an area of the given size, state 0 at the
// left, the others clockwise; loops point outward.
std::vector<TStatePlace> RingPlaces(int n, QSizeF size);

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
