/*
 * Shows a timeline as a scrolling list of rows of equal height. TTimelineRows holds the indices of
 * the entries to show and which row is marked; the list reads it by reference while painting, and
 * the panel feeds both. On ShowTick the panel syncs the rows, sets the tick and then tells the
 * list, which compares the rows with its notes from the last call to repaint little. A click goes
 * the other way: the list emits a row, which the panel passes on as a tick.
 */
#include "qt/timeline_view.h"

#include <QCheckBox>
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

// ---- the rows -----------------------------------------------------------------

uint64_t TTimelineRows::TickOfRow(int row) const { return timeline_[rows_.at(static_cast<size_t>(row))].Tick; }

// The tick is padded to 7 characters so that the texts line up. The text is put in last, so a
// percent sign in it is not taken for a placeholder.
QString TTimelineRows::Text(int row) const {
  const TTimelineEntry &e = timeline_[rows_.at(static_cast<size_t>(row))];
  return QStringLiteral("%1  %2").arg(e.Tick, 7).arg(QString::fromStdString(TTimeline::Text(game_, e)));
}

// seen_ counts entries examined, not rows. With seen_ 10, rows {2, 5, 8} and 6 entries unchanged,
// row 8 is dropped and reading resumes at entry 6.
void TTimelineRows::Sync() {
  if (const size_t unchanged = timeline_.TakeUnchanged(); unchanged < seen_) {
    // The game went on from an earlier tick: the later entries are gone.
    rows_.erase(std::lower_bound(rows_.begin(), rows_.end(), unchanged), rows_.end());
    seen_ = unchanged;
  }
  for (; seen_ < timeline_.Size(); ++seen_)
    if (Shows(kinds_, timeline_[seen_])) rows_.push_back(static_cast<uint32_t>(seen_));
  // Rows may have come or gone, so the mark is looked up again even though the tick is the same.
  marked_ = RowUpTo(shown_);
}

void TTimelineRows::SetKinds(unsigned kinds) {
  kinds_ = kinds;
  rows_.clear();
  seen_ = 0;  // every entry is looked at anew
  Sync();
}

void TTimelineRows::SetShownTick(uint64_t tick) {
  shown_ = tick;
  marked_ = RowUpTo(tick);
}

// Needs the rows' ticks in ascending order. For ticks 10, 20, 20, 30, tick 20 gives row 2, the
// last of the equals, and tick 5 gives -1.
int TTimelineRows::RowUpTo(uint64_t tick) const {
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), tick,
                                      [this](uint64_t t, uint32_t i) { return t < timeline_[i].Tick; });
  return static_cast<int>(after - rows_.begin()) - 1;
}

// ---- the list -----------------------------------------------------------------

namespace {

// Used both to measure the row height and to draw, so the two must keep to the same font.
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
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::ClickFocus);
  setToolTip(QStringLiteral("Click an entry to see the game right after its tick"));
  verticalScrollBar()->setSingleStep(rowHeight_);
}

// The bar counts pixels, not rows: 100 rows of 16 pixels in a view 400 high give a maximum of
// 1200. When all rows fit, the maximum is 0 and AtEnd() holds.
void TTimelineList::UpdateRange() {
  QScrollBar *bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, rows_.Count() * rowHeight_ - viewport()->height()));
}

bool TTimelineList::AtEnd() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

// Takes -1 because RowsChanged passes marks, and there may be no marked row.
void TTimelineList::UpdateRow(int row) {
  if (row < 0) return;
  viewport()->update(0, row * rowHeight_ - verticalScrollBar()->value(), viewport()->width(), rowHeight_);
}

void TTimelineList::RowsChanged(bool follow, bool all) {
  UpdateRange();
  // Must follow UpdateRange(), so that the maximum already counts the new rows.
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
  // Going from tick 50 back to 30 greys a last drawn row of tick 45, so everything is repainted;
  // were its tick 25, no drawn row would change colour.
  if (all || count < drawnCount_ || greyChanged) {
    viewport()->update();
  } else {
    for (int row = drawnCount_; row < count; ++row) UpdateRow(row);
    if (drawnMark_ != rows_.MarkedRow()) {
      UpdateRow(drawnMark_);
      UpdateRow(rows_.MarkedRow());
    }
  }
  // The next call compares against these, so they are noted whichever branch ran.
  drawnCount_ = count;
  drawnMark_ = rows_.MarkedRow();
  drawnTick_ = rows_.ShownTick();
}

void TTimelineList::scrollContentsBy(int, int dy) { viewport()->scroll(0, dy); }

// A row cut off at an edge counts as out of sight. The scroll puts its top at mid-height: row 50
// of 16 pixels in a view 400 high gives 800 - 200 = 600, which the bar clamps to its range.
void TTimelineList::ScrollToRow(int row) {
  if (row < 0) return;
  QScrollBar *bar = verticalScrollBar();
  const int top = row * rowHeight_;
  if (top < bar->value() || top + rowHeight_ > bar->value() + viewport()->height())
    bar->setValue(top - viewport()->height() / 2);
  viewport()->update();
}

// y is tested by itself, since a point above the viewport plus the scroll could still land on a
// row.
int TTimelineList::RowAt(int y) const {
  const int row = (y + verticalScrollBar()->value()) / rowHeight_;
  return y >= 0 && row < rows_.Count() ? row : -1;
}

void TTimelineList::paintEvent(QPaintEvent *event) {
  QPainter p(viewport());
  const int scroll = verticalScrollBar()->value();
  const QRect area = event->rect();
  // With scroll 40, rows of 16 pixels and an exposed area from 0 to 31, rows 2 to 4 are drawn.
  // Without rows, last is -1 and the loop does not run.
  const int first = (scroll + area.top()) / rowHeight_;
  const int last = std::min(rows_.Count() - 1, (scroll + area.bottom()) / rowHeight_);
  const QColor ink = palette().color(QPalette::Text);
  for (int row = first; row <= last; ++row) {
    const QRect line(0, row * rowHeight_ - scroll, viewport()->width(), rowHeight_);
    if (row == rows_.MarkedRow()) p.fillRect(line, QColor(0xFF, 0xE8, 0x90));
    p.setPen(rows_.Later(row) ? QColor(0xA0, 0xA0, 0xA0) : ink);
    p.drawText(line.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, rows_.Text(row));
  }
}

bool TTimelineList::viewportEvent(QEvent *event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto &help = *static_cast<QHelpEvent *>(event);
  const int row = RowAt(help.pos().y());
  if (row < 0) {
    QToolTip::showText(help.globalPos(), toolTip(), viewport());
  } else {
    // Shown while the mouse stays on the row.
    const QRect line(0, row * rowHeight_ - verticalScrollBar()->value(), viewport()->width(), rowHeight_);
    QToolTip::showText(help.globalPos(), rows_.Text(row).trimmed(), viewport(), line);
  }
  return true;
}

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

void TTimelineList::mousePressEvent(QMouseEvent *event) {
  const int row = RowAt(event->position().toPoint().y());
  if (event->button() == Qt::LeftButton && row >= 0) emit RowChosen(row);
  QAbstractScrollArea::mousePressEvent(event);
}

// The page step and the maximum both depend on the viewport's height.
void TTimelineList::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRange();
}

// ---- the panel ------------------------------------------------------------------

TTimelinePanel::TTimelinePanel(const TTimeline &timeline, const TGame &game, QWidget *parent)
    : QWidget(parent),
      rows_(timeline, game),
      list_(new TTimelineList(rows_, this)),
      transitions_(new QCheckBox(QStringLiteral("transitions"), this)),
      shots_(new QCheckBox(QStringLiteral("shots"), this)),
      hits_(new QCheckBox(QStringLiteral("wounds and kills"), this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *kinds = new QHBoxLayout;
  kinds->addWidget(new QLabel(QStringLiteral("<b>Timeline</b>"), this));
  for (QCheckBox *box : {transitions_, shots_, hits_}) {
    // Ticked before the connection is made, so that building the panel does not run
    // KindsChanged().
    box->setChecked(true);
    // A click on a box leaves the keyboard focus where it was.
    box->setFocusPolicy(Qt::NoFocus);
    kinds->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &TTimelinePanel::KindsChanged);
  }
  kinds->addStretch();
  layout->addLayout(kinds);
  layout->addWidget(list_);
  connect(list_, &TTimelineList::RowChosen, this, [this](int row) { emit TickChosen(rows_.TickOfRow(row)); });
}

// Any value other than the first two kinds gives the box for wounds and kills.
QCheckBox *TTimelinePanel::KindBox(unsigned kind) const {
  return kind == ShowTransitions ? transitions_ : kind == ShowShots ? shots_ : hits_;
}

void TTimelinePanel::KindsChanged() {
  unsigned kinds = 0;
  if (transitions_->isChecked()) kinds |= ShowTransitions;
  if (shots_->isChecked()) kinds |= ShowShots;
  if (hits_->isChecked()) kinds |= ShowHits;
  rows_.SetKinds(kinds);
  // Asks for a full repaint because another choice of kinds can give the same number of rows with
  // different entries in them.
  list_->RowsChanged(false, true);
  list_->ScrollToRow(rows_.MarkedRow());
}

void TTimelinePanel::ShowTick(uint64_t tick, bool latest) {
  // While the game runs, the newest entry stays in sight unless the user has
  // scrolled up to read.
  const bool follow = latest && list_->AtEnd();
  // follow is taken before this, because a longer list raises the maximum and AtEnd() would then
  // fail. Sync() comes before SetShownTick(), whose search reads the timeline through the stored
  // indices; after a branch some of them may point past its end.
  rows_.Sync();
  rows_.SetShownTick(tick);
  list_->RowsChanged(follow);
  if (!latest) list_->ScrollToRow(rows_.MarkedRow());
}
