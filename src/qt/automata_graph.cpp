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
  return l > 0 ? v / l : QPointF(1, 0);
}

// Where the ray from the centre of a box toward `toward` leaves the box.
QPointF BoxEdge(const QRectF &box, QPointF toward) {
  const QPointF c = box.center();
  const QPointF d = toward - c;
  const qreal sx = d.x() != 0 ? box.width() / 2 / std::abs(d.x()) : 1e9;
  const qreal sy = d.y() != 0 ? box.height() / 2 / std::abs(d.y()) : 1e9;
  return c + d * std::min(sx, sy);
}

QPolygonF Arrowhead(QPointF tip, QPointF direction) {
  const QPointF u = Unit(direction), n(-u.y(), u.x());
  QPolygonF head;
  head << tip << tip - u * 9 + n * 4 << tip - u * 9 - n * 4;
  return head;
}

std::string Caption(const TAutomatonRules &rules, int s) {
  return std::to_string(s) + ": " + std::string(rules.States[static_cast<size_t>(s)].Caption);
}

// Why a rule never applies, or why its choice of the next state is always
// replaced; "" when neither.
std::string NoteOf(const TRuleAnalysis &r) {
  if (!r.CanApply) return "never applies: " + r.WhyNot;
  if (!r.ChoiceReplaced.empty()) return "never changes the state: " + r.ChoiceReplaced;
  return "";
}

std::string EntryText(const TGraphShape &g, int s) {
  const TState &state = g.Rules->States[static_cast<size_t>(s)];
  std::string entry = RefsText(*g.Bot, state.Nests, state.Entry);
  entry = entry.empty() ? "no entry action" : "entry: " + entry;
  if (!g.Reachable[static_cast<size_t>(s)]) entry += " (never entered)";
  return entry;
}

// The states at their places, a box each, wide enough for its words.
void PlaceStates(TGraphShape &g, std::span<const TStatePlace> places) {
  const QFontMetricsF caption(GraphFont(11, true)), entry(GraphFont(10));
  const int n = static_cast<int>(g.Rules->States.size());
  for (int s = 0; s < n; ++s) {
    const TStatePlace place = places[static_cast<size_t>(s)];
    const qreal w = std::max({qreal(90), caption.horizontalAdvance(QString::fromStdString(Caption(*g.Rules, s))) + 16,
                              entry.horizontalAdvance(QString::fromStdString(EntryText(g, s))) + 16});
    g.Boxes.emplace_back(place.X - w / 2, place.Y - BoxHeight / 2, w, BoxHeight);
  }
}

// One arrow per pair of states that a rule joins, a label line per rule, in
// the order of the states and their rules.
// words: each rule's label line and note too (a table makes them only when
// pointed at).
std::vector<TArrowShape> CollectArrows(const TGraphShape &g, const TAutomatonAnalysis &analysis, bool words) {
  const TAutomatonRules &rules = *g.Rules;
  const int n = static_cast<int>(rules.States.size());
  std::map<std::pair<int, int>, TArrowShape> arrows;
  for (int s = 0; s < n; ++s) {
    const TState &state = rules.States[static_cast<size_t>(s)];
    const auto &list = state.Rules;
    for (size_t i = 0; i < list.size(); ++i) {
      const int to = list[i].Next == NoState ? s : list[i].Next;
      if (to < 0 || to >= n) continue;
      TArrowShape &arrow = arrows[{s, to}];
      arrow.From = s;
      arrow.To = to;
      arrow.Rules.push_back(static_cast<int>(i));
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

// A loop out of the box's edge on the side `out` and back into it.
void ShapeLoop(TArrowShape &arrow, const QRectF &box, QPointF out) {
  out = Unit(out);
  const QPointF side(-out.y(), out.x());
  const QPointF at = BoxEdge(box, box.center() + out * 1000);
  const QPointF start = at + side * 9, end = at - side * 9;
  const QPointF c1 = start + out * 44 + side * 16, c2 = end + out * 44 - side * 16;
  arrow.Path = QPainterPath(start);
  arrow.Path.cubicTo(c1, c2, end);
  arrow.Tip = end;
  arrow.TipDirection = end - c2;
}

// An arc from one box to another, bent by `bend` of its length to its left
// (to its right when bend < 0).
void ShapeArc(TArrowShape &arrow, const QRectF &from, const QRectF &to, qreal bend) {
  const QPointF d = to.center() - from.center();
  const QPointF normal = QPointF(d.y(), -d.x()) / Length(d);
  const QPointF ctrl = (from.center() + to.center()) / 2 + normal * Length(d) * bend;
  const QPointF start = BoxEdge(from, ctrl), end = BoxEdge(to, ctrl);
  arrow.Path = QPainterPath(start);
  arrow.Path.quadTo(ctrl, end);
  arrow.Tip = end;
  arrow.TipDirection = end - ctrl;
}

QSizeF LabelSize(const std::vector<std::string> &lines) {
  const QFontMetricsF bold(GraphFont(11, true));  // a lit line is bold: room for it
  qreal width = 0;
  for (const std::string &line : lines) width = std::max(width, bold.horizontalAdvance(QString::fromStdString(line)));
  return {width + 4, bold.lineSpacing() * static_cast<qreal>(lines.size())};
}

// The label of an arrow: the first place along it, nearest its middle, where
// it touches nothing drawn or placed so far.
void PlaceLabel(TGraphShape &g, TArrowShape &arrow, const QRectF &free, const std::vector<QPainterPath> &strokes,
                const std::vector<QRectF> &strokeBounds, std::vector<QRectF> &taken) {
  const QSizeF size = LabelSize(arrow.Lines);
  auto clashes = [&](const QRectF &r) {
    int n = free.contains(r) ? 0 : 100;
    for (const QRectF &box : g.Boxes) n += r.intersects(box.adjusted(-3, -3, 3, 3));
    for (const QRectF &other : taken) n += r.intersects(other.adjusted(-2, -2, 2, 2));
    // A stroke whose bounds the label misses cannot touch it.
    for (size_t i = 0; i < strokes.size(); ++i) n += strokeBounds[i].intersects(r) && strokes[i].intersects(r);
    return n;
  };
  const bool loop = arrow.From == arrow.To;
  QRectF best;
  int bestClashes = 1 << 30;
  // Near the arrow first, then nearer its middle: a label far from its arrow
  // could be read as another's.
  for (qreal d : {3.0, 8.0, 14.0, 22.0, 32.0})
    for (qreal t : {0.5, 0.42, 0.58, 0.34, 0.66, 0.26, 0.74, 0.2, 0.8}) {
      const QPointF at = arrow.Path.pointAtPercent(t);
      const QPointF along = Unit(arrow.Path.pointAtPercent(std::min(1.0, t + 0.01)) -
                                 arrow.Path.pointAtPercent(std::max(0.0, t - 0.01)));
      QPointF normal(along.y(), -along.x());
      // A loop's label goes outside it first; an arc's on its outer side first.
      const QPointF mid = (arrow.Path.pointAtPercent(0) + arrow.Path.pointAtPercent(1)) / 2;
      if (QPointF::dotProduct(normal, at - mid) < 0) normal = -normal;
      for (QPointF n : {normal, -normal}) {
        if (loop && n == -normal && t == 0.5) continue;  // not inside the loop
        const qreal reach = std::abs(n.x()) * size.width() / 2 + std::abs(n.y()) * size.height() / 2;
        const QPointF centre = at + n * (d + reach);
        const QRectF r(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
        const int c = clashes(r);
        if (c < bestClashes) {
          bestClashes = c;
          best = r;
        }
        if (c == 0) {
          arrow.Label = r;
          taken.push_back(r);
          return;
        }
      }
  }
  ++g.Crowded;
  arrow.Label = best;
  taken.push_back(best);
}

}  // namespace

QFont GraphFont(int pixels, bool bold) {
  QFont f;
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

std::vector<TStatePlace> RingPlaces(int n, QSizeF size) {
  std::vector<TStatePlace> places;
  const QPointF centre(size.width() / 2, TitleHeight + (size.height() - TitleHeight - FootHeight) / 2);
  // A ring of a few states leaves room at its sides for a box, its loop and
  // the loop's label; a larger ring needs the width for its states.
  const qreal rx = size.width() / 2 - (n <= 8 ? 120 : 90), ry = (size.height() - TitleHeight - FootHeight) / 2 - 34;
  for (int s = 0; s < n; ++s) {
    const qreal angle = n == 1 ? M_PI : M_PI + 2 * M_PI * s / n;
    const QPointF at = centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
    // A loop points away from the middle; at the top and the bottom of the
    // ring, where the area ends just beyond the box, it points sideways.
    QPointF out = n == 1 ? QPointF(0, 1) : Unit(at - centre);
    if (n > 1 && std::abs(std::sin(angle)) > 0.9) out = QPointF(at.x() < centre.x() - 1 ? -1 : 1, 0);
    places.push_back({at.x(), at.y(), out.x(), out.y()});
  }
  return places;
}

namespace {

// A shape's automaton, title and states' reachability.
TGraphShape ShapeOf(const TBotRules &bot, int a, const TBotAnalysis &analysis) {
  TGraphShape g;
  g.Bot = &bot;
  g.Automaton = a;
  g.Rules = &bot.Automata[static_cast<size_t>(a)];
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  g.Title = std::string(g.Rules->Title) + " \"" + std::string(g.Rules->Name) + "\"";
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

bool DrawnAsTable(const TAutomatonRules &rules) {
  size_t count = 0;
  for (const TState &state : rules.States) count += state.Rules.size();
  return rules.States.size() > static_cast<size_t>(TableStates) || count > static_cast<size_t>(TableRules);
}

qreal TableHeight(int n) { return TitleHeight + TableHeaderHeight + TableRowHeight * n + 6 + FootHeight; }

TGraphShape LayOutTable(const TBotRules &bot, int a, const TBotAnalysis &analysis, qreal width) {
  TGraphShape g = ShapeOf(bot, a, analysis);
  g.Table = true;
  const int n = static_cast<int>(g.Rules->States.size());
  g.Area = QRectF(0, 0, width, TableHeight(n));
  g.HeaderTop = TitleHeight;
  g.ColumnsLeft = 8 + TableRowHeaderWidth + 4;
  g.ColumnWidth = std::min(TableMaxColumn, (width - 8 - g.ColumnsLeft) / std::max(n, 1));
  const qreal top = TitleHeight + TableHeaderHeight;
  for (int s = 0; s < n; ++s) g.Boxes.emplace_back(8, top + TableRowHeight * s + 1, TableRowHeaderWidth, TableRowHeight - 2);
  g.Arrows = CollectArrows(g, analysis.Automata[static_cast<size_t>(a)], false);
  for (TArrowShape &cell : g.Arrows)
    cell.Label = QRectF(g.ColumnsLeft + g.ColumnWidth * cell.To + 1, top + TableRowHeight * cell.From + 1,
                        g.ColumnWidth - 2, TableRowHeight - 2);
  return g;
}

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
    const int line = static_cast<int>((at.y() - arrow.Label.top()) / (arrow.Label.height() / n));
    return lines(arrow, std::clamp(line, 0, n - 1));
  }
  for (size_t s = 0; s < g.Boxes.size(); ++s)
    if (g.Boxes[s].contains(at)) {
      const TState &state = g.Rules->States[s];
      QString text = QString::fromStdString(Caption(*g.Rules, static_cast<int>(s))) + '\n' +
                     QString::fromStdString(EntryText(g, static_cast<int>(s)));
      if (state.Nests >= 0)
        text += QStringLiteral("\nnests ") + QString::fromStdString(std::string(g.Bot->Automata[static_cast<size_t>(state.Nests)].Title));
      return text;
    }
  return {};
}

TGraphShape LayOutGraph(const TBotRules &bot, int a, const TBotAnalysis &analysis, QSizeF size,
                        std::span<const TStatePlace> places) {
  TGraphShape g = ShapeOf(bot, a, analysis);
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  g.Area = QRectF(QPointF(0, 0), size);
  std::vector<TStatePlace> all(places.begin(), places.end());
  if (all.size() < g.Rules->States.size()) {
    all = RingPlaces(static_cast<int>(g.Rules->States.size()), size);
    std::copy(places.begin(), places.end(), all.begin());
  }
  PlaceStates(g, all);
  g.Arrows = CollectArrows(g, result, true);
  QPointF centre;
  for (const QRectF &box : g.Boxes) centre += box.center() / static_cast<qreal>(g.Boxes.size());
  for (TArrowShape &arrow : g.Arrows) {
    const QRectF &from = g.Boxes[static_cast<size_t>(arrow.From)];
    if (arrow.From == arrow.To) {
      const size_t s = static_cast<size_t>(arrow.From);
      const QPointF out = s < all.size() ? QPointF(all[s].LoopX, all[s].LoopY) : QPointF(0, 1);
      ShapeLoop(arrow, from, out);
      continue;
    }
    const bool bothWays = std::any_of(g.Arrows.begin(), g.Arrows.end(), [&](const TArrowShape &a) {
      return a.From == arrow.To && a.To == arrow.From;
    });
    const QRectF &to = g.Boxes[static_cast<size_t>(arrow.To)];
    // An arrow along the outside of the graph bends outward, both arrows of a
    // pair of states, the one nearer and the other farther; an arrow through
    // the middle bends to its left, so that the two of a pair part.
    const QPointF d = to.center() - from.center();
    const QPointF left = QPointF(d.y(), -d.x()) / Length(d);
    const qreal outward = QPointF::dotProduct(left, (from.center() + to.center()) / 2 - centre);
    qreal bend = bothWays ? 0.13 : 0.06;
    if (std::abs(outward) > 0.15 * Length(d)) {
      const qreal size = !bothWays ? 0.08 : arrow.From < arrow.To ? 0.06 : 0.2;
      bend = outward > 0 ? size : -size;
    }
    ShapeArc(arrow, from, to, bend);
  }
  std::vector<QPainterPath> strokes;
  std::vector<QRectF> strokeBounds;
  for (const TArrowShape &arrow : g.Arrows) {
    strokes.push_back(ArrowStroke(arrow));
    strokeBounds.push_back(strokes.back().boundingRect());
  }
  const QRectF free = g.Area.adjusted(2, TitleHeight, -2, -FootHeight);
  std::vector<QRectF> taken;
  // Loops first: their labels have the fewest good places.
  for (int pass = 0; pass < 2; ++pass)
    for (TArrowShape &arrow : g.Arrows)
      if ((arrow.From == arrow.To) == (pass == 0)) PlaceLabel(g, arrow, free, strokes, strokeBounds, taken);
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
  p.drawText(box.adjusted(0, 3, 0, -20), Qt::AlignCenter, QString::fromStdString(Caption(*g.Rules, s)));
  p.setFont(GraphFont(10));
  p.drawText(box.adjusted(0, 20, 0, -3), Qt::AlignCenter, QString::fromStdString(EntryText(g, s)));
}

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
  std::string caption = Caption(*g.Rules, s);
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
  auto text = counts.find(n);
  if (text == counts.end()) {
    text = counts.emplace(n, QStaticText(QString::number(n))).first;
    text->second.setTextFormat(Qt::PlainText);
    text->second.prepare(p.transform(), p.font());
  }
  const QSizeF size = text->second.size();
  p.drawStaticText(cell.Label.center() - QPointF(size.width() / 2, size.height() / 2), text->second);
}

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
          DrawState(p, g, arrow.From, false);
          DrawState(p, g, arrow.To, false);
        }
      }
    if (live.Current >= 0 && static_cast<size_t>(live.Current) < g.Boxes.size()) DrawState(p, g, live.Current, true);
  }
  p.setFont(GraphFont(11));
  p.setPen(live.Lit ? LitInk : GraphFaint);
  p.drawText(g.Area.adjusted(8, 0, -8, -2), Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(live.Last));
}
