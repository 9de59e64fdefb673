/*
 * Turns one automaton's rule table and its analysis into a TGraphShape, paints that shape and
 * tells what lies under a point of it. LayOutGraph and LayOutTable both start from ShapeOf, then
 * fill in boxes and arrows, one from Graphviz's layout and the other from a fixed grid. Painting
 * has two layers: DrawGraphStill draws the whole shape unlit, and DrawGraphLive draws over it the
 * lit arrow or cell, the current state and the last transition's words. A shape keeps pointers to
 * the bot and its analysis, so both must outlive it.
 */
#include "qt/automata_graph.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <map>

#include "watch/automaton_text.h"

namespace {

constexpr qreal TitleHeight = 24;
constexpr qreal FootHeight = 18;  // the last transition in words
constexpr qreal BoxHeight = 40;

const QColor LitInk(0xD0, 0x10, 0x10);
const QColor CurrentFill(0xFF, 0xD0, 0x30);
const QColor NeverInk(0xA8, 0xA8, 0xA8);

qreal Length(QPointF v) { return std::hypot(v.x(), v.y()); }
QPointF Unit(QPointF v) {
  const qreal l = Length(v);
  // A zero vector has no direction, so it counts as pointing right; dividing by its length would
  // give no usable numbers.
  return l > 0 ? v / l : QPointF(1, 0);
}

// The arrowhead as Graphviz leaves room for it: 10 long.
QPolygonF Arrowhead(QPointF tip, QPointF direction) {
  // n is u turned by a quarter, so the two base corners lie 4 to either side of the shaft and 10
  // behind the tip. For the tip (100, 50) and the direction (0, 5), u is (0, 1), n is (-1, 0) and
  // the corners are (96, 40) and (104, 40).
  const QPointF u = Unit(direction), n(-u.y(), u.x());
  QPolygonF head;
  head << tip << tip - u * 10 + n * 4 << tip - u * 10 - n * 4;
  return head;
}

// Why a rule never applies, or why its choice of the next state is always
// replaced; "" when neither.
std::string NoteOf(const TRuleAnalysis &r) {
  if (!r.CanApply) return "never applies: " + r.WhyNot;
  if (!r.ChoiceReplaced.empty()) return "never changes the state: " + r.ChoiceReplaced;
  return "";
}

// A state's entry actions in words (and that it is never entered).
std::string EntryOf(const TGraphShape &g, int s) {
  // LayOutGraph has filled Entries with the words its boxes were laid out for. A table leaves
  // Entries empty, so there the words are made on demand from the bot and the analysis.
  if (static_cast<size_t>(s) < g.Entries.size()) return g.Entries[static_cast<size_t>(s)];
  return StateEntry(*g.Bot, *g.Analysis, g.Automaton, s);
}

// One arrow per pair of states that a rule joins, a label line per rule, in
// the order of the states and their rules.
// words: each rule's label line and note too (a table makes them only when
// pointed at).
std::vector<TArrowShape> CollectArrows(const TGraphShape &g, const TAutomatonAnalysis &analysis, bool words) {
  const TAutomatonRules &rules = *g.Rules;
  const int n = static_cast<int>(rules.States.size());
  // The key merges the rules that share both ends and sorts the arrows by From, then To. If state
  // 0 has three rules, to 1, staying, and to 1 again, the result is the pair 0, 0 with Rules {1}
  // and the pair 0, 1 with Rules {0, 2}.
  std::map<std::pair<int, int>, TArrowShape> arrows;
  for (int s = 0; s < n; ++s) {
    const TState &state = rules.States[static_cast<size_t>(s)];
    const auto &list = state.Rules;
    for (size_t i = 0; i < list.size(); ++i) {
      // NoState means that the rule stays, which makes a loop on s. A target outside the table
      // gets no arrow, as there is no column or box for it to point at.
      const int to = list[i].Next == NoState ? s : list[i].Next;
      if (to < 0 || to >= n) continue;
      TArrowShape &arrow = arrows[{s, to}];
      arrow.From = s;
      arrow.To = to;
      arrow.Rules.push_back(static_cast<int>(i));
      // The analysis is read by the same state and rule numbers as the rules, so it has to be made
      // from this very bot.
      const TRuleAnalysis &r = analysis.States[static_cast<size_t>(s)].Rules[i];
      arrow.Never.push_back(!r.CanApply);
      if (!words) continue;
      arrow.Lines.push_back(RuleLabel(*g.Bot, state.Nests, list[i]));
      arrow.Notes.push_back(NoteOf(r));
    }
  }
  std::vector<TArrowShape> out;
  for (auto &[pair, arrow] : arrows) out.push_back(std::move(arrow));
  return out;
}

}  // namespace

QFont GraphFont(int pixels, bool bold) {
  QFont f;
  // A size in pixels rather than points keeps the text in proportion to the boxes of the logical
  // area, whatever the screen's resolution.
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

QPainterPath ArrowStroke(const TArrowShape &arrow) {
  QPainterPathStroker stroker;
  stroker.setWidth(4);
  QPainterPath stroke = stroker.createStroke(arrow.Path);
  QPainterPath head;
  head.addPolygon(Arrowhead(arrow.Tip, arrow.TipDirection));
  return stroke.united(head);
}

QRectF StateRect(const TGraphShape &g, int state) { return g.Boxes.at(static_cast<size_t>(state)); }

namespace {

// A shape's automaton, title and states' reachability.
TGraphShape ShapeOf(const TBotRules &bot, int a, const TBotAnalysis &analysis) {
  TGraphShape g;
  g.Bot = &bot;
  g.Automaton = a;
  g.Rules = &bot.Automata[static_cast<size_t>(a)];
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  g.Title = std::string(g.Rules->Title) + " \"" + std::string(g.Rules->Name) + "\"";
  // Parent is negative when there is none. An automaton that counts as nested but has no parent
  // keeps the bare title.
  if (result.Parent >= 0)
    g.Title += ", nested in " + std::string(bot.Automata[static_cast<size_t>(result.Parent)].Title) + " state " +
               std::to_string(result.ParentState);
  else if (!result.Nested)
    g.Title += ", nested nowhere: it never runs";
  for (const TStateAnalysis &state : result.States) g.Reachable.push_back(state.Reachable);
  g.Analysis = &result;
  return g;
}

// The table's rows and columns.
constexpr qreal TableHeaderHeight = 18;
constexpr qreal TableRowHeight = 20;
constexpr qreal TableRowHeaderWidth = 196;
constexpr qreal TableMaxColumn = 34;

}  // namespace

// Title, header row, n rows, a gap of 6 and the foot: 24 + 18 + 20n + 6 + 18, so 266 for ten
// states.
qreal TableHeight(int n) { return TitleHeight + TableHeaderHeight + TableRowHeight * n + 6 + FootHeight; }

TGraphShape LayOutTable(const TBotRules &bot, int a, const TBotAnalysis &analysis, qreal width) {
  TGraphShape g = ShapeOf(bot, a, analysis);
  g.Table = true;
  const int n = static_cast<int>(g.Rules->States.size());
  g.Area = QRectF(0, 0, width, TableHeight(n));
  g.HeaderTop = TitleHeight;
  g.ColumnsLeft = 8 + TableRowHeaderWidth + 4;
  // The columns share what the row headers leave, up to TableMaxColumn, and max(n, 1) avoids
  // dividing by zero when there are no states. At width 600 the columns start at 208, so 20 states
  // get (600 - 8 - 208) / 20 = 19.2 each, while 8 states would get 48 and are held to 34.
  g.ColumnWidth = std::min(TableMaxColumn, (width - 8 - g.ColumnsLeft) / std::max(n, 1));
  const qreal top = TitleHeight + TableHeaderHeight;
  for (int s = 0; s < n; ++s) g.Boxes.emplace_back(8, top + TableRowHeight * s + 1, TableRowHeaderWidth, TableRowHeight - 2);
  // Label is the cell's rectangle here, used both for drawing and for finding the cell pointed at.
  // With columns 34 wide, the cell from state 2 to state 5 starts at x = 208 + 170 + 1 = 379 and y
  // = 42 + 40 + 1 = 83, and is 32 wide and 18 high.
  g.Arrows = CollectArrows(g, analysis.Automata[static_cast<size_t>(a)], false);
  for (TArrowShape &cell : g.Arrows)
    cell.Label = QRectF(g.ColumnsLeft + g.ColumnWidth * cell.To + 1, top + TableRowHeight * cell.From + 1,
                        g.ColumnWidth - 2, TableRowHeight - 2);
  return g;
}

// Tries the labels or cells first and the state boxes after them, so a rule wins where both lie
// under the point.
QString GraphToolTip(const TGraphShape &g, QPointF at) {
  // The rules of an arrow or a cell (or only one of them), each with its line
  // in the bot file, and under it, indented, why it never applies.
  const auto lines = [&g](const TArrowShape &arrow, int only) {
    QString text;
    const TState &state = g.Rules->States[static_cast<size_t>(arrow.From)];
    for (size_t i = 0; i < arrow.Rules.size(); ++i) {
      if (only >= 0 && static_cast<int>(i) != only) continue;
      const size_t index = static_cast<size_t>(arrow.Rules[i]);
      const TRule &rule = state.Rules[index];
      // A table's cell carries neither Lines nor Notes, so both are made now, from the rule and
      // the analysis.
      const std::string label = i < arrow.Lines.size() ? arrow.Lines[i] : RuleLabel(*g.Bot, state.Nests, rule);
      const std::string note = i < arrow.Notes.size() ? arrow.Notes[i]
                               : g.Analysis ? NoteOf(g.Analysis->States[static_cast<size_t>(arrow.From)].Rules[index])
                                            : std::string();
      if (!text.isEmpty()) text += '\n';
      if (rule.Line > 0) text += QStringLiteral("line %1: ").arg(rule.Line);
      text += QString::fromStdString(label);
      if (!note.empty()) text += QStringLiteral("\n    ") + QString::fromStdString(note);
    }
    return text;
  };
  for (const TArrowShape &arrow : g.Arrows) {
    if (!arrow.Label.contains(at)) continue;
    if (g.Table)
      return QStringLiteral("%1 -> %2:\n").arg(arrow.From).arg(arrow.To) + lines(arrow, -1);
    const int n = static_cast<int>(arrow.Rules.size());
    // The label's height is shared evenly by its lines. In a label 45 high with three lines, a
    // point 32 below the top gives 32 / 15, cut to 2, the third line. The bottom edge still counts
    // as inside and would give 3, hence the clamp.
    const int line = static_cast<int>((at.y() - arrow.Label.top()) / (arrow.Label.height() / n));
    return lines(arrow, std::clamp(line, 0, n - 1));
  }
  for (size_t s = 0; s < g.Boxes.size(); ++s)
    if (g.Boxes[s].contains(at)) {
      const TState &state = g.Rules->States[s];
      QString text = QString::fromStdString(StateCaption(*g.Rules, static_cast<int>(s))) + '\n' +
                     QString::fromStdString(EntryOf(g, static_cast<int>(s)));
      if (state.Nests >= 0)
        text += QStringLiteral("\nnests ") + QString::fromStdString(std::string(g.Bot->Automata[static_cast<size_t>(state.Nests)].Title));
      return text;
    }
  return {};
}

namespace {

// The window's fonts, for Graphviz to lay out every box and label at the
// size it is drawn in.
class TFontMeasure : public TTextMeasure {
 public:
  double Width(TGraphText kind, std::string_view text) const override {
    return Metrics(kind).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  double LineHeight(TGraphText kind) const override { return Metrics(kind).lineSpacing(); }

 private:
  // A lit label line is bold: labels have room for it.
  const QFontMetricsF &Metrics(TGraphText kind) const { return kind == TGraphText::Entry ? entry_ : bold_; }
  // These have to stay the fonts of DrawState and DrawArrow, 11 bold for captions and lit labels
  // and 10 for entry actions; otherwise the text no longer fits the room that was laid out for it.
  QFontMetricsF bold_{GraphFont(11, true)}, entry_{GraphFont(10)};
};

// Moves a place from the layout's own origin into the shape's area. LayOutGraph sends all it takes
// over through these two with one offset, so boxes, curves and labels stay together.
QPointF At(TLayoutPoint p, QPointF offset) { return QPointF(p.X, p.Y) + offset; }
QRectF At(const TLayoutRect &r, QPointF offset) { return QRectF(r.X, r.Y, r.Width, r.Height).translated(offset); }

// The space around the graph in its area, beside the title and the words of
// the last transition.
constexpr qreal GraphMargin = 8;

}  // namespace

std::optional<TGraphShape> LayOutGraph(const TBotRules &bot, int a, const TBotAnalysis &analysis, qreal width) {
  const TAutomatonLayout layout = LayOutAutomaton(bot, a, analysis, TFontMeasure());
  if (!layout.Layout.Ok) return std::nullopt;
  TGraphShape g = ShapeOf(bot, a, analysis);
  const TLayoutSize size = layout.Layout.Size;
  // The area is as wide as asked, or wider for a wide graph, with the graph in the middle. At
  // width 600, a graph of 300 by 200 gets an area 24 + 8 + 200 + 8 + 18 = 258 high and the offset
  // (150, 32); a graph 700 wide gets an area of 716 and starts at x = 8.
  g.Area = QRectF(0, 0, std::max(width, size.Width + 2 * GraphMargin),
                  TitleHeight + GraphMargin + size.Height + GraphMargin + FootHeight);
  const QPointF offset((g.Area.width() - size.Width) / 2, TitleHeight + GraphMargin);
  g.Captions = layout.Captions;
  g.Entries = layout.Entries;
  // The nodes are taken to come one per state and in state order, since Boxes is read by state
  // number from here on.
  for (const TLayoutRect &box : layout.Layout.Nodes) g.Boxes.push_back(At(box, offset));
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  // Arrows and Edges run in parallel. Each arrow carries a single rule, so two rules between the
  // same states stay two arrows here, unlike in CollectArrows.
  for (size_t i = 0; i < layout.Arrows.size(); ++i) {
    const TRuleArrow &rule = layout.Arrows[i];
    const TLayoutEdge &edge = layout.Layout.Edges[i];
    TArrowShape arrow;
    arrow.From = rule.From;
    arrow.To = rule.To;
    arrow.Rules = {rule.Rule};
    arrow.Lines = {rule.Line};
    const TRuleAnalysis &r = result.States[static_cast<size_t>(rule.From)].Rules[static_cast<size_t>(rule.Rule)];
    arrow.Notes = {NoteOf(r)};
    arrow.Never = {!r.CanApply};
    // The curve is a start point followed by groups of three: two control points and an end, as
    // cubicTo takes them. Seven points make two segments, from k = 1 and k = 4.
    arrow.Path = QPainterPath(At(edge.Curve[0], offset));
    for (size_t k = 1; k + 2 < edge.Curve.size(); k += 3)
      arrow.Path.cubicTo(At(edge.Curve[k], offset), At(edge.Curve[k + 1], offset), At(edge.Curve[k + 2], offset));
    arrow.Tip = At(edge.Tip, offset);
    // The head points from the curve's end to the tip. Were the two the same point, Unit would
    // turn it to the right.
    arrow.TipDirection = arrow.Tip - At(edge.Curve.back(), offset);
    arrow.Label = At(edge.Label, offset);
    g.Arrows.push_back(std::move(arrow));
  }
  for (const TOverlap &o : Overlaps(layout.Layout)) g.Crowded += o.Kind != TOverlap::StateOnState;
  return g;
}

namespace {

void DrawState(QPainter &p, const TGraphShape &g, int s, bool current) {
  const QRectF &box = g.Boxes[static_cast<size_t>(s)];
  const QColor ink = g.Reachable[static_cast<size_t>(s)] ? GraphInk : NeverInk;
  QPen pen(ink, current ? 2.5 : 1.2);
  if (!g.Reachable[static_cast<size_t>(s)]) pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.setBrush(current ? CurrentFill : QColor(Qt::white));
  p.drawRoundedRect(box, 10, 10);
  p.setPen(ink);
  p.setFont(GraphFont(11, true));
  // The caption over the entry actions, about the box's middle (a box beside
  // many loops is higher).
  const qreal middle = box.center().y();
  p.drawText(QRectF(box.left(), middle - 17, box.width(), 17), Qt::AlignCenter,
             QString::fromStdString(StateCaption(*g.Rules, s)));
  p.setFont(GraphFont(10));
  p.drawText(QRectF(box.left(), middle, box.width(), 17), Qt::AlignCenter, QString::fromStdString(EntryOf(g, s)));
}

// litLine is an index in arrow.Lines, or -1 for an arrow drawn plain. This is for graph shapes
// only: a table's cell has no Lines, and the label's height is divided by their number.
void DrawArrow(QPainter &p, const TArrowShape &arrow, int litLine) {
  const bool hot = litLine >= 0;
  // An arrow whose every rule can never apply is grey and dashed.
  const bool never = std::all_of(arrow.Never.begin(), arrow.Never.end(), [](bool n) { return n; });
  const QColor ink = hot ? LitInk : never ? NeverInk : GraphInk;
  QPen pen(ink, hot ? 2.5 : 1.2);
  if (never && !hot) pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow.Path);
  // A thin solid pen again, as a dashed or thick one would break up or swell the arrowhead's
  // outline.
  p.setPen(QPen(ink, 1));
  p.setBrush(ink);
  p.drawPolygon(Arrowhead(arrow.Tip, arrow.TipDirection));
  const qreal lineHeight = arrow.Label.height() / static_cast<qreal>(arrow.Lines.size());
  for (size_t i = 0; i < arrow.Lines.size(); ++i) {
    const bool lit = static_cast<int>(i) == litLine;
    p.setFont(GraphFont(11, lit));
    p.setPen(lit ? LitInk : arrow.Never[i] ? NeverInk : GraphInk);
    p.drawText(QRectF(arrow.Label.left() + 2, arrow.Label.top() + lineHeight * static_cast<qreal>(i),
                      arrow.Label.width(), lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(arrow.Lines[i]));
  }
}

}  // namespace

namespace {

const QColor TableCellFill(0xE4, 0xEC, 0xF8);
const QColor TableStripe(0xF6, 0xF6, 0xF6);
const QColor TableGrid(0xDC, 0xDC, 0xDC);

// A state's row header: its number and caption, cut to the width.
void DrawTableState(QPainter &p, const TGraphShape &g, int s, bool current) {
  const QRectF &box = g.Boxes[static_cast<size_t>(s)];
  const bool reachable = g.Reachable[static_cast<size_t>(s)];
  const QColor ink = reachable ? GraphInk : NeverInk;
  QPen pen(ink, current ? 2 : 1);
  if (!reachable) pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.setBrush(current ? CurrentFill : QColor(Qt::white));
  p.drawRoundedRect(box, 5, 5);
  p.setPen(ink);
  const QFont font = GraphFont(11, true);
  p.setFont(font);
  const QRectF text = box.adjusted(6, 0, -4, 0);
  // The nested automaton's title goes after the caption, so it is the first to be lost when the
  // text is cut.
  std::string caption = StateCaption(*g.Rules, s);
  if (g.Rules->States[static_cast<size_t>(s)].Nests >= 0)
    caption += " [" + std::string(g.Bot->Automata[static_cast<size_t>(g.Rules->States[static_cast<size_t>(s)].Nests)].Title) + "]";
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(QString::fromStdString(caption), Qt::ElideRight, text.width()));
}

// A cell: how many rules lead from its row's state to its column's. The
// counts' texts are laid out once per drawing (a table has hundreds of cells
// and few different counts).
void DrawTableCell(QPainter &p, const TArrowShape &cell, bool lit, std::map<int, QStaticText> &counts) {
  const bool never = std::all_of(cell.Never.begin(), cell.Never.end(), [](bool n) { return n; });
  p.setPen(lit ? QPen(LitInk, 2) : QPen(never ? NeverInk : TableGrid, 1, never ? Qt::DashLine : Qt::SolidLine));
  p.setBrush(lit ? QColor(Qt::white) : never ? QColor(Qt::white) : TableCellFill);
  p.drawRect(cell.Label);
  p.setPen(lit ? LitInk : never ? NeverInk : GraphInk);
  p.setFont(GraphFont(11, lit));
  const int n = static_cast<int>(cell.Rules.size());
  // The key is the count alone, while the size used for centring is measured in the font of the
  // first use. So one map may serve lit cells, which are bold, or plain ones, but not both; each
  // caller has its own.
  auto text = counts.find(n);
  if (text == counts.end()) {
    text = counts.emplace(n, QStaticText(QString::number(n))).first;
    text->second.setTextFormat(Qt::PlainText);
    text->second.prepare(p.transform(), p.font());
  }
  const QSizeF size = text->second.size();
  p.drawStaticText(cell.Label.center() - QPointF(size.width() / 2, size.height() / 2), text->second);
}

// Painted from the bottom up: stripes, column lines, header, then the cells and row headers over
// them. Nothing is lit or current here, as DrawGraphLive adds that on top.
void DrawTableStill(QPainter &p, const TGraphShape &g) {
  const int n = static_cast<int>(g.Boxes.size());
  const qreal top = g.HeaderTop + TableHeaderHeight;
  const qreal right = g.ColumnsLeft + g.ColumnWidth * n;
  // Stripes along the rows, a line between the columns.
  for (int s = 0; s < n; s += 2) p.fillRect(QRectF(4, top + TableRowHeight * s, right - 2, TableRowHeight), TableStripe);
  p.setPen(TableGrid);
  for (int c = 0; c <= n; ++c)
    p.drawLine(QPointF(g.ColumnsLeft + g.ColumnWidth * c, g.HeaderTop + 2),
               QPointF(g.ColumnsLeft + g.ColumnWidth * c, top + TableRowHeight * n));
  p.setPen(GraphFaint);
  p.setFont(GraphFont(10));
  p.drawText(QRectF(8, g.HeaderTop, TableRowHeaderWidth, TableHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("state, and the rules to each next state:"));
  p.setPen(GraphInk);
  p.setFont(GraphFont(10, true));
  for (int c = 0; c < n; ++c)
    p.drawText(QRectF(g.ColumnsLeft + g.ColumnWidth * c, g.HeaderTop, g.ColumnWidth, TableHeaderHeight),
               Qt::AlignCenter, QString::number(c));
  std::map<int, QStaticText> counts;
  for (const TArrowShape &cell : g.Arrows) DrawTableCell(p, cell, false, counts);
  for (int s = 0; s < n; ++s) DrawTableState(p, g, s, false);
}

}  // namespace

void DrawGraphStill(QPainter &p, const TGraphShape &g) {
  p.setPen(GraphInk);
  p.setFont(GraphFont(14, true));
  p.drawText(g.Area.adjusted(8, 2, -8, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(g.Title));
  if (g.Table) return DrawTableStill(p, g);
  for (const TArrowShape &arrow : g.Arrows) DrawArrow(p, arrow, -1);
  for (size_t s = 0; s < g.Boxes.size(); ++s) DrawState(p, g, static_cast<int>(s), false);
}

void DrawGraphLive(QPainter &p, const TGraphShape &g, const TGraphLive &live) {
  if (g.Table) {
    std::map<int, QStaticText> counts;
    // live.Rule counts within the rules of live.From, so both have to match: the same number in
    // another state is another rule.
    if (live.Lit)
      for (const TArrowShape &cell : g.Arrows)
        if (cell.From == live.From && std::find(cell.Rules.begin(), cell.Rules.end(), live.Rule) != cell.Rules.end())
          DrawTableCell(p, cell, true, counts);
    if (live.Current >= 0 && static_cast<size_t>(live.Current) < g.Boxes.size()) DrawTableState(p, g, live.Current, true);
  } else {
    if (live.Lit)
      for (const TArrowShape &arrow : g.Arrows) {
        if (arrow.From != live.From) continue;
        for (size_t i = 0; i < arrow.Rules.size(); ++i) {
          if (arrow.Rules[i] != live.Rule) continue;
          p.fillRect(arrow.Label, Qt::white);  // the label stands alone: nothing else is under it
          DrawArrow(p, arrow, static_cast<int>(i));
          // The thick arrow may run into the boxes at its ends, so both are drawn again over it.
          // They come back without the current mark, which is why the current state is drawn after
          // this loop.
          DrawState(p, g, arrow.From, false);
          DrawState(p, g, arrow.To, false);
        }
      }
    if (live.Current >= 0 && static_cast<size_t>(live.Current) < g.Boxes.size()) DrawState(p, g, live.Current, true);
  }
  // Both layouts leave FootHeight free at the bottom of the area for these words.
  p.setFont(GraphFont(11));
  p.setPen(live.Lit ? LitInk : GraphFaint);
  p.drawText(g.Area.adjusted(8, 0, -8, -2), Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(live.Last));
}
