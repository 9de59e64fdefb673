#include "qt/automataform.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "bot/attack.h"
#include "bot/monstr.h"
#include "watch/automaton_text.h"
#include "qt/keymap.h"
#include "base/vkeys.h"

namespace {

constexpr int FormWidth = 1300;
constexpr int FormHeight = 620;
constexpr qreal MonsterPanelWidth = 450;
constexpr qreal InputsHeight = 64;

// Where each state stands in its panel, and the side its loop goes to.
struct TPlace {
  qreal x, y;
  QPointF loop;
};
const TPlace MonsterPlaces[] = {{100, 340, {0, -1}}, {320, 210, {0, -1}}, {320, 470, {0, 1}}};
const TPlace AttackPlaces[] = {{110, 330, {0, -1}}, {360, 190, {0, -1}}, {545, 330, {1, 0}}, {360, 470, {0, 1}}};

const QColor Ink(0x20, 0x20, 0x20);
const QColor Faint(0x70, 0x70, 0x70);
const QColor LitInk(0xD0, 0x10, 0x10);
const QColor CurrentFill(0xFF, 0xD0, 0x30);
const QColor OnFill(0x30, 0xC0, 0x30);
const QColor OffFill(0xC8, 0xC8, 0xC8);

QFont Font(int pixels, bool bold = false) {
  QFont f;
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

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

void Arrowhead(QPainter &p, QPointF tip, QPointF direction) {
  const QPointF u = Unit(direction), n(-u.y(), u.x());
  QPolygonF head;
  head << tip << tip - u * 9 + n * 4 << tip - u * 9 - n * 4;
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
}

struct TLabelLines {
  QPointF anchor, side;  // placed beside the anchor, on the side that `side` points to
  std::vector<std::string> lines;
};

QRectF LabelRect(const TLabelLines &l) {
  const QFontMetricsF bold(Font(11, true));
  qreal width = 0;
  for (const std::string &line : l.lines)
    width = std::max(width, bold.horizontalAdvance(QString::fromStdString(line)));
  width += 4;
  const qreal height = bold.height() * static_cast<qreal>(l.lines.size());
  qreal x = l.anchor.x() - width / 2, y = l.anchor.y() - height / 2;
  if (l.side.x() > 0.35) x = l.anchor.x();
  if (l.side.x() < -0.35) x = l.anchor.x() - width;
  if (l.side.y() > 0.35) y = l.anchor.y();
  if (l.side.y() < -0.35) y = l.anchor.y() - height;
  return QRectF(x, y, width, height);
}

void DrawLabels(QPainter &p, const TLabelLines &l, int litLine) {
  const QRectF box = LabelRect(l);
  const qreal lineHeight = box.height() / static_cast<qreal>(l.lines.size());
  for (size_t i = 0; i < l.lines.size(); ++i) {
    const bool lit = static_cast<int>(i) == litLine;
    p.setFont(Font(11, lit));
    p.setPen(lit ? LitInk : Ink);
    p.drawText(QRectF(box.left(), box.top() + lineHeight * static_cast<qreal>(i), box.width(), lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(l.lines[i]));
  }
}

}  // namespace

// An automaton laid out in its panel: a box per state, an arrow per pair of
// states that a rule joins (a loop for a rule that stays), a label line per rule.
struct TArrowShape {
  int From, To;
  std::vector<int> Rules;  // index in the rules of From, one per label line
  QPainterPath Path;
  QPointF Tip, TipDirection;
  TLabelLines Labels;
};

struct TGraphShape {
  const TAutomatonRules *Rules;
  QRectF Area;
  std::vector<QRectF> Boxes;
  std::vector<TArrowShape> Arrows;
};

namespace {

// The states at their places, a box each; a table with more states than
// places puts them on an ellipse. Returns the side each state's loop goes to.
std::vector<QPointF> PlaceStates(TGraphShape &g, std::span<const TPlace> places) {
  const TAutomatonRules &rules = *g.Rules;
  const QRectF &area = g.Area;
  const int n = static_cast<int>(rules.States.size());
  const QPointF centre(area.center().x(), area.top() + 120 + (area.height() - 120) / 2);
  std::vector<QPointF> loops;
  const QFontMetricsF metrics(Font(11, true));
  for (int s = 0; s < n; ++s) {
    QPointF at;
    if (static_cast<size_t>(n) <= places.size()) {
      const TPlace &place = places[static_cast<size_t>(s)];
      at = area.topLeft() + QPointF(place.x, place.y);
      loops.push_back(place.loop);
    } else {
      const qreal a = std::numbers::pi + 2 * std::numbers::pi * s / n;
      at = centre + QPointF((area.width() / 2 - 120) * std::cos(a), ((area.height() - 120) / 2 - 60) * std::sin(a));
      loops.push_back(Unit(at - centre));
    }
    const TStateRules &state = rules.States[static_cast<size_t>(s)];
    const QString caption = QString::fromStdString(std::to_string(s) + ": " + state.Caption);
    const qreal w = std::max<qreal>(90, metrics.horizontalAdvance(caption) + 16);
    g.Boxes.emplace_back(at.x() - w / 2, at.y() - 20, w, 40);
  }
  return loops;
}

// One arrow per pair of states that a rule joins, a label line per rule, in
// the order of the states and their rules.
std::map<std::pair<int, int>, TArrowShape> CollectArrows(const TAutomatonRules &rules) {
  const int n = static_cast<int>(rules.States.size());
  std::map<std::pair<int, int>, TArrowShape> arrows;
  for (int s = 0; s < n; ++s) {
    const auto &ruleList = rules.States[static_cast<size_t>(s)].Rules;
    for (size_t i = 0; i < ruleList.size(); ++i) {
      const TRule &rule = ruleList[i];
      const int to = rule.Next == NoState ? s : rule.Next;
      if (to < 0 || to >= n) continue;
      TArrowShape &arrow = arrows[{s, to}];
      arrow.From = s;
      arrow.To = to;
      arrow.Rules.push_back(static_cast<int>(i));
      arrow.Labels.lines.push_back(RuleLabel(rule));
    }
  }
  return arrows;
}

// A loop out of the box on the side `out` and back into it.
void ShapeLoop(TArrowShape &arrow, const QRectF &box, QPointF out) {
  const QPointF side(-out.y(), out.x());
  const QPointF start = BoxEdge(box, box.center() + out * 100 + side * 40);
  const QPointF end = BoxEdge(box, box.center() + out * 100 - side * 40);
  const QPointF c1 = start + out * 50 + side * 16, c2 = end + out * 50 - side * 16;
  arrow.Path = QPainterPath(start);
  arrow.Path.cubicTo(c1, c2, end);
  arrow.Tip = end;
  arrow.TipDirection = end - c2;
  arrow.Labels.anchor = (start + end) / 2 + out * 42;
  arrow.Labels.side = out;
}

// An arc from one box to another, bent to its left, so that the arrows of a
// pair of states that lead both ways stay apart.
void ShapeArc(TArrowShape &arrow, const QRectF &from, const QRectF &to) {
  const QPointF d = to.center() - from.center();
  const QPointF normal = QPointF(d.y(), -d.x()) / Length(d);
  const QPointF ctrl = (from.center() + to.center()) / 2 + normal * Length(d) * 0.18;
  const QPointF start = BoxEdge(from, ctrl), end = BoxEdge(to, ctrl);
  arrow.Path = QPainterPath(start);
  arrow.Path.quadTo(ctrl, end);
  arrow.Tip = end;
  arrow.TipDirection = end - ctrl;
  arrow.Labels.anchor = start * 0.25 + ctrl * 0.5 + end * 0.25 + normal * 4;
  arrow.Labels.side = normal;
}

TGraphShape LayOut(const TAutomatonRules &rules, QRectF area, std::span<const TPlace> places) {
  TGraphShape g{&rules, area, {}, {}};
  const std::vector<QPointF> loops = PlaceStates(g, places);
  for (auto &[pair, arrow] : CollectArrows(rules)) {
    const QRectF &from = g.Boxes[static_cast<size_t>(arrow.From)];
    if (arrow.From == arrow.To)
      ShapeLoop(arrow, from, loops[static_cast<size_t>(arrow.From)]);
    else
      ShapeArc(arrow, from, g.Boxes[static_cast<size_t>(arrow.To)]);
    g.Arrows.push_back(std::move(arrow));
  }
  return g;
}

void DrawArrow(QPainter &p, const TArrowShape &arrow, int litLine) {
  const bool hot = litLine >= 0;
  p.setPen(QPen(hot ? LitInk : Ink, hot ? 3 : 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow.Path);
  Arrowhead(p, arrow.Tip, arrow.TipDirection);
  if (hot) p.fillRect(LabelRect(arrow.Labels), Qt::white);
  DrawLabels(p, arrow.Labels, litLine);
}

void DrawState(QPainter &p, const TGraphShape &g, int s, bool current) {
  const QRectF &box = g.Boxes[static_cast<size_t>(s)];
  p.setPen(QPen(Ink, current ? 2.5 : 1.2));
  p.setBrush(current ? CurrentFill : QColor(Qt::white));
  p.drawRoundedRect(box, 10, 10);
  const TStateRules &state = g.Rules->States[static_cast<size_t>(s)];
  p.setFont(Font(11, true));
  p.drawText(box.adjusted(0, 3, 0, -20), Qt::AlignCenter,
             QString::fromStdString(std::to_string(s) + ": " + state.Caption));
  const std::string entry = ActionsText(state.Entry);
  p.setFont(Font(10));
  p.drawText(box.adjusted(0, 20, 0, -3), Qt::AlignCenter,
             QString::fromStdString(entry.empty() ? "no entry action" : "entry: " + entry));
}

void DrawStill(QPainter &p, const TGraphShape &g) {
  const TAutomatonRules &rules = *g.Rules;
  p.setPen(Ink);
  p.setFont(Font(14, true));
  p.drawText(g.Area.adjusted(12, 6, -8, 0), Qt::AlignLeft | Qt::AlignTop,
             QString::fromStdString(std::string(rules.Title) + " " + rules.Name));
  p.setPen(Faint);
  p.setFont(Font(10));
  QString legend;
  for (const std::string &line : LegendLines(rules)) legend += QString::fromStdString(line) + "\n";
  p.drawText(g.Area.adjusted(12, 26, -8, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             legend + QString::fromStdString(rules.Note));
  for (const TArrowShape &arrow : g.Arrows) DrawArrow(p, arrow, -1);
  for (size_t s = 0; s < g.Boxes.size(); ++s) DrawState(p, g, static_cast<int>(s), false);
}

// The current state, the arrow of the last transition while it is lit, and
// that transition in words.
void DrawLive(QPainter &p, const TGraphShape &g, int32_t current, const TTakenTransition &last, bool lit) {
  if (lit)
    for (const TArrowShape &arrow : g.Arrows) {
      if (arrow.From != last.From) continue;
      for (size_t line = 0; line < arrow.Rules.size(); ++line)
        if (arrow.Rules[line] == last.Rule) {
          DrawArrow(p, arrow, static_cast<int>(line));
          DrawState(p, g, arrow.From, false);
          DrawState(p, g, arrow.To, false);
        }
    }
  if (current >= 0 && static_cast<size_t>(current) < g.Boxes.size()) DrawState(p, g, current, true);
  p.setFont(Font(11));
  p.setPen(lit ? LitInk : Faint);
  const std::string said = last.Taken ? "last transition: " + std::to_string(last.From) + " -> " +
                                            std::to_string(last.To) + " on e" + std::to_string(last.Event) +
                                            ", frame " + std::to_string(last.Frame)
                                      : "no transition yet";
  p.drawText(g.Area.adjusted(12, 0, -8, -6), Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(said));
}

}  // namespace

TAutomataForm::TAutomataForm(QWidget *parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Automata"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(FormWidth, FormHeight);
  const qreal graphsHeight = FormHeight - InputsHeight;
  graphs_.push_back(LayOut(MonsterRules, QRectF(0, 0, MonsterPanelWidth, graphsHeight), MonsterPlaces));
  graphs_.push_back(
      LayOut(AttackRules, QRectF(MonsterPanelWidth, 0, FormWidth - MonsterPanelWidth, graphsHeight), AttackPlaces));
}

TAutomataForm::~TAutomataForm() = default;

void TAutomataForm::DrawBackground() {
  background_ = QImage(size(), QImage::Format_RGB32);
  background_.fill(Qt::white);
  QPainter p(&background_);
  p.setRenderHint(QPainter::Antialiasing);
  for (const TGraphShape &g : graphs_) DrawStill(p, g);
  p.setPen(OffFill);
  p.drawLine(QPointF(MonsterPanelWidth, 8), QPointF(MonsterPanelWidth, FormHeight - InputsHeight - 8));
}

void TAutomataForm::FrameDone() {
  Model.CountFrame();
  if (!isVisible()) return;
  Model.Sample();
  // Only the parts whose picture changed are drawn and sent to the screen.
  const TAutomataPicture &now = Model.Picture();
  const qreal graphsHeight = FormHeight - InputsHeight;
  QRegion changed;
  if (now.HasAutomata != painted_.HasAutomata) changed = rect();
  if (now.MonsterState != painted_.MonsterState || now.Monster != painted_.Monster ||
      now.MonsterLit != painted_.MonsterLit)
    changed += graphs_[0].Area.toAlignedRect();
  if (now.AttackState != painted_.AttackState || now.Attack != painted_.Attack || now.AttackLit != painted_.AttackLit)
    changed += graphs_[1].Area.toAlignedRect();
  if (now.Inputs != painted_.Inputs) changed += QRect(0, static_cast<int>(graphsHeight), FormWidth, InputsHeight);
  painted_ = now;
  if (!changed.isEmpty()) repaint(changed);
}

void TAutomataForm::Refresh() {
  Model.Sample();
  painted_ = Model.Picture();
  update();
}

void TAutomataForm::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  update();
}

void TAutomataForm::showEvent(QShowEvent *event) {
  Model.Sample();
  painted_ = Model.Picture();
  QWidget::showEvent(event);
}

void TAutomataForm::keyPressEvent(QKeyEvent *event) {
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  if (vk == 'P' || vk == 'N' || vk == VK_F2 || vk == VK_F3)
    emit ViewKey(vk, event->isAutoRepeat());
  else
    QWidget::keyPressEvent(event);
}

void TAutomataForm::paintEvent(QPaintEvent *) {
  const TAutomataPicture &pic = Model.Picture();
  if (background_.isNull()) DrawBackground();
  QPainter p(this);
  const qreal graphsHeight = height() - InputsHeight;
  if (pic.HasAutomata) {
    p.drawImage(0, 0, background_);
    p.setRenderHint(QPainter::Antialiasing);
    DrawLive(p, graphs_[0], pic.MonsterState, pic.Monster, pic.MonsterLit);
    DrawLive(p, graphs_[1], pic.AttackState, pic.Attack, pic.AttackLit);
  } else {
    p.fillRect(QRectF(0, 0, width(), graphsHeight), Qt::white);
    p.setPen(Ink);
    p.setFont(Font(14));
    p.drawText(QRectF(0, 0, width(), graphsHeight), Qt::AlignCenter, QStringLiteral("No bot with automata"));
  }
  DrawInputs(p, QRectF(0, graphsHeight, width(), InputsHeight));
}

void TAutomataForm::DrawInputs(QPainter &p, QRectF area) {
  const TAutomataPicture &pic = Model.Picture();
  p.fillRect(area, QColor(0xF2, 0xF2, 0xF2));
  p.setPen(Ink);
  p.drawLine(area.topLeft(), area.topRight());
  struct TItem {
    const char *name;
    bool on;
    std::string value;
  };
  const TBotInputs &in = pic.Inputs;
  const TItem items[] = {
      {"Unhurt", in.Unhurt, in.Unhurt ? "True" : "False"},
      {"TurnCount", in.TurnCount > 0, std::to_string(in.TurnCount)},
      {"EnemyInSight", in.EnemyInSight, in.EnemyInSight ? "True" : "False"},
      {"EnemyNear", in.EnemyNear, in.EnemyNear ? "True" : "False"},
      {"EnemyWasVisible", in.EnemyWasVisible, in.EnemyWasVisible ? "True" : "False"},
      {"EnemyWasNear", in.EnemyWasNear, in.EnemyWasNear ? "True" : "False"},
  };
  qreal x = area.left() + 12;
  const qreal y = area.top() + 12;
  for (const TItem &item : items) {
    p.setPen(Ink);
    p.setBrush(item.on ? OnFill : OffFill);
    p.drawRoundedRect(QRectF(x, y + 2, 14, 14), 3, 3);
    p.setFont(Font(11, true));
    p.drawText(QPointF(x + 20, y + 13), QString::fromLatin1(item.name));
    p.setFont(Font(11));
    p.drawText(QPointF(x + 20, y + 30), QString::fromStdString(item.value));
    x += 140;
  }
  p.setFont(Font(11));
  p.setPen(paused_ ? LitInk : Faint);
  const std::string status = paused_ ? "paused: P resumes, N steps one frame" : "running: P pauses";
  p.drawText(area.adjusted(0, 0, -12, -8), Qt::AlignRight | Qt::AlignBottom, QString::fromStdString(status));
}
