/*
 * Shows the automata of one bot with their inputs, a timeline and a legend, and keeps them in step
 * with the session. When visible, ShowTick runs FollowBot, which hands the bot in slot_ to
 * TGraphsView and renews tabs and legend when the bot is a new one, and then Sample, which passes
 * the live states on as a picture. That order matters, as the view draws live states only for the
 * bot it holds. TGraphsView keeps the unchanging part as an image and paints the live part over
 * it. ShowReload and Branched keep the note on the last reload true.
 */
#include "qt/automataform.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>

#include "bot/analysis.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "session/session.h"
#include "qt/keymap.h"
#include "qt/timeline_view.h"
#include "watch/automaton_text.h"
#include "watch/timeline.h"

namespace {

const QColor OnFill(0x30, 0xC0, 0x30);
const QColor OffFill(0xC8, 0xC8, 0xC8);

// Puts a sampled automaton into the form DrawGraphLive takes. A transition from 2 to 0 on event 5
// in tick 140 reads "last transition: 2 -> 0 on e5, tick 140".
TGraphLive LiveOf(const TAutomatonLive &a) {
  TGraphLive live;
  live.Current = a.State;
  live.Lit = a.Lit;
  live.From = a.Last.From;
  live.Rule = a.Last.Rule;
  live.Last = a.Last.Taken ? "last transition: " + std::to_string(a.Last.From) + " -> " + std::to_string(a.Last.To) +
                                 " on e" + std::to_string(a.Last.Event) + ", tick " + std::to_string(a.Last.Tick)
                           : "no transition yet";
  return live;
}

// HTML text is built as UTF-8 and made a QString once: a legend of the
// largest bot has thousands of lines.
void AppendEscaped(std::string &html, std::string_view text) {
  // Going byte by byte is enough for UTF-8: the bytes of a longer character are all above 127 and
  // never equal one of these four.
  for (const char c : text) switch (c) {
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '&': html += "&amp;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
}

void AutomatonLegend(std::string &html, const TBotRules &bot, const TBotAnalysis &analysis, int a) {
  const TAutomatonRules &rules = bot.Automata[static_cast<size_t>(a)];
  // The analysis is read with the same automaton, state and rule numbers as the rules, so it must
  // come from this same bot.
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  html += "<h3>";
  AppendEscaped(html, rules.Title);
  html += " \"";
  AppendEscaped(html, rules.Name);
  html += "\"</h3>";
  if (!result.Nested) html += "<p><i>Nested nowhere: it never runs.</i></p>";
  html += "<p><b>States</b><br>";
  for (size_t s = 0; s < rules.States.size(); ++s) {
    const TState &state = rules.States[s];
    std::string more;
    const std::string entry = RefsText(bot, state.Nests, state.Entry);
    if (!entry.empty()) more += "; on entry " + entry;
    if (state.Nests >= 0) more += "; nests " + std::string(bot.Automata[static_cast<size_t>(state.Nests)].Title);
    if (!result.States[s].Reachable) more += "; never entered";
    html += std::to_string(s) + ": ";
    AppendEscaped(html, state.Caption);
    AppendEscaped(html, more);
    html += "<br>";
  }
  html += "</p><p><b>Events, inputs and actions</b><br>";
  for (const std::string &line : LegendLines(bot, analysis, a)) {
    AppendEscaped(html, line);
    html += "<br>";
  }
  html += "</p>";
  std::string never;
  for (size_t s = 0; s < rules.States.size(); ++s)
    for (size_t i = 0; i < rules.States[s].Rules.size(); ++i) {
      const TRuleAnalysis &r = result.States[s].Rules[i];
      // The rules of a state that is never entered are not listed as unable to apply: the state's
      // own line above says it once for all of them.
      const bool cannot = !r.CanApply && result.States[s].Reachable;
      if (!cannot && r.ChoiceReplaced.empty() && r.DeadTerms.empty()) continue;
      const std::string label = std::to_string(s) + ": " + RuleLabel(bot, rules.States[s].Nests, rules.States[s].Rules[i]);
      if (cannot) {
        AppendEscaped(never, label + ": " + r.WhyNot);
        never += "<br>";
      }
      if (!r.ChoiceReplaced.empty()) {
        AppendEscaped(never, label + ": " + r.ChoiceReplaced);
        never += "<br>";
      }
      for (const std::string &term : r.DeadTerms) {
        AppendEscaped(never, label + ": the term " + term);
        never += "<br>";
      }
    }
  if (!never.empty()) html += "<p><b>Never happens</b> (grey in the graph)<br>" + never + "</p>";
}

}  // namespace

QString LegendHtml(const TBotRules &bot) { return LegendHtml(bot, AnalyzeBot(bot)); }

// A negative number takes all the automata, any other just that one. The note and the inputs
// concern the whole bot and follow either way.
QString LegendHtml(const TBotRules &bot, const TBotAnalysis &analysis, int only) {
  std::string html;
  for (size_t a = 0; a < bot.Automata.size(); ++a)
    if (only < 0 || static_cast<int>(a) == only) AutomatonLegend(html, bot, analysis, static_cast<int>(a));
  html += "<p><i>";
  AppendEscaped(html, RulesNote);
  html += "</i></p><h3>The bot's inputs</h3><p>";
  for (const TBotInputInfo &info : BotInputInfo) {
    AppendEscaped(html, info.Name);
    html += ": ";
    AppendEscaped(html, info.Meaning);
    html += "<br>";
  }
  if (PerceivesMore(bot))
    for (const TBotInputInfo &info : BotWordInputInfo) {
      AppendEscaped(html, info.Name);
      html += ": ";
      AppendEscaped(html, info.Meaning);
      html += "<br>";
    }
  html += "</p>";
  return QString::fromStdString(html);
}

// Fits a window, frame included, into the available area: first its size, then its place, which
// depends on the size. In an area of 1280 by 1024 at (0, 0), a window of 1000 by 1100 wanted at
// (800, 100) becomes 1000 by 1024 at (280, 0).
QRect PlaceOnScreen(QSize outer, QPoint wanted, const QRect &available, QSize minimum) {
  // The minimum is itself held to the area, because std::clamp needs a lower bound that is not
  // above the upper one. Where the area is smaller than the minimum, the area wins.
  const QSize size(std::clamp(outer.width(), std::min(minimum.width(), available.width()), available.width()),
                   std::clamp(outer.height(), std::min(minimum.height(), available.height()), available.height()));
  const int x = std::clamp(wanted.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width()));
  const int y = std::clamp(wanted.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
  return {QPoint(x, y), size};
}

// ---- the graphs -------------------------------------------------------------

TGraphsView::TGraphsView(QWidget *parent) : QWidget(parent) {
  // Tells Qt not to clear the widget before painting, as paintEvent covers all of it with still_.
  // That holds only while the image is as large as the widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(330, 320);
}

void TGraphsView::SetBot(std::shared_ptr<const TBotRules> shared) {
  // The same rules object means the same graphs, so calling this at every tick costs nothing.
  // Rules changed in place would go unnoticed: a changed bot has to come as a new object.
  if (bot_ == shared) return;
  bot_ = std::move(shared);
  const TBotRules &bot = *bot_;
  graphs_.clear();
  offsets_.clear();
  scales_.clear();
  // A member, because the shapes in graphs_ point into it. It is replaced only after the old
  // shapes are cleared.
  analysis_ = AnalyzeBot(bot);
  const TBotAnalysis &analysis = analysis_;
  qreal top = 0;
  for (size_t a = 0; a < bot.Automata.size(); ++a) {
    const TAutomatonRules &rules = bot.Automata[a];
    // Laid out by Graphviz once per bot; a graph wider than the view is
    // drawn smaller, a graph Graphviz cannot lay out as a table.
    std::optional<TGraphShape> graph;
    if (!DrawnAsTable(rules)) graph = LayOutGraph(bot, static_cast<int>(a), analysis, LogicalWidth);
    graphs_.push_back(graph ? std::move(*graph) : LayOutTable(bot, static_cast<int>(a), analysis, LogicalWidth));
    scales_.push_back(std::min<qreal>(1, LogicalWidth / graphs_.back().Area.width()));
    offsets_.emplace_back(0, top);
    top += graphs_.back().Area.height() * scales_.back();
  }
  inputsTop_ = top;
  // Either all automata stand in one column or each has a page of its own. offsets_ and inputsTop_
  // describe the column and go unused with pages.
  paged_ = top > OnePageHeight;
  page_ = 0;
  // An empty image no longer matches the widget's size, which makes the next paintEvent call
  // DrawStill. Whatever changes the still part has to do this.
  still_ = QImage();
  update();
}

void TGraphsView::SetPage(int page) {
  page = std::clamp(page, 0, Pages() - 1);
  if (page == page_) return;
  page_ = page;
  still_ = QImage();
  update();
}

std::vector<size_t> TGraphsView::OnPage() const {
  if (paged_) return {static_cast<size_t>(page_)};
  std::vector<size_t> all(graphs_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

QPointF TGraphsView::OffsetOnPage(size_t graph) const { return paged_ ? QPointF() : offsets_[graph]; }

// Where the strip of inputs starts, in logical coordinates: under the page's graph as scaled, or
// under the whole column.
qreal TGraphsView::InputsTop() const {
  return paged_ ? graphs_[static_cast<size_t>(page_)].Area.height() * scales_[static_cast<size_t>(page_)] : inputsTop_;
}

QString TGraphsView::ToolTipAt(QPoint at) const {
  const QPointF logical = Scale().inverted().map(QPointF(at));
  for (size_t i : OnPage()) {
    // Undoes DrawStill's transforms in reverse order: the view's scale above, then the graph's
    // offset, then its own scale. With the offset (0, 300) and the scale 0.5, the logical point
    // (100, 350) is (200, 100) in the graph.
    const QPointF local = (logical - OffsetOnPage(i)) / scales_[i];
    if (graphs_[i].Area.contains(local)) return GraphToolTip(graphs_[i], local);
  }
  return {};
}

bool TGraphsView::event(QEvent *event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto *help = static_cast<QHelpEvent *>(event);
  const QString text = ToolTipAt(help->pos());
  // With nothing to say, an old tip is taken down and the event ignored. The answer is true in
  // both cases, as the event needs no further handling by QWidget.
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

QTransform TGraphsView::Scale() const {
  // The smaller factor serves both directions, so everything fits undistorted; spare width is
  // split between the sides and spare height stays below. A widget twice LogicalWidth wide and 1.5
  // times LogicalHeight high gets s = 1.5 and a quarter of LogicalWidth free on each side.
  const qreal s = std::min(width() / LogicalWidth, height() / LogicalHeight());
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
  for (size_t i : OnPage()) {
    p.save();
    p.translate(OffsetOnPage(i));
    p.scale(scales_[i], scales_[i]);
    DrawGraphStill(p, graphs_[i]);
    p.restore();
  }
  p.setPen(OffFill);
  if (!paged_)
    for (size_t i = 1; i < offsets_.size(); ++i)
      p.drawLine(QPointF(8, offsets_[i].y()), QPointF(LogicalWidth - 8, offsets_[i].y()));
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
  // A picture of another bot would have its state and rule numbers looked up in the wrong graphs,
  // so both must refer to the same object.
  if (picture_.HasAutomata && picture_.Bot == bot_.get()) {
    for (size_t i : OnPage()) {
      if (i >= picture_.Automata.size()) continue;
      p.save();
      p.translate(OffsetOnPage(i));
      p.scale(scales_[i], scales_[i]);
      DrawGraphLive(p, graphs_[i], LiveOf(picture_.Automata[i]));
      p.restore();
    }
  } else {
    // Covers the still graphs, which would otherwise stay visible behind the words; at least 250
    // high, so that the words have room.
    const QRectF area(0, 0, LogicalWidth, std::max<qreal>(InputsTop(), 250));
    p.fillRect(area, Qt::white);
    p.setPen(GraphInk);
    p.setFont(GraphFont(14));
    p.drawText(area, Qt::AlignCenter, QStringLiteral("No bot with an enemy in the game"));
  }
  DrawInputs(p);
}

void TGraphsView::DrawInputs(QPainter &p) {
  const QRectF area(0, InputsTop(), LogicalWidth, InputsHeight());
  p.fillRect(area, QColor(0xF2, 0xF2, 0xF2));
  p.setPen(GraphInk);
  p.drawLine(area.topLeft(), area.topRight());
  const TBotInputs &in = picture_.Inputs;
  // on and value follow the order of BotInputInfo, which supplies the names, so a change of order
  // has to be made in all three.
  const bool on[7] = {in.Unhurt,          in.TurnCount > 0, in.EnemyInSight, in.EnemyNear,
                      in.EnemyWasVisible, in.EnemyWasNear,  in.Blocked};
  const auto truth = [](bool b) { return std::string(b ? "True" : "False"); };
  const std::string value[7] = {truth(in.Unhurt),          std::to_string(in.TurnCount), truth(in.EnemyInSight),
                                truth(in.EnemyNear),       truth(in.EnemyWasVisible),    truth(in.EnemyWasNear),
                                truth(in.Blocked)};
  // In rows of InputColumns: a light, the name, the value.
  const auto draw = [&](int i, const char *label, bool lit, const std::string &text) {
    // Fills the rows from left to right, each 19 high. With four columns, number 9 falls in column
    // 1 of row 2, both counted from 0, at y = top + 6 + 38.
    const qreal x = area.left() + 8 + InputColumnWidth * (i % InputColumns), y = area.top() + 6 + 19 * (i / InputColumns);
    p.setPen(GraphInk);
    p.setBrush(picture_.HasAutomata && lit ? OnFill : OffFill);
    p.drawRoundedRect(QRectF(x, y + 2, 12, 12), 3, 3);
    p.setFont(GraphFont(11, true));
    const QString name = QString::fromLatin1(label);
    p.drawText(QPointF(x + 16, y + 13), name);
    p.setFont(GraphFont(11));
    p.drawText(QPointF(x + 16 + QFontMetricsF(GraphFont(11, true)).horizontalAdvance(name) + 5, y + 13),
               QString::fromStdString(text));
  };
  for (int i = 0; i < 7; ++i) draw(i, BotInputInfo[i].Name, on[i], value[i]);
  if (in.Perceives) {
    // The third row, from its first column.
    draw(8, BotWordInputInfo[0].Name, in.EnemyLeft, truth(in.EnemyLeft));
    draw(9, BotWordInputInfo[1].Name, in.EnemyRight, truth(in.EnemyRight));
    draw(10, BotWordInputInfo[2].Name, in.ClearShot, truth(in.ClearShot));
    if (in.Counts) {
      // One number per automaton with slashes between, such as 2/0/1 for three of them. This is no
      // yes or no, so its light stays off.
      std::string counts;
      for (int a = 0; a < in.Automata; ++a) {
        if (a > 0) counts += '/';  // piece by piece: g++ 12 warns wrongly (-Wstringop-overflow) at -O3
        counts += std::to_string(in.InState[static_cast<size_t>(a)]);
      }
      draw(11, BotWordInputInfo[3].Name, false, counts);
    }
  }
  p.setFont(GraphFont(11));
  p.setPen(GraphFaint);
  p.drawText(area.adjusted(8, 0, -8, -4), Qt::AlignLeft | Qt::AlignBottom, status_);
}

// ---- the window ---------------------------------------------------------------

TAutomataForm::TAutomataForm(const TSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      botLabel_(new QLabel(this)),
      otherBot_(new QPushButton(QStringLiteral("Show the other bot (F4)"), this)),
      reload_(new QLabel(this)),
      showDifference_(new QPushButton(this)),
      copyExact_(new QPushButton(QStringLiteral("Copy exact values"), this)),
      graphs_(new TGraphsView(this)),
      pages_(new QTabBar(this)),
      timelinePanel_(new TTimelinePanel(session.Timeline(), session.Game(), this)),
      legend_(new QTextBrowser(this)),
      relay_(new TKeyRelay(this)) {
  setWindowTitle(QStringLiteral("Automata"));
  // Pointing at a rule or an entry shows it in full also while the game's
  // window has the keys.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setMinimumSize(360, 420);
  resize(AutomataWidth, AutomataHeight);
  if (const TCPUPlayer *bot = FirstBot(session.Game())) slot_ = bot->Slot();

  legend_->setObjectName(QStringLiteral("Legend"));
  legend_->setOpenLinks(false);
  botLabel_->setObjectName(QStringLiteral("BotShown"));
  // The buttons and tabs take no focus, so a click on them leaves the keyboard with the widget
  // that had it.
  otherBot_->setFocusPolicy(Qt::NoFocus);
  connect(otherBot_, &QPushButton::clicked, this, &TAutomataForm::ShowOtherBot);
  auto *header = new QHBoxLayout;
  header->addWidget(botLabel_);
  header->addStretch();
  header->addWidget(otherBot_);
  reload_->setObjectName(QStringLiteral("Reload"));
  reload_->setWordWrap(true);
  reload_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  reload_->hide();
  showDifference_->setFocusPolicy(Qt::NoFocus);
  showDifference_->hide();
  // Reads difference_ at the click, not now, so it leads to the tick that SayReload set last. The
  // same goes for exact_ below.
  connect(showDifference_, &QPushButton::clicked, this, [this] { emit TickChosen(difference_); });
  copyExact_->setObjectName(QStringLiteral("CopyExact"));
  copyExact_->setFocusPolicy(Qt::NoFocus);
  copyExact_->setToolTip(QStringLiteral("The first difference with every position to the last bit, to the clipboard"));
  copyExact_->hide();
  connect(copyExact_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(exact_); });
  auto *reloadRow = new QHBoxLayout;
  reloadRow->addWidget(reload_, 1);
  auto *reloadButtons = new QVBoxLayout;
  reloadButtons->addWidget(showDifference_);
  reloadButtons->addWidget(copyExact_);
  reloadRow->addLayout(reloadButtons);
  auto *below = new QSplitter(Qt::Horizontal, this);
  below->addWidget(timelinePanel_);
  below->addWidget(legend_);
  below->setStretchFactor(0, 3);
  below->setStretchFactor(1, 2);
  // The tabs of the automata's pages over the graphs, when they have pages.
  pages_->setObjectName(QStringLiteral("Pages"));
  pages_->setFocusPolicy(Qt::NoFocus);
  pages_->setExpanding(false);
  pages_->setUsesScrollButtons(true);
  pages_->hide();
  // The view changes its page first, because ShowLegend and TellShown both ask it which page is
  // shown.
  connect(pages_, &QTabBar::currentChanged, this, [this](int page) {
    graphs_->SetPage(page);
    ShowLegend();
    TellShown();
  });
  auto *graphsPage = new QWidget(this);
  auto *graphsLayout = new QVBoxLayout(graphsPage);
  graphsLayout->setContentsMargins(0, 0, 0, 0);
  graphsLayout->setSpacing(0);
  graphsLayout->addWidget(pages_);
  graphsLayout->addWidget(graphs_);
  auto *split = new QSplitter(Qt::Vertical, this);
  split->addWidget(graphsPage);
  split->addWidget(below);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setSizes({640, 240});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(header);
  layout->addLayout(reloadRow);
  layout->addWidget(split);

  connect(timelinePanel_, &TTimelinePanel::TickChosen, this, &TAutomataForm::TickChosen);
  // The game's keys work wherever the focus is in this window. The timeline
  // list keeps PageUp, PageDown, Home and End to scroll with, the legend and
  // the note of a reload the keys to read and copy them with (Ctrl+C, Ctrl+A);
  // every other key goes to the main window, the arrows too.
  relay_->Watch(this);
  relay_->Watch(graphs_);
  relay_->Watch(pages_);
  relay_->Watch(timelinePanel_->List(), true);
  relay_->Watch(legend_, true);
  relay_->Watch(reload_, true);
  FollowBot();
}

TAutomataForm::~TAutomataForm() = default;

// Brings the label, graphs, tabs and legend in line with the bot in slot_. With the same bot as
// before it does little: SetBot returns at once, and the tabs and legend are not built again.
void TAutomataForm::FollowBot() {
  const TCPUPlayer *bot = BotAt(session_.Game(), slot_);
  int bots = 0;
  session_.Game().ForEachObject([&bots](TGameObject *o) { bots += dynamic_cast<const TCPUPlayer *>(o) != nullptr; });
  otherBot_->setVisible(bots > 1);
  // The graphs and the legend stay as they were; the view paints its message over the graphs when
  // it gets a picture without automata.
  if (!bot) {
    botLabel_->setText(QStringLiteral("No bot in the game"));
    return;
  }
  const TBotRules &rules = bot->Bot();
  const std::string path(rules.Origin.Path);
  const std::string file = rules.Origin.Kind == TBotOrigin::Builtin     ? "the built-in bot"
                           : rules.Origin.Kind == TBotOrigin::Recording ? "carried by the recording " + path
                                                                        : path;
  botLabel_->setText(QStringLiteral("<b>%1</b> (slot %2): %3")
                         .arg(QString::fromStdString(bot->GetName()))
                         .arg(slot_)
                         .arg(QString::fromStdString(file).toHtmlEscaped()));
  graphs_->SetBot(bot->SharedBot());
  const bool newBot = legendBot_ != bot->SharedBot();
  if (newBot) {
    // Removing and adding tabs changes the current one, and each change would otherwise set a page
    // and write a legend while legendBot_ is still the old bot.
    const QSignalBlocker quiet(pages_);  // the view is on its first page already
    while (pages_->count() > 0) pages_->removeTab(0);
    if (graphs_->Pages() > 1)
      for (int i = 0; i < graphs_->Graphs(); ++i)
        pages_->addTab(QString::fromStdString(std::string(graphs_->Graph(i).Rules->Title)));
    pages_->setVisible(graphs_->Pages() > 1);
  }
  legendBot_ = bot->SharedBot();
  if (newBot) ShowLegend();
  TellShown();
}

void TAutomataForm::TellShown() {
  // -1 stands for all automata at once. The signal goes out only when the slot or the automaton
  // differs from the last one told, so this can be called at every tick.
  const int automaton = graphs_->Pages() > 1 ? graphs_->Page() : -1;
  if (slot_ == shownSlot_ && automaton == shownAutomaton_) return;
  shownSlot_ = slot_;
  shownAutomaton_ = automaton;
  emit AutomatonShown(slot_, automaton);
}

void TAutomataForm::ShowLegend() {
  // The analysis is the view's, so it fits legendBot_ only after SetBot has been given the same
  // bot; FollowBot keeps to that order.
  if (!legendBot_) return;
  // With pages, the legend says what the page's automaton means.
  legend_->setHtml(LegendHtml(*legendBot_, graphs_->Analysis(), graphs_->Pages() > 1 ? graphs_->Page() : -1));
}

void TAutomataForm::ShowTick(uint64_t tick, bool latest, const QString &status) {
  tick_ = tick;
  status_ = status;
  timelinePanel_->ShowTick(tick, latest);
  // A hidden window keeps its timeline, tick and status up to date but leaves out the costlier
  // rest, which the first ShowTick after it is visible makes good.
  if (!isVisible()) return;
  FollowBot();
  Sample();
}

void TAutomataForm::Sample() {
  picture_ = SampleAutomata(session_.Game(), &session_.Timeline(), slot_, tick_);
  graphs_->SetPicture(picture_, status_);
  // A tab is red while its automaton's last transition is lit.
  if (!pages_->isHidden())
    for (int i = 0; i < pages_->count() && i < picture_.Count; ++i) {
      // An invalid QColor gives the tab its normal ink back. The colour is set only when it
      // differs, which saves needless repaints of the tab bar.
      const QColor ink = picture_.Automata[static_cast<size_t>(i)].Lit ? QColor(0xD0, 0x10, 0x10) : QColor();
      if (pages_->tabTextColor(i) != ink) pages_->setTabTextColor(i, ink);
    }
}

namespace {

// A note's words as HTML, where an option with its words ("--bot FILE",
// "--versus A B", "--replay rec.txt") is never broken across lines: a word
// joiner after its dashes (a line may break after a hyphen) and no-break
// spaces inside.
QString NoteHtml(const std::string &text) {
  // Two dashes and small letters, then any number of words that are all capitals or have a dot or
  // slash in them; a comma or closing bracket ends a word. In "--replay rec.txt, then" the match
  // is "--replay rec.txt", and in "--bot again" it is just "--bot".
  static const QRegularExpression option(QStringLiteral("--[a-z]+(?: (?:[A-Z]+\\b|[^\\s,)]*[./][^\\s,)]*))*"));
  const QString words = QString::fromStdString(text);
  QString html;
  qsizetype at = 0;
  for (auto it = option.globalMatch(words); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    html += words.mid(at, match.capturedStart() - at).toHtmlEscaped();
    QString kept = match.captured().toHtmlEscaped();
    // Escaping leaves the two dashes in front, so they can be replaced by position.
    kept.replace(0, 2, QStringLiteral("--\u2060")).replace(QChar(' '), QChar::Nbsp);
    html += kept;
    at = match.capturedEnd();
  }
  return html + words.mid(at).toHtmlEscaped();
}

}  // namespace

void TAutomataForm::ShowReload(const TSession::TReload &reload) {
  // A copy, because Branched may have the note written again long after this call. Earlier
  // branches say nothing about the new run, so droppedAfter_ is cleared before SayReload reads it.
  lastReload_ = reload;
  droppedAfter_.reset();
  SayReload();
  reload_->show();
  FollowBot();
  Sample();
}

void TAutomataForm::Branched(uint64_t tick) {
  // There is nothing to correct without a successful reload, or when play went on from its last
  // tick or later, since none of its ticks was dropped then.
  if (!lastReload_ || !lastReload_->Error.empty() || tick >= lastReload_->Tick) return;
  // Only the earliest branch counts. After a reload to tick 500, going on from 300 stores 300;
  // going on from 400 later changes nothing, as the reload's ticks after 300 are gone already;
  // going on from 200 lowers it to 200.
  if (droppedAfter_ && *droppedAfter_ <= tick) return;
  droppedAfter_ = tick;
  SayReload();
}

// Writes the whole note again from lastReload_, which must be set, and droppedAfter_.
void TAutomataForm::SayReload() {
  const TSession::TReload &reload = *lastReload_;
  QString text, tip;
  // Starts from nothing, so that no button or exact value of an earlier note stays beside the new
  // words.
  showDifference_->hide();
  copyExact_->hide();
  exact_.clear();
  if (!reload.Error.empty()) {
    // Every error of the file, as --check lists them.
    if (reload.Errors.size() <= 1) {
      text = QStringLiteral("<b>Not reloaded:</b> %1.").arg(NoteHtml(reload.Error));
    } else {
      text = QStringLiteral("<b>Not reloaded</b>, for these errors:");
      for (const std::string &error : reload.Errors) text += QStringLiteral("<br>") + NoteHtml(error);
      text += QStringLiteral("<br>");
    }
    // Nothing changed: a game that ran runs on, a paused one stays paused.
    text += session_.Paused() ? QStringLiteral(" The old bot stays; the game stays paused (P plays on).")
                              : QStringLiteral(" The old bot keeps playing.");
    if (reload.Errors.size() > 1) text.replace(QStringLiteral("<br> "), QStringLiteral("<br>"));
  } else {
    QString files;
    for (const std::string &f : reload.Files)
      files += (files.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(f).toHtmlEscaped();
    text = QStringLiteral("<b>Reloaded</b> %1 and played the game again to tick %2").arg(files).arg(reload.Tick);
    // The ticks after the one the game went on from are gone since.
    const bool dropped = droppedAfter_.has_value();
    // The tick that play went on from is itself kept. A difference at tick 120 survives going on
    // from 120 but not from 100.
    const bool differenceKept = reload.FirstDifference && (!dropped || *reload.FirstDifference <= *droppedAfter_);
    if (dropped)
      text += QStringLiteral(", of which the ticks after tick %1 were dropped since, when P played on from there")
                  .arg(*droppedAfter_);
    else if (reload.Shown != reload.Tick)
      text += QStringLiteral(", the last one played (tick %1 is shown)").arg(reload.Shown);
    text += QStringLiteral(": ");
    if (differenceKept) {
      difference_ = *reload.FirstDifference;
      const QString cause = reload.Cause.empty() ? QString()
                                                 : QStringLiteral(" In that tick %1.")
                                                       .arg(QString::fromStdString(reload.Cause).toHtmlEscaped());
      // The last two texts are filled in by one call, so a percent sign and digit within the
      // difference's words cannot be taken for the place of the cause.
      text += QStringLiteral("it first differs at tick %1: %2.%3")
                  .arg(difference_)
                  .arg(QString::fromStdString(reload.Difference).toHtmlEscaped(), cause);
      // The positions to the last bit, on hover and to copy.
      exact_ = QStringLiteral("Tick %1: %2.").arg(difference_).arg(QString::fromStdString(reload.ExactDifference));
      if (!reload.Cause.empty()) exact_ += QStringLiteral(" In that tick %1.").arg(QString::fromStdString(reload.Cause));
      tip = QStringLiteral("Exact values: ") + exact_;
      showDifference_->setText(QStringLiteral("Show tick %1 (G)").arg(difference_));
      showDifference_->show();
      copyExact_->show();
    } else if (reload.FirstDifference) {
      text += QStringLiteral("it first differed at tick %1, among the ticks dropped.").arg(*reload.FirstDifference);
    } else {
      text += QStringLiteral("the same game to the last bit.");
    }
    if (!reload.NotReloaded.empty())
      text += QStringLiteral(" <b>Not reloaded:</b> %1.").arg(NoteHtml(reload.NotReloaded));
  }
  reload_->setText(text);
  // The paragraph tag makes Qt take the tip as rich text, which it wraps; exact_ itself stays
  // unescaped for the clipboard. An empty tip clears the one of an earlier note.
  reload_->setToolTip(tip.isEmpty() ? tip : QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped()));
}

void TAutomataForm::ShowOtherBot() {
  const TGame &game = session_.Game();
  // The next bot after the one shown, in slot order, round.
  for (int step = 1; step <= game.HighestSlot() + 1; ++step) {
    // The last step comes back to the slot shown, so a lone bot simply stays. With a highest slot
    // of 3 and slot 2 shown, the order is 3, 0, 1, 2.
    const int slot = (slot_ + step) % (game.HighestSlot() + 1);
    if (BotAt(game, slot)) {
      slot_ = slot;
      break;
    }
  }
  FollowBot();
  Sample();
}

void TAutomataForm::PlaceBeside(const QRect &mainFrame, QSize frame) {
  QScreen *screen = QGuiApplication::screenAt(mainFrame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  // Sizes include the frame here, since that has to fit on the screen too. The wanted place is
  // just right of the main window, with the tops level.
  const QRect outer = PlaceOnScreen(QSize(AutomataWidth, AutomataHeight) + frame,
                                    QPoint(mainFrame.right() + 1, mainFrame.top()), available, minimumSize() + frame);
  // resize takes the size without the frame, while move takes the corner of the frame.
  resize(outer.size() - frame);
  move(outer.topLeft());
}
