#pragma once
// The timeline as a list: every entry with its tick, newest last, narrowed to
// the kinds ticked above it (transitions, shots, wounds and kills). The list
// reads the entries as it draws them, so a game of hours costs no more to show
// than a short one; new entries are taken once per frame. The entry of the
// tick shown is marked; entries after it (while looking back) are grey.
// Choosing an entry asks for the game right after its tick.
#include <QAbstractListModel>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "watch/timeline.h"

class QCheckBox;
class QListView;

class TTimelineModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TTimelineModel(const TTimeline &timeline, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;

  // Takes what the timeline gained or lost since the last call.
  void Sync();
  void SetKinds(unsigned kinds);
  unsigned Kinds() const { return kinds_; }
  // The tick shown: its row is marked.
  void SetShownTick(uint64_t tick);
  // The row of the last entry up to the tick shown, or -1.
  int MarkedRow() const { return marked_; }
  uint64_t TickOfRow(int row) const;
  // The row's text, as the list shows it.
  QString Text(int row) const;

 private:
  int RowUpTo(uint64_t tick) const;

  const TTimeline &timeline_;
  unsigned kinds_ = ShowEverything;
  std::vector<uint32_t> rows_;  // entries shown, as indices of the timeline
  size_t seen_ = 0;             // entries of the timeline looked at so far
  uint64_t shown_ = 0;
  int marked_ = -1;
};

class TTimelinePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TTimelinePanel(const TTimeline &timeline, QWidget *parent = nullptr);

  // After a frame or a move in time: new entries, the mark, the scroll.
  void ShowTick(uint64_t tick, bool latest);
  TTimelineModel &Model() { return model_; }
  QListView *List() const { return list_; }
  QCheckBox *KindBox(unsigned kind) const;

 signals:
  void TickChosen(uint64_t tick);

 private:
  void KindsChanged();

  TTimelineModel model_;
  QListView *list_;
  QCheckBox *transitions_, *shots_, *hits_;
};
