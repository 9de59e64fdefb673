#include "qt/automataform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "base/vkeys.h"
#include "bot/attack.h"
#include "bot/monstr.h"
#include "qt/keymap.h"
#include "qt/timeline_view.h"
#include "watch/automaton_text.h"
#include "watch/timeline.h"

namespace {

// Where the states stand in each graph's area, and where their loops go.
constexpr qreal MonsterHeight = 250;
constexpr qreal AttackHeight = 340;
constexpr qreal InputsTop = MonsterHeight + AttackHeight;
const TStatePlace MonsterPlaces[] = {{110, 140, -1, 0}, {390, 70, 1, -0.3}, {390, 200, 1, 0.3}};
const TStatePlace AttackPlaces[] = {{120, 190, -1, 0}, {330, 65, 1, 0}, {540, 190, 1, 0}, {330, 280, 1, 0}};

const QColor OnFill(0x30, 0xC0, 0x30);
const QColor OffFill(0xC8, 0xC8, 0xC8);

TGraphLive LiveOf(int32_t current, const TTakenTransition &last, bool lit) {
  TGraphLive live;
  live.Current = current;
  live.Lit = lit;
  live.From = last.From;
  live.Rule = last.Rule;
  live.Last = last.Taken ? "last transition: " + std::to_string(last.From) + " -> " + std::to_string(last.To) +
                               " on e" + std::to_string(last.Event) + ", tick " + std::to_string(last.Tick)
                         : "no transition yet";
  return live;
}

bool IsViewKey(int vk) { return vk == 'P' || vk == 'N' || vk == 'B' || vk == VK_F2 || vk == VK_F3; }

QString Escaped(const std::string &text) { return QString::fromStdString(text).toHtmlEscaped(); }

void AutomatonLegend(QString &html, const TAutomatonRules &rules) {
  html += QStringLiteral("<h3>%1 %2</h3>").arg(Escaped(rules.Title), Escaped(rules.Name));
  html += QStringLiteral("<p><b>States</b><br>");
  for (size_t s = 0; s < rules.States.size(); ++s) {
    const std::string entry = ActionsText(rules.States[s].Entry);
    html += QStringLiteral("%1: %2%3<br>")
                .arg(s)
                .arg(Escaped(rules.States[s].Caption))
                .arg(entry.empty() ? QString() : Escaped("; on entry " + entry));
  }
  html += QStringLiteral("</p><p><b>Events</b><br>");
  for (const TEventMeaning &m : rules.EventMeanings)
    html += QStringLiteral("e%1: %2<br>").arg(m.Event).arg(Escaped(m.Meaning));
  html += QStringLiteral("</p>");
  if (!rules.InputMeanings.empty()) {
    html += QStringLiteral("<p><b>Inputs</b><br>");
    for (const TInputMeaning &m : rules.InputMeanings)
      html += QStringLiteral("%1: %2<br>").arg(Escaped(m.Input), Escaped(m.Meaning));
    html += QStringLiteral("</p>");
  }
  html += QStringLiteral("<p><b>Actions</b><br>");
  for (const TActionMeaning &m : rules.ActionMeanings)
    html += QStringLiteral("%1: %2<br>").arg(Escaped(ActionText(m.Action)), Escaped(m.Meaning));
  html += QStringLiteral("</p><p><i>%1</i></p>").arg(Escaped(rules.Note));
}

}  // namespace

QString LegendHtml() {
  QString html;
  AutomatonLegend(html, MonsterRules);
  AutomatonLegend(html, AttackRules);
  html += QStringLiteral("<h3>The bot's inputs</h3><p>");
  for (const TBotInputInfo &info : BotInputInfo)
    html += QStringLiteral("%1: %2<br>").arg(Escaped(info.Name), Escaped(info.Meaning));
  html += QStringLiteral("</p>");
  return html;
}

QRect PlaceOnScreen(QSize outer, QPoint wanted, const QRect &available, QSize minimum) {
  const QSize size(std::clamp(outer.width(), std::min(minimum.width(), available.width()), available.width()),
                   std::clamp(outer.height(), std::min(minimum.height(), available.height()), available.height()));
  const int x = std::clamp(wanted.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width()));
  const int y = std::clamp(wanted.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
  return {QPoint(x, y), size};
}

// ---- the graphs -------------------------------------------------------------

TGraphsView::TGraphsView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(330, 320);
  graphs_.push_back(LayOutGraph(MonsterRules, {LogicalWidth, MonsterHeight}, MonsterPlaces));
  graphs_.push_back(LayOutGraph(AttackRules, {LogicalWidth, AttackHeight}, AttackPlaces));
  offsets_ = {QPointF(0, 0), QPointF(0, MonsterHeight)};
}

QTransform TGraphsView::Scale() const {
  const qreal s = std::min(width() / LogicalWidth, height() / LogicalHeight);
  QTransform t;
  t.translate((width() - LogicalWidth * s) / 2, 0);
  t.scale(s, s);
  return t;
}

void TGraphsView::DrawStill() {
  still_ = QImage(size(), QImage::Format_RGB32);
  still_.fill(Qt::white);
  QPainter p(&still_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(Scale());
  for (size_t i = 0; i < graphs_.size(); ++i) {
    p.save();
    p.translate(offsets_[i]);
    DrawGraphStill(p, graphs_[i]);
    p.restore();
  }
  p.setPen(OffFill);
  p.drawLine(QPointF(8, MonsterHeight), QPointF(LogicalWidth - 8, MonsterHeight));
}

void TGraphsView::SetPicture(const TAutomataPicture &picture, const QString &status) {
  if (picture == picture_ && status == status_) return;
  picture_ = picture;
  status_ = status;
  update();
}

void TGraphsView::paintEvent(QPaintEvent *) {
  if (still_.size() != size()) DrawStill();
  QPainter p(this);
  p.drawImage(0, 0, still_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(Scale());
  if (picture_.HasAutomata) {
    const TGraphLive live[2] = {LiveOf(picture_.MonsterState, picture_.Monster, picture_.MonsterLit),
                                LiveOf(picture_.AttackState, picture_.Attack, picture_.AttackLit)};
    for (size_t i = 0; i < graphs_.size(); ++i) {
      p.save();
      p.translate(offsets_[i]);
      DrawGraphLive(p, graphs_[i], live[i]);
      p.restore();
    }
  } else {
    p.fillRect(QRectF(0, 0, LogicalWidth, InputsTop), Qt::white);
    p.setPen(GraphInk);
    p.setFont(GraphFont(14));
    p.drawText(QRectF(0, 0, LogicalWidth, InputsTop), Qt::AlignCenter, QStringLiteral("No bot in the game"));
  }
  DrawInputs(p);
}

void TGraphsView::DrawInputs(QPainter &p) {
  const QRectF area(0, InputsTop, LogicalWidth, LogicalHeight - InputsTop);
  p.fillRect(area, QColor(0xF2, 0xF2, 0xF2));
  p.setPen(GraphInk);
  p.drawLine(area.topLeft(), area.topRight());
  const TBotInputs &in = picture_.Inputs;
  const bool on[6] = {in.Unhurt, in.TurnCount > 0, in.EnemyInSight, in.EnemyNear, in.EnemyWasVisible, in.EnemyWasNear};
  const std::string value[6] = {in.Unhurt ? "True" : "False",
                                std::to_string(in.TurnCount),
                                in.EnemyInSight ? "True" : "False",
                                in.EnemyNear ? "True" : "False",
                                in.EnemyWasVisible ? "True" : "False",
                                in.EnemyWasNear ? "True" : "False"};
  // Two rows of three: a light, the name, the value.
  for (int i = 0; i < 6; ++i) {
    const qreal x = area.left() + 8 + 218 * (i % 3), y = area.top() + 6 + 19 * (i / 3);
    p.setPen(GraphInk);
    p.setBrush(picture_.HasAutomata && on[i] ? OnFill : OffFill);
    p.drawRoundedRect(QRectF(x, y + 2, 12, 12), 3, 3);
    p.setFont(GraphFont(11, true));
    const QString name = QString::fromLatin1(BotInputInfo[i].Name);
    p.drawText(QPointF(x + 17, y + 13), name);
    p.setFont(GraphFont(11));
    p.drawText(QPointF(x + 17 + QFontMetricsF(GraphFont(11, true)).horizontalAdvance(name) + 6, y + 13),
               QString::fromStdString(value[i]));
  }
  p.setFont(GraphFont(11));
  p.setPen(GraphFaint);
  p.drawText(area.adjusted(8, 0, -8, -4), Qt::AlignLeft | Qt::AlignBottom, status_);
}

// ---- the window ---------------------------------------------------------------

TAutomataForm::TAutomataForm(const TTimeline &timeline, QWidget *parent)
    : QWidget(parent, Qt::Window),
      timeline_(timeline),
      graphs_(new TGraphsView(this)),
      timelinePanel_(new TTimelinePanel(timeline, this)),
      legend_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Automata"));
  setMinimumSize(360, 420);
  resize(AutomataWidth, AutomataHeight);

  legend_->setObjectName(QStringLiteral("Legend"));
  legend_->setHtml(LegendHtml());
  legend_->setOpenLinks(false);
  auto *below = new QSplitter(Qt::Horizontal, this);
  below->addWidget(timelinePanel_);
  below->addWidget(legend_);
  below->setStretchFactor(0, 3);
  below->setStretchFactor(1, 2);
  auto *split = new QSplitter(Qt::Vertical, this);
  split->addWidget(graphs_);
  split->addWidget(below);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setSizes({640, 240});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split);

  connect(timelinePanel_, &TTimelinePanel::TickChosen, this, &TAutomataForm::TickChosen);
  // The keys for watching work wherever the focus is in this window.
  for (QWidget *w : {static_cast<QWidget *>(timelinePanel_->List()), static_cast<QWidget *>(legend_),
                     static_cast<QWidget *>(graphs_)})
    w->installEventFilter(this);
}

TAutomataForm::~TAutomataForm() = default;

void TAutomataForm::ShowTick(uint64_t tick, bool latest, const QString &status) {
  timelinePanel_->ShowTick(tick, latest);
  if (!isVisible()) return;
  picture_ = SampleAutomata(&timeline_, tick);
  graphs_->SetPicture(picture_, status);
}

void TAutomataForm::PlaceBeside(const QRect &mainFrame, QSize frame) {
  QScreen *screen = QGuiApplication::screenAt(mainFrame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  const QRect outer = PlaceOnScreen(QSize(AutomataWidth, AutomataHeight) + frame,
                                    QPoint(mainFrame.right() + 1, mainFrame.top()), available, minimumSize() + frame);
  resize(outer.size() - frame);
  move(outer.topLeft());
}

bool TAutomataForm::ViewKeyEvent(QKeyEvent *event) {
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  if (!IsViewKey(vk)) return false;
  emit ViewKey(vk, event->isAutoRepeat());
  return true;
}

void TAutomataForm::keyPressEvent(QKeyEvent *event) {
  if (!ViewKeyEvent(event)) QWidget::keyPressEvent(event);
}

bool TAutomataForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && ViewKeyEvent(static_cast<QKeyEvent *>(event))) return true;
  return QWidget::eventFilter(watched, event);
}
