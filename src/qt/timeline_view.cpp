#include "qt/timeline_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

TTimelineModel::TTimelineModel(const TTimeline &timeline, QObject *parent)
    : QAbstractListModel(parent), timeline_(timeline) {}

int TTimelineModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString TTimelineModel::Text(int row) const {
  const TTimelineEntry &e = timeline_[rows_.at(static_cast<size_t>(row))];
  return QStringLiteral("%1  %2").arg(e.Tick, 7).arg(QString::fromStdString(TTimeline::Text(e)));
}

QVariant TTimelineModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
  switch (role) {
    case Qt::DisplayRole: return Text(index.row());
    case Qt::BackgroundRole:
      if (index.row() == marked_) return QColor(0xFF, 0xE8, 0x90);
      break;
    case Qt::ForegroundRole:
      if (TickOfRow(index.row()) > shown_) return QColor(0xA0, 0xA0, 0xA0);
      break;
    default: break;
  }
  return {};
}

uint64_t TTimelineModel::TickOfRow(int row) const { return timeline_[rows_.at(static_cast<size_t>(row))].Tick; }

void TTimelineModel::Sync() {
  if (const size_t unchanged = timeline_.TakeUnchanged(); unchanged < seen_) {
    // The game went on from an earlier tick: the later entries are gone.
    const auto keep = std::lower_bound(rows_.begin(), rows_.end(), unchanged) - rows_.begin();
    if (static_cast<size_t>(keep) < rows_.size()) {
      beginRemoveRows({}, static_cast<int>(keep), static_cast<int>(rows_.size()) - 1);
      rows_.resize(static_cast<size_t>(keep));
      endRemoveRows();
    }
    seen_ = unchanged;
  }
  std::vector<uint32_t> added;
  for (; seen_ < timeline_.Size(); ++seen_)
    if (Shows(kinds_, timeline_[seen_])) added.push_back(static_cast<uint32_t>(seen_));
  if (added.empty()) return;
  beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + added.size()) - 1);
  rows_.insert(rows_.end(), added.begin(), added.end());
  endInsertRows();
}

void TTimelineModel::SetKinds(unsigned kinds) {
  if (kinds == kinds_) return;
  beginResetModel();
  kinds_ = kinds;
  rows_.clear();
  timeline_.TakeUnchanged();  // every entry is looked at anew
  for (size_t i = 0; i < timeline_.Size(); ++i)
    if (Shows(kinds_, timeline_[i])) rows_.push_back(static_cast<uint32_t>(i));
  seen_ = timeline_.Size();
  marked_ = RowUpTo(shown_);
  endResetModel();
}

int TTimelineModel::RowUpTo(uint64_t tick) const {
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), tick,
                                      [this](uint64_t t, uint32_t i) { return t < timeline_[i].Tick; });
  return static_cast<int>(after - rows_.begin()) - 1;
}

void TTimelineModel::SetShownTick(uint64_t tick) {
  const uint64_t was = shown_;
  const int wasMarked = marked_;
  shown_ = tick;
  marked_ = RowUpTo(tick);
  if (rows_.empty() || (was == tick && wasMarked == marked_)) return;
  // Rows between the old and the new tick change colour; the marks move.
  const int lo = std::max(0, std::min({wasMarked, marked_, RowUpTo(std::min(was, tick))}));
  const int hi = std::max({wasMarked, marked_, RowUpTo(std::max(was, tick))});
  const int last = static_cast<int>(rows_.size()) - 1;
  emit dataChanged(index(lo), index(std::min(std::max(hi + 1, lo), last)));
}

TTimelinePanel::TTimelinePanel(const TTimeline &timeline, QWidget *parent)
    : QWidget(parent),
      model_(timeline, this),
      list_(new QListView(this)),
      transitions_(new QCheckBox(QStringLiteral("transitions"), this)),
      shots_(new QCheckBox(QStringLiteral("shots"), this)),
      hits_(new QCheckBox(QStringLiteral("wounds and kills"), this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *kinds = new QHBoxLayout;
  kinds->addWidget(new QLabel(QStringLiteral("<b>Timeline</b>"), this));
  for (QCheckBox *box : {transitions_, shots_, hits_}) {
    box->setChecked(true);
    box->setFocusPolicy(Qt::NoFocus);
    kinds->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &TTimelinePanel::KindsChanged);
  }
  kinds->addStretch();
  layout->addLayout(kinds);
  list_->setObjectName(QStringLiteral("Timeline"));
  list_->setModel(&model_);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(11);
  list_->setFont(mono);
  list_->setToolTip(QStringLiteral("Click an entry to see the game right after its tick"));
  layout->addWidget(list_);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex &i) { emit TickChosen(model_.TickOfRow(i.row())); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex &i) { emit TickChosen(model_.TickOfRow(i.row())); });
}

QCheckBox *TTimelinePanel::KindBox(unsigned kind) const {
  return kind == ShowTransitions ? transitions_ : kind == ShowShots ? shots_ : hits_;
}

void TTimelinePanel::KindsChanged() {
  unsigned kinds = 0;
  if (transitions_->isChecked()) kinds |= ShowTransitions;
  if (shots_->isChecked()) kinds |= ShowShots;
  if (hits_->isChecked()) kinds |= ShowHits;
  model_.SetKinds(kinds);
  if (model_.MarkedRow() >= 0) list_->scrollTo(model_.index(model_.MarkedRow()), QAbstractItemView::PositionAtCenter);
}

void TTimelinePanel::ShowTick(uint64_t tick, bool latest) {
  QScrollBar *bar = list_->verticalScrollBar();
  const bool following = bar->value() >= bar->maximum() - 1;
  model_.Sync();
  model_.SetShownTick(tick);
  if (latest) {
    // While the game runs, the newest entry stays in sight unless the user
    // has scrolled up to read.
    if (following) list_->scrollToBottom();
  } else if (model_.MarkedRow() >= 0) {
    list_->scrollTo(model_.index(model_.MarkedRow()));
  }
}
