/*
 * Shows a growing timeline as a filtered, scrolling list. The rows are a sorted vector of timeline
 * indices: the panel has it refilled when a box, a choice or the bots change, and extended when a
 * tick is shown. The rows are brought up to date before the list is told, since the list reads
 * them back at once, compares them with what it noted last time and repaints what differs. A click
 * travels the other way: the list emits a row, and the panel turns it into a tick and emits that.
 */
#include "qt/timeline_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "bot/cpuplayer.h"

// ---- the rows -----------------------------------------------------------------

uint64_t TTimelineRows::TickOfRow(int row) const { return timeline_[rows_.at(static_cast<size_t>(row))].Tick; }

// The tick is padded to 7 places so that the texts line up. The entry's own text is put in last,
// so a percent sign in it is not taken for a place to fill.
QString TTimelineRows::Text(int row) const {
  const TTimelineEntry &e = timeline_[rows_.at(static_cast<size_t>(row))];
  return QStringLiteral("%1  %2").arg(e.Tick, 7).arg(QString::fromStdString(TTimeline::Text(game_, e)));
}

// An entry must pass each test in turn. The global Shows needs its "::", as this method's name
// hides it.
bool TTimelineFilter::Shows(const TTimelineEntry &e) const {
  if (!::Shows(Kinds, e)) return false;
  const bool transition = e.Kind == TTimelineEntry::Transition;
  if (transition && e.Number == 1024 && !TickEvents) return false;
  const bool hit = e.Kind == TTimelineEntry::Wounded || e.Kind == TTimelineEntry::Killed;
  // A hit belongs to two players: one dealt by player 0 to player 1 has Slot 1 and By 0 and passes
  // for either choice. By counts for hits only.
  if (Player >= 0 && e.Slot != Player && !(hit && e.By == Player)) return false;
  // The choice of an automaton narrows transitions alone; shots and hits that came this far pass
  // whatever it is.
  return Automaton < 0 || !transition || (e.Slot == AutomatonSlot && e.Automaton == Automaton);
}

// Each entry goes through the filter once, so a call costs only what is new. The binary search for
// the cut relies on rows_ ascending, which holds because indices are appended in order.
bool TTimelineRows::Sync() {
  bool dropped = false;
  if (const size_t unchanged = timeline_.TakeUnchanged(); unchanged < seen_) {
    // The game went on from an earlier tick, or was played again: the later
    // entries are gone, and others may stand in their place.
    const auto kept = std::lower_bound(rows_.begin(), rows_.end(), unchanged);
    // With rows 2, 5, 9 and 12 entries seen, an unchanged count of 6 cuts row 9 and goes on
    // looking from entry 6. If only entries without a row are gone, nothing counts as dropped.
    dropped = kept != rows_.end();
    rows_.erase(kept, rows_.end());
    seen_ = unchanged;
  }
  for (; seen_ < timeline_.Size(); ++seen_)
    if (filter_.Shows(timeline_[seen_])) rows_.push_back(static_cast<uint32_t>(seen_));
  marked_ = RowUpTo(shown_);
  return dropped;
}

// Works on a copy of the filter, so the chosen player, automaton and tick events stay as they are.
void TTimelineRows::SetKinds(unsigned kinds) {
  TTimelineFilter filter = filter_;
  filter.Kinds = kinds;
  SetFilter(filter);
}

// rows_ and seen_ must be reset together: with seen_ left standing, the earlier entries would
// never come back. What Sync returns is not passed on, so the caller has to have the whole list
// drawn again.
void TTimelineRows::SetFilter(const TTimelineFilter &filter) {
  filter_ = filter;
  rows_.clear();
  seen_ = 0;  // every entry is looked at anew
  Sync();
}

void TTimelineRows::SetShownTick(uint64_t tick) {
  shown_ = tick;
  marked_ = RowUpTo(tick);
}

// Finds the first row after the tick and steps back one, which needs ticks that never fall along
// the rows. For ticks 10, 20, 20, 30 the tick 20 gives row 2, the last of its tick; tick 5, or an
// empty list, gives -1.
int TTimelineRows::RowUpTo(uint64_t tick) const {
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), tick,
                                      [this](uint64_t t, uint32_t i) { return t < timeline_[i].Tick; });
  return static_cast<int>(after - rows_.begin()) - 1;
}

// ---- the list -----------------------------------------------------------------

namespace {

// Both the measuring and the drawing take their font from here, so that row height and text widths
// fit what is painted. The style hint asks for another fixed-width font where the named one is not
// found.
QFont ListFont() {
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(11);
  return mono;
}

}  // namespace

TTimelineList::TTimelineList(const TTimelineRows &rows, QWidget *parent)
    : QAbstractScrollArea(parent), rows_(rows), rowHeight_(QFontMetrics(ListFont()).lineSpacing() + 2) {
  setObjectName(QStringLiteral("Timeline"));
  viewport()->setFont(ListFont());
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // The upright bar is there even when the list is short, so the viewport does not become narrower
  // once the rows outgrow it.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::ClickFocus);
  setToolTip(QStringLiteral("Click an entry to see the game right after its tick"));
  verticalScrollBar()->setSingleStep(rowHeight_);
}

// Scroll values are pixels, not rows: 100 rows of 15 pixels in a viewport of 300 give a range of 0
// to 1200. Rows that all fit give 0 to 0.
void TTimelineList::UpdateRange() {
  QScrollBar *bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, rows_.Count() * rowHeight_ - viewport()->height()));
  QScrollBar *across = horizontalScrollBar();
  across->setPageStep(viewport()->width());
  across->setSingleStep(QFontMetrics(ListFont()).horizontalAdvance(QLatin1Char('0')) * 4);
  across->setRange(0, std::max(0, widest_ - viewport()->width()));
}

// The width only grows, so the sideways range does not jump as shorter rows come into sight, and a
// repaint of the same rows ends here instead of asking for the range again.
void TTimelineList::Widen(int width) {
  if (width <= widest_) return;
  widest_ = width;
  // After the paint: the range may bring a scroll bar, which changes the viewport.
  QMetaObject::invokeMethod(this, [this] { UpdateRange(); }, Qt::QueuedConnection);
}

// A list too short to scroll has value and maximum both 0 and so counts as at its end.
bool TTimelineList::AtEnd() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

// Takes -1, the mark of a list without one, and does nothing. The scroll position is read here, so
// any scrolling must be done before.
void TTimelineList::UpdateRow(int row) {
  if (row < 0) return;
  viewport()->update(0, row * rowHeight_ - verticalScrollBar()->value(), viewport()->width(), rowHeight_);
}

void TTimelineList::RowsChanged(bool follow, bool all) {
  // The range comes first: the bar holds its value within the range, so following with the old one
  // would stop short of the new rows.
  UpdateRange();
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // Only rows that may differ are drawn again (a scroll has moved the others):
  // the new ones; all of them after a branch took some away, or when rows
  // already drawn change their grey; the old and the new mark.
  const int count = rows_.Count();
  // A row drawn before turned grey, or back, when its tick lies between the
  // tick it was drawn for and the tick shown now.
  const bool greyChanged = drawnCount_ > 0 && count >= drawnCount_ &&
                           rows_.TickOfRow(drawnCount_ - 1) > std::min(drawnTick_, rows_.ShownTick()) &&
                           drawnTick_ != rows_.ShownTick();
  // Going back from tick 50 to 30 with a last drawn row of tick 50, 50 > 30 calls for a full
  // repaint. Going on from 50 to 60, 50 > 50 is false, and only the new rows and the two marks are
  // drawn.
  if (all || count < drawnCount_ || greyChanged) {
    viewport()->update();
  } else {
    for (int row = drawnCount_; row < count; ++row) UpdateRow(row);
    if (drawnMark_ != rows_.MarkedRow()) {
      UpdateRow(drawnMark_);
      UpdateRow(rows_.MarkedRow());
    }
  }
  // Noted after a full repaint too, as the next call compares with these three.
  drawnCount_ = count;
  drawnMark_ = rows_.MarkedRow();
  drawnTick_ = rows_.ShownTick();
}

// Qt calls this when a scroll bar moves. Moving the pixels leaves only the uncovered strip to
// paint, where the base class would repaint the whole viewport.
void TTimelineList::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

void TTimelineList::ScrollToRow(int row) {
  if (row < 0) return;
  QScrollBar *bar = verticalScrollBar();
  const int top = row * rowHeight_;
  // A row wholly in sight leaves the view where it is. Otherwise its top goes to the middle, with
  // rows around it for context; near either end the bar's range limits that.
  if (top < bar->value() || top + rowHeight_ > bar->value() + viewport()->height())
    bar->setValue(top - viewport()->height() / 2);
  viewport()->update();
}

// With 15-pixel rows scrolled by 100, y = 40 gives 140 / 15 = row 9. A negative y is refused by
// itself, since the division could still yield a valid row.
int TTimelineList::RowAt(int y) const {
  const int row = (y + verticalScrollBar()->value()) / rowHeight_;
  return y >= 0 && row < rows_.Count() ? row : -1;
}

// Paints only the rows that touch the area asked for, which keeps the cost independent of the
// timeline's length.
void TTimelineList::paintEvent(QPaintEvent *event) {
  QPainter p(viewport());
  const int scroll = verticalScrollBar()->value();
  const QRect area = event->rect();
  const int first = (scroll + area.top()) / rowHeight_;
  // An empty list makes this -1, below first, so the loop does not run.
  const int last = std::min(rows_.Count() - 1, (scroll + area.bottom()) / rowHeight_);
  const QColor ink = palette().color(QPalette::Text);
  const int across = horizontalScrollBar()->value();
  const QFontMetrics metrics(viewport()->font());
  int widest = 0;
  for (int row = first; row <= last; ++row) {
    const QRect line(0, row * rowHeight_ - scroll, viewport()->width(), rowHeight_);
    if (row == rows_.MarkedRow()) p.fillRect(line, QColor(0xFF, 0xE8, 0x90));
    p.setPen(rows_.Later(row) ? QColor(0xA0, 0xA0, 0xA0) : ink);
    const QString text = rows_.Text(row);
    // The 8 pixels are the margin of 4 the text starts with and as much after it.
    const int width = metrics.horizontalAdvance(text) + 8;
    widest = std::max(widest, width);
    // Scrolling sideways moves the rectangle left, so it is widened by the same amount to still
    // reach the right edge.
    p.drawText(QRect(4 - across, line.top(), std::max(width, line.width() + across), rowHeight_),
               Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  Widen(widest);
}

// The cast below holds because only tooltip events get past this line.
bool TTimelineList::viewportEvent(QEvent *event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto &help = *static_cast<QHelpEvent *>(event);
  const int row = RowAt(help.pos().y());
  if (row < 0) {
    QToolTip::showText(help.globalPos(), toolTip(), viewport());
  } else {
    // Shown while the mouse stays on the row.
    const QRect line(0, row * rowHeight_ - verticalScrollBar()->value(), viewport()->width(), rowHeight_);
    // The text is trimmed of the spaces that pad the tick in the list.
    QToolTip::showText(help.globalPos(), rows_.Text(row).trimmed(), viewport(), line);
  }
  // Reports the event as handled, so the base class does not put up its own tooltip over this one.
  return true;
}

// Home and End stop here as accepted events; other keys are left to the base class.
void TTimelineList::keyPressEvent(QKeyEvent *event) {
  QScrollBar &bar = *verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Home:
      bar.triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      bar.triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(event);  // PageUp, PageDown and the arrows
  }
}

// The signal runs its receivers before the base class sees the click. A click below the last row
// chooses nothing.
void TTimelineList::mousePressEvent(QMouseEvent *event) {
  const int row = RowAt(event->position().toPoint().y());
  if (event->button() == Qt::LeftButton && row >= 0) emit RowChosen(row);
  QAbstractScrollArea::mousePressEvent(event);
}

// Both ranges depend on the viewport's size, which also changes when the sideways bar comes or
// goes.
void TTimelineList::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRange();
}

// ---- the panel ------------------------------------------------------------------

TTimelinePanel::TTimelinePanel(const TTimeline &timeline, const TGame &game, QWidget *parent)
    : QWidget(parent),
      game_(game),
      rows_(timeline, game),
      list_(new TTimelineList(rows_, this)),
      transitions_(new QCheckBox(QStringLiteral("transitions"), this)),
      shots_(new QCheckBox(QStringLiteral("shots"), this)),
      hits_(new QCheckBox(QStringLiteral("wounds and kills"), this)),
      ticks_(new QCheckBox(QStringLiteral("e1024"), this)),
      player_(new QComboBox(this)),
      automaton_(new QComboBox(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *kinds = new QHBoxLayout;
  kinds->addWidget(new QLabel(QStringLiteral("<b>Timeline</b>"), this));
  for (QCheckBox *box : {transitions_, shots_, hits_, ticks_}) {
    // Set before the signal is connected, so FilterChanged does not run on a panel half built. The
    // boxes must start out matching the default filter: everything but the tick events.
    box->setChecked(box != ticks_);
    // A click on a box leaves the keyboard focus where it was.
    box->setFocusPolicy(Qt::NoFocus);
    kinds->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &TTimelinePanel::FilterChanged);
  }
  ticks_->setToolTip(QStringLiteral("The transitions on the tick event e1024, which write no line to the log"));
  kinds->addStretch();
  auto *whose = new QHBoxLayout;
  player_->setObjectName(QStringLiteral("TimelinePlayer"));
  automaton_->setObjectName(QStringLiteral("TimelineAutomaton"));
  for (QComboBox *choice : {player_, automaton_}) {
    choice->setFocusPolicy(Qt::NoFocus);
    // The items change with the bots, so the width has to follow them after the first show as
    // well.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    whose->addWidget(choice);
    connect(choice, &QComboBox::currentIndexChanged, this, &TTimelinePanel::FilterChanged);
  }
  whose->addStretch();
  layout->addLayout(kinds);
  layout->addLayout(whose);
  layout->addWidget(list_);
  // The filter is the one the rows already have; the call is for its Sync, which takes in the
  // entries the timeline holds by now.
  rows_.SetFilter(TTimelineFilter{});
  FollowPlayers();
  connect(list_, &TTimelineList::RowChosen, this, [this](int row) { emit TickChosen(rows_.TickOfRow(row)); });
}

// Any value other than transitions or shots gives the box of the hits.
QCheckBox *TTimelinePanel::KindBox(unsigned kind) const {
  return kind == ShowTransitions ? transitions_ : kind == ShowShots ? shots_ : hits_;
}

// Runs at every tick shown, so it first compares the addresses of the bots' rules by slot, with
// null for a slot without a bot, and leaves the choices alone while they are equal.
void TTimelinePanel::FollowPlayers() {
  std::vector<const void *> bots;
  for (int slot = 0; slot <= game_.HighestSlot(); ++slot) {
    const TCPUPlayer *bot = BotAt(game_, slot);
    bots.push_back(bot ? static_cast<const void *>(&bot->Bot()) : nullptr);
  }
  if (bots == bots_) return;
  bots_ = bots;
  // The choices made stay, where the new bots still have them.
  const QVariant player = player_->currentData(), automaton = automaton_->currentData();
  // Clearing and filling would otherwise emit index changes and filter the rows by choices half
  // made; FilterChanged is called once at the end instead.
  const QSignalBlocker quietPlayer(player_), quietAutomaton(automaton_);
  player_->clear();
  automaton_->clear();
  player_->addItem(QStringLiteral("every player"), -1);
  automaton_->addItem(QStringLiteral("every automaton"), -1);
  int botCount = 0;
  for (const void *b : bots) botCount += b != nullptr;
  for (int slot = 0; slot <= game_.HighestSlot() && slot < 2; ++slot)
    if (const TGameObject *o = game_.GameObjects[static_cast<size_t>(slot)])
      player_->addItem(QString::fromStdString(o->GetName()), slot);
  for (int slot = 0; slot <= game_.HighestSlot(); ++slot) {
    const TCPUPlayer *bot = BotAt(game_, slot);
    if (!bot) continue;
    const TBotRules &rules = bot->Bot();
    for (size_t a = 0; a < rules.Automata.size(); ++a) {
      const std::string title = std::string(rules.Automata[a].Title);
      // Slot and index share one number: automaton 3 of slot 1 is 259, and FilterChanged gets back
      // 259 / 256 = 1 and 259 % 256 = 3. This holds for indices below 256. The bot's name is put
      // before the title only when several bots are there to be told apart.
      automaton_->addItem(QString::fromStdString(botCount > 1 ? bot->GetName() + ": " + title : title),
                          slot * 256 + static_cast<int>(a));
    }
  }
  // A choice that is gone is found at -1, which becomes 0, the item for every player or automaton.
  // An automaton is kept by slot and index, not by title, so new rules may show another title
  // under the same choice.
  player_->setCurrentIndex(std::max(0, player_->findData(player)));
  automaton_->setCurrentIndex(std::max(0, automaton_->findData(automaton)));
  FilterChanged();
}

void TTimelinePanel::FilterChanged() {
  TTimelineFilter filter;
  // The default has every kind on, so the bits are cleared before the boxes add theirs.
  filter.Kinds = 0;
  if (transitions_->isChecked()) filter.Kinds |= ShowTransitions;
  if (shots_->isChecked()) filter.Kinds |= ShowShots;
  if (hits_->isChecked()) filter.Kinds |= ShowHits;
  filter.TickEvents = ticks_->isChecked();
  // A choice without items has no valid data and counts as "every player"; so it stands until
  // FollowPlayers has filled it.
  filter.Player = player_->currentData().isValid() ? player_->currentData().toInt() : -1;
  if (const int chosen = automaton_->currentData().isValid() ? automaton_->currentData().toInt() : -1; chosen >= 0) {
    filter.AutomatonSlot = chosen / 256;
    filter.Automaton = chosen % 256;
  }
  // An equal filter ends here, which spares a new pass over the whole timeline and leaves the
  // user's scroll position alone.
  if (filter == rows_.Filter()) return;
  rows_.SetFilter(filter);
  // The same row number may now stand for another entry, which the list cannot tell from its
  // counts, so all rows are drawn.
  list_->RowsChanged(false, true);
  list_->ScrollToRow(rows_.MarkedRow());
}

// The list is asked whether it is at its end before RowsChanged lengthens the range; asked
// afterwards, a view resting at the old end would pass for one scrolled up and stop following.
void TTimelinePanel::ShowTick(uint64_t tick, bool latest) {
  FollowPlayers();
  // While the game runs, the newest entry stays in sight unless the user has
  // scrolled up to read.
  const bool follow = latest && list_->AtEnd();
  const bool dropped = rows_.Sync();
  rows_.SetShownTick(tick);
  // Rows dropped may have been drawn: every row is drawn again.
  list_->RowsChanged(follow, dropped);
  // When looking back the mark may lie far from the rows in sight, so the view goes to it.
  if (!latest) list_->ScrollToRow(rows_.MarkedRow());
}
