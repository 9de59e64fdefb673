#pragma once
// The timeline as a list: every entry with its tick, newest last, narrowed to
// the kinds ticked above it (transitions, shots, wounds and kills), to one
// player and to one automaton; the silent transitions of the tick event
// e1024 only when their box is ticked (they are off at first). The list
// draws only the rows in sight, reading their entries as it draws them, so a
// game of hours costs no more to show than a short one; new entries are taken
// once per frame. The entry of the tick shown is marked; entries after it
// (while looking back) are grey. Clicking an entry asks for the game right
// after its tick; a row too long for the list is read whole in its tooltip,
// or by scrolling sideways: the list is as wide as its widest row drawn.
#include <QAbstractScrollArea>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "watch/timeline.h"

class QCheckBox;
class QComboBox;

// Which entries the list shows.
struct TTimelineFilter {
  unsigned Kinds = ShowEverything;
  // The transitions of the tick event e1024.
  bool TickEvents = false;
  // The entries of this player (its transitions, its shots, the wounds and
  // kills it took or dealt); -1: every player's.
  int Player = -1;
  // Of the transitions, only those of this automaton (by its index in the
  // bot) of the bot in AutomatonSlot; -1: every automaton's.
  int AutomatonSlot = -1;
  int Automaton = -1;
  bool Shows(const TTimelineEntry &entry) const;
  bool operator==(const TTimelineFilter &) const = default;
};

// Which entries the list shows, as rows.
class TTimelineRows {
 public:
  // game: the game shown, whose names the rows use.
  TTimelineRows(const TTimeline &timeline, const TGame &game) : timeline_(timeline), game_(game) {}

  // Takes what the timeline gained or lost since the last call; true when
  // rows it had were dropped (the game went on from an earlier tick, or was
  // played again by F5), so rows already drawn may now be others.
  bool Sync();
  void SetKinds(unsigned kinds);
  unsigned Kinds() const { return filter_.Kinds; }
  void SetFilter(const TTimelineFilter &filter);
  const TTimelineFilter &Filter() const { return filter_; }
  // The tick shown: its row is marked.
  void SetShownTick(uint64_t tick);

  int Count() const { return static_cast<int>(rows_.size()); }
  // The row of the last entry up to the tick shown, or -1.
  int MarkedRow() const { return marked_; }
  uint64_t TickOfRow(int row) const;
  // After the tick shown: drawn grey.
  bool Later(int row) const { return TickOfRow(row) > shown_; }
  // "   1234  Monster 0 -> 2 on e3 (enemy in sight)".
  QString Text(int row) const;
  uint64_t ShownTick() const { return shown_; }

 private:
  int RowUpTo(uint64_t tick) const;

  const TTimeline &timeline_;
  const TGame &game_;
  TTimelineFilter filter_;
  std::vector<uint32_t> rows_;  // entries shown, as indices of the timeline
  size_t seen_ = 0;             // entries of the timeline looked at so far
  uint64_t shown_ = 0;
  int marked_ = -1;
};

// The rows in sight, drawn; a click chooses one. The tooltip of a row is its
// whole text. The list scrolls with PageUp, PageDown, Home and End (and the
// arrows, where no window hands them to the game).
class TTimelineList : public QAbstractScrollArea {
  Q_OBJECT

 public:
  TTimelineList(const TTimelineRows &rows, QWidget *parent = nullptr);
  // The rows changed: the scroll range follows; the view keeps to the newest
  // row when follow says so. all: every row may have changed (other kinds).
  void RowsChanged(bool follow, bool all = false);
  void ScrollToRow(int row);
  // The row under a point of the viewport, or -1.
  int RowAt(int y) const;
  // The newest row is in sight.
  bool AtEnd() const;
  int RowHeight() const { return rowHeight_; }

 signals:
  void RowChosen(int row);

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateRange();
  // A row of this width was drawn: the list scrolls sideways that far.
  void Widen(int width);
  void UpdateRow(int row);

  const TTimelineRows &rows_;
  int rowHeight_;
  // What the rows looked like when last drawn: only rows that changed are
  // drawn again, and a scroll moves the pixels already drawn.
  int drawnCount_ = 0, drawnMark_ = -1;
  uint64_t drawnTick_ = 0;
  int widest_ = 0;  // the widest row drawn
};

class TTimelinePanel : public QWidget {
  Q_OBJECT

 public:
  TTimelinePanel(const TTimeline &timeline, const TGame &game, QWidget *parent = nullptr);

  // After a frame or a move in time: new entries, the mark, the scroll.
  void ShowTick(uint64_t tick, bool latest);
  const TTimelineRows &Rows() const { return rows_; }
  TTimelineList *List() const { return list_; }
  QCheckBox *KindBox(unsigned kind) const;
  // The box of the transitions of the tick event e1024.
  QCheckBox *TickEventsBox() const { return ticks_; }
  // The choice of a player, and of an automaton.
  QComboBox *PlayerChoice() const { return player_; }
  QComboBox *AutomatonChoice() const { return automaton_; }

 signals:
  void TickChosen(uint64_t tick);

 private:
  void FilterChanged();
  // The choices of players and automata, for the bots in the game (again
  // when they changed: F5 may bring other automata).
  void FollowPlayers();

  const TGame &game_;
  TTimelineRows rows_;
  TTimelineList *list_;
  QCheckBox *transitions_, *shots_, *hits_, *ticks_;
  QComboBox *player_, *automaton_;
  std::vector<const void *> bots_;  // the bots the choices were made for, by slot
};
