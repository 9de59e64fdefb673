/*
 * Shows a bounded run of log lines that can be scrolled and selected, with places kept as serial
 * numbers, not indexes, so they stay valid while old lines drop off the front. A change to the
 * ring calls Changed, which queues UpToDate; that measures the new lines, sets the scroll bars and
 * has RepaintChanges ask for the painting that paintEvent does later. Scrolling by the user comes
 * back through scrollContentsBy, which records the top line and whether the end is followed. The
 * mouse handlers turn points into places with PlaceAt, and painting and copying read the anchor
 * and cursor through Selection.
 */
#include "qt/logmemo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <algorithm>
#include <cmath>

namespace {

// The lines held have consecutive numbers and are at most MemoLineLimit, so no two of them share a
// slot; a new line takes over the slot of one already deleted.
int Slot(uint64_t line) { return static_cast<int>(line % MemoLineLimit); }

}  // namespace

TLogMemoView::TLogMemoView(const QString &firstLine, QWidget *parent)
    : QAbstractScrollArea(parent), lines_(firstLine.toStdString()) {
  viewport()->setCursor(Qt::IBeamCursor);
  Changed();
}

// The selection and top_ may still name the deleted line: Selection and Top clip to the lines held
// when they are read.
void TLogMemoView::DeleteFirstLine() {
  lines_.DeleteFirstLine();
  Changed();
}

void TLogMemoView::DeleteLastLine() {
  if (lines_.LineCount() == 0) return;
  lines_.DeleteLastLine();
  // Its number will be a new line's.
  const uint64_t end = lines_.EndNumber();
  // Two equal places are an empty selection. Without this the selection would come to cover
  // whatever line is added next under the same number.
  if (std::max(anchor_, cursor_).Line >= end) anchor_ = cursor_ = {};
  dragging_ = false;
  // Lowered so that UpToDate measures the next line with this number, whose slot still has the old
  // line's width.
  measuredEnd_ = std::min(measuredEnd_, end);
  paintedEnd_ = std::min(paintedEnd_, end);
  paintedTop_ = UINT64_MAX;  // all of it painted again
  Changed();
}

void TLogMemoView::AddLine(const std::string &utf8) {
  lines_.AddLine(utf8);
  Changed();
}

QStringList TLogMemoView::Lines() const {
  QStringList out;
  for (uint64_t n = lines_.FirstNumber(); n < lines_.EndNumber(); ++n) out << Text(n);
  return out;
}

int TLogMemoView::LineHeight() const { return fontMetrics().lineSpacing(); }

int TLogMemoView::LinesInSight() const {
  return std::max(1, (viewport()->height() - 2 * Margin) / LineHeight());
}

uint64_t TLogMemoView::Top() const {
  const uint64_t first = lines_.FirstNumber();
  const uint64_t atEnd = lines_.EndNumber() - std::min<uint64_t>(lines_.LineCount(), LinesInSight());
  return followEnd_ ? atEnd : std::clamp(top_, first, atEnd);
}

int TLogMemoView::TopLine() const { return static_cast<int>(Top() - lines_.FirstNumber()); }

void TLogMemoView::HoldText(bool hold) {
  held_ = hold;
  if (!hold) {
    Changed();
    viewport()->update();
  }
}

// The queued call runs from the event loop, after the caller has finished its edits, and the flag
// folds further changes into it. While held, nothing is queued; HoldText(false) clears held_ first
// and then asks.
void TLogMemoView::Changed() {
  if (updatePending_ || held_) return;
  updatePending_ = true;
  QMetaObject::invokeMethod(this, &TLogMemoView::UpToDate, Qt::QueuedConnection);
}

void TLogMemoView::ForgetPaintedParts() const {
  painted_.clear();
  paintedBytes_ = 0;
}

void TLogMemoView::CheckPixelRatio() {
  const qreal ratio = viewport()->devicePixelRatioF();
  if (ratio == paintedRatio_) return;
  paintedRatio_ = ratio;
  ForgetPaintedParts();
}

// The picture is sized in device pixels: a text 50 wide at ratio 2 gets (50 + 2 * 3) * 2 = 112
// across. The ratio is not part of the key, so CheckPixelRatio must have run before. Returning by
// value is cheap, as QImage shares its pixels.
TLogMemoView::TPainted TLogMemoView::Painted(const QString &part) const {
  if (auto known = painted_.constFind(part); known != painted_.cend()) return *known;
  QStaticText layout(part);
  layout.setTextFormat(Qt::PlainText);
  layout.prepare(QTransform(), font());
  TPainted row;
  row.Width = static_cast<int>(std::ceil(layout.size().width()));
  row.Pixels = QImage(QSize(row.Width + 2 * PaintPad, LineHeight()) * paintedRatio_, QImage::Format_RGB32);
  row.Pixels.setDevicePixelRatio(paintedRatio_);
  row.Pixels.fill(palette().color(QPalette::Base));
  {
    QPainter painter(&row.Pixels);  // ended before the picture is shared
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawStaticText(PaintPad, 0, layout);
  }
  // Emptied before the insert, so the new picture is kept even when it alone exceeds the limit.
  if (paintedBytes_ + row.Pixels.sizeInBytes() > PaintedBytesKept) ForgetPaintedParts();
  painted_.insert(part, row);
  paintedBytes_ += row.Pixels.sizeInBytes();
  return row;
}

// The head ends after the first " - ": in "12:00 - hit" the dash text is found at 5, so the head
// is 8 characters long.
int TLogMemoView::HeadLength(const QString &text) {
  const qsizetype dash = text.indexOf(QLatin1String(" - "));
  return dash < 0 ? 0 : static_cast<int>(dash + 3);
}

int TLogMemoView::HeadWidth(const QString &text) const {
  const int head = HeadLength(text);
  return head == 0 ? 0 : Painted(text.left(head)).Width;
}

// Must agree with paintEvent, which starts the message at the head's rounded-up width; measuring
// the whole text in one go would let the selection and clicks drift from the glyphs.
int TLogMemoView::ColumnX(const QString &text, int column) const {
  const int head = HeadLength(text);
  if (column <= head) return fontMetrics().horizontalAdvance(text, column);
  return HeadWidth(text) + fontMetrics().horizontalAdvance(text.mid(head), column - head);
}

void TLogMemoView::UpToDate() {
  // Cleared first, so that a change from here on can queue another pass.
  updatePending_ = false;
  if (held_) return;  // done on release
  CheckPixelRatio();
  const uint64_t first = lines_.FirstNumber(), end = lines_.EndNumber();
  QScrollBar &horizontal = *horizontalScrollBar();
  if (measuredEnd_ == 0) horizontal.setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));  // a new font
  // Starts at first when lines were deleted before they were ever measured.
  for (uint64_t n = std::max(measuredEnd_, first); n < end; ++n) {
    const QString text = Text(n);
    widths_[Slot(n)] = HeadWidth(text) + Painted(text.mid(HeadLength(text))).Width;
  }
  measuredEnd_ = end;
  // Searched afresh each time, because the widest line may be among those deleted.
  widest_ = 0;
  for (uint64_t n = first; n < end; ++n) widest_ = std::max(widest_, widths_[Slot(n)]);

  top_ = Top();
  barFirst_ = first;
  // Setting range and value can call scrollContentsBy at once; the flag keeps it from taking that
  // for the user's scrolling and overwriting top_ and followEnd_.
  updating_ = true;
  QScrollBar &vertical = *verticalScrollBar();
  vertical.setRange(0, LineCount() - std::min(LineCount(), LinesInSight()));
  vertical.setPageStep(LinesInSight());
  // The bar counts from the first line held. If first goes from 100 to 101 and the top from 350 to
  // 351, the value stays 250.
  vertical.setValue(static_cast<int>(top_ - first));
  const int width = viewport()->width();
  horizontal.setRange(0, std::max(0, widest_ + 2 * Margin - width));
  horizontal.setPageStep(width);
  updating_ = false;
  RepaintChanges();
}

void TLogMemoView::RepaintChanges() {
  QWidget &view = *viewport();
  const uint64_t top = Top(), end = lines_.EndNumber();
  const int height = LineHeight();
  // Rounded up, unlike LinesInSight: a view 100 high with lines of 14 has (100 - 4 + 13) / 14 = 7
  // rows, while 6 fit whole.
  const int rows = (view.height() - Margin + height - 1) / height;  // the last one maybe in part
  // Scrolled back, or moved so far that no drawn row stays in sight. DeleteLastLine's UINT64_MAX
  // also ends up here, being above any real top.
  if (top < paintedTop_ || top - paintedTop_ >= static_cast<uint64_t>(rows)) {
    view.update();
  } else {
    const int moved = static_cast<int>(top - paintedTop_);
    // Rows that show, at their new place, a line that is drawn there already.
    const int kept = static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(paintedEnd_) - static_cast<int64_t>(top), 0, rows - moved));
    if (moved > 0) view.scroll(0, -moved * height, QRect(0, Margin, view.width(), view.height() - Margin));
    if (moved > 0 || top + static_cast<uint64_t>(kept) < std::min(end, top + rows))
      view.update(QRect(0, Margin + kept * height, view.width(), view.height()));
  }
  paintedTop_ = top;
  paintedEnd_ = end;
}

void TLogMemoView::scrollContentsBy(int, int dy) {
  if (!updating_ && dy != 0) {
    // Reaching the bottom turns following on again, and leaving it turns following off. The value
    // is added to barFirst_, not to the current first number, since lines may have been deleted
    // since the bar was set.
    const QScrollBar &vertical = *verticalScrollBar();
    followEnd_ = vertical.value() == vertical.maximum();
    top_ = barFirst_ + static_cast<uint64_t>(vertical.value());
  }
  viewport()->update();
}

void TLogMemoView::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  Changed();
}

void TLogMemoView::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    // Widths depend on the font and the pictures on font and colours, so both are made anew; 0
    // also makes UpToDate set the horizontal step again.
    measuredEnd_ = 0;
    ForgetPaintedParts();
    Changed();
  }
  QAbstractScrollArea::changeEvent(event);
}

void TLogMemoView::paintEvent(QPaintEvent *event) {
  // Returns before anything asks for font metrics, which is what holding the text is meant to put
  // off.
  if (held_) return;
  CheckPixelRatio();
  QPainter painter(viewport());
  const QFontMetrics metrics = fontMetrics();
  const int height = metrics.lineSpacing();
  const int x = Margin - horizontalScrollBar()->value();
  const QRect dirty = event->rect();
  const QPalette &colours = palette();
  TPlace from, to;
  const bool selected = Selection(from, to);
  int y = Margin;
  for (uint64_t n = Top(); n < lines_.EndNumber() && y <= dirty.bottom(); ++n, y += height) {
    if (y + height <= dirty.top()) continue;
    const QString text = Text(n);
    const int head = HeadLength(text), headWidth = HeadWidth(text);
    // Shifted left by the padding in the picture, so the text itself starts at x. The message is
    // drawn second and its opaque padding covers the last pixels of the head's picture.
    if (head > 0) painter.drawImage(x - PaintPad, y, Painted(text.left(head)).Pixels);
    painter.drawImage(x + headWidth - PaintPad, y, Painted(text.mid(head)).Pixels);
    if (!selected || n < from.Line || n > to.Line) continue;
    const int a = n == from.Line ? from.Column : 0;
    const int b = n == to.Line ? to.Column : static_cast<int>(text.size());
    // A selected line break shows as a space after the line.
    const int breakWidth = n == to.Line ? 0 : metrics.horizontalAdvance(QLatin1Char(' '));
    const QRect band(x + ColumnX(text, a), y, ColumnX(text, b) - ColumnX(text, a) + breakWidth, height);
    // The kept pictures have only the normal colours, so selected text is drawn again over the
    // band, clipped to it so that the characters beside it keep theirs.
    painter.fillRect(band, colours.color(QPalette::Highlight));
    painter.save();
    painter.setClipRect(band);
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(x, y + metrics.ascent(), text.left(head));
    painter.drawText(x + headWidth, y + metrics.ascent(), text.mid(head));
    painter.restore();
  }
}

TLogMemoView::TPlace TLogMemoView::PlaceAt(QPoint point) const {
  const uint64_t first = lines_.FirstNumber(), last = lines_.EndNumber() - 1;
  const int height = LineHeight();
  // Points above the text need their own formula, as integer division rounds towards zero and
  // would put them in row 0. With lines of 14, y = 3 gives -1 and y = -11 gives -2.
  const int row = point.y() < Margin ? -1 - (Margin - 1 - point.y()) / height : (point.y() - Margin) / height;
  const int64_t line = static_cast<int64_t>(Top()) + row;
  if (line < static_cast<int64_t>(first)) return {first, 0};
  if (line > static_cast<int64_t>(last)) return {last, static_cast<int>(Text(last).size())};
  const QString text = Text(static_cast<uint64_t>(line));
  const int x = point.x() + horizontalScrollBar()->value() - Margin;
  // The first column whose left edge is at or after x, or the one before it
  // when that is nearer.
  int lo = 0, hi = static_cast<int>(text.size());
  // Halving works because ColumnX grows with the column; lo ends at the text's size when x is past
  // its end.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (ColumnX(text, mid) < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  // With edges at 20 and 28, x = 23 goes back to the left one (3 against 5), while x = 24 is a tie
  // and stays right.
  if (lo > 0 && x - ColumnX(text, lo - 1) < ColumnX(text, lo) - x) --lo;
  // A character of two UTF-16 units must not be split, so a place between them moves before it.
  if (lo > 0 && lo < text.size() && text[lo].isLowSurrogate()) --lo;
  return {static_cast<uint64_t>(line), lo};
}

bool TLogMemoView::Selection(TPlace &from, TPlace &to) const {
  from = std::min(anchor_, cursor_);
  to = std::max(anchor_, cursor_);
  const uint64_t first = lines_.FirstNumber();
  if (to.Line < first) return false;
  if (from.Line < first) from = {first, 0};
  return from != to;
}

bool TLogMemoView::HasSelection() const {
  TPlace from, to;
  return Selection(from, to);
}

QString TLogMemoView::SelectedText() const {
  TPlace from, to;
  if (!Selection(from, to)) return {};
  QStringList parts;
  for (uint64_t n = from.Line; n <= to.Line; ++n) {
    const QString text = Text(n);
    const int a = n == from.Line ? from.Column : 0;
    const int b = n == to.Line ? to.Column : static_cast<int>(text.size());
    parts << text.mid(a, b - a);
  }
  return parts.join(QLatin1Char('\n'));
}

void TLogMemoView::SelectAll() {
  const uint64_t last = lines_.EndNumber() - 1;
  anchor_ = {lines_.FirstNumber(), 0};
  cursor_ = {last, static_cast<int>(Text(last).size())};
  SelectionToX11();
  viewport()->update();
}

void TLogMemoView::Copy() const {
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

// X11 pastes the latest selection with the middle button.
void TLogMemoView::SelectionToX11() const {
  QClipboard &clipboard = *QGuiApplication::clipboard();
  if (clipboard.supportsSelection() && HasSelection()) clipboard.setText(SelectedText(), QClipboard::Selection);
}

QMenu *TLogMemoView::CreateContextMenu() {
  auto *menu = new QMenu(this);
  // QMenu shows the text after a tab in its shortcut column. It is only a label here;
  // keyPressEvent answers the keys.
  auto shortcut = [](QKeySequence::StandardKey key) {
    return QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
  };
  QAction *copy = menu->addAction(tr("&Copy") + shortcut(QKeySequence::Copy), this, &TLogMemoView::Copy);
  copy->setEnabled(HasSelection());
  menu->addSeparator();
  menu->addAction(tr("Select All") + shortcut(QKeySequence::SelectAll), this, &TLogMemoView::SelectAll);
  return menu;
}

void TLogMemoView::contextMenuEvent(QContextMenuEvent *event) {
  QMenu *menu = CreateContextMenu();
  // popup returns at once, so the menu must outlive this call and deletes itself when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TLogMemoView::mousePressEvent(QMouseEvent *event) {
  // While the text is held back no place is looked up, as PlaceAt measures with the font.
  if (event->button() != Qt::LeftButton || held_) return QAbstractScrollArea::mousePressEvent(event);
  const TPlace place = PlaceAt(event->position().toPoint());
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = place;
  cursor_ = place;
  dragging_ = true;
  viewport()->update();
}

void TLogMemoView::mouseMoveEvent(QMouseEvent *event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint point = event->position().toPoint();
  // Dragged past the top or the bottom: the view scrolls on a line a move.
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() >= viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  cursor_ = PlaceAt(point);
  viewport()->update();
}

void TLogMemoView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !dragging_) return QAbstractScrollArea::mouseReleaseEvent(event);
  dragging_ = false;
  SelectionToX11();
}

void TLogMemoView::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || held_) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const uint64_t line = PlaceAt(event->position().toPoint()).Line;
  anchor_ = {line, 0};
  cursor_ = {line, static_cast<int>(Text(line).size())};
  // The release that follows a double click then does nothing here, so the X11 selection is set
  // now, and small moves before it do not shrink the selected line.
  dragging_ = false;
  SelectionToX11();
  viewport()->update();
}

// Moving to the end also resumes following, through scrollContentsBy. Other keys, PageUp and
// PageDown among them, are left to the base class.
void TLogMemoView::keyPressEvent(QKeyEvent *event) {
  QScrollBar &vertical = *verticalScrollBar();
  if (event == QKeySequence::Copy)
    Copy();
  else if (event == QKeySequence::SelectAll)
    SelectAll();
  else if (event == QKeySequence::MoveToStartOfDocument)
    vertical.triggerAction(QAbstractSlider::SliderToMinimum);
  else if (event == QKeySequence::MoveToEndOfDocument)
    vertical.triggerAction(QAbstractSlider::SliderToMaximum);
  else
    QAbstractScrollArea::keyPressEvent(event);
}
