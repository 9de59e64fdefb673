#pragma once
// The log window's memo: a read-only view of the last MemoLineLimit lines,
// held in a TMemoLines ring. It keeps no text document and no undo history,
// so a long game holds no more text than those lines.
//
// Adding a line only copies it into the ring; the scroll bars are brought up
// to date and the view is repainted once per pass of the event loop, however
// many lines a frame adds: the lines that stay in sight are moved, and only
// the new ones are painted, from pictures of their parts kept for the next
// time the same text comes. While the view is scrolled to its end it follows
// the newest line; scrolled up, it stays on the lines in sight until they are
// deleted. When the game goes on from an earlier tick, the lines of the ticks
// dropped are deleted from the end and the view is painted anew. No word
// wrap: a long line scrolls horizontally.
//
// Text is selected with the mouse (a drag, Shift+click to extend, a double
// click for a whole line) or with Ctrl+A, and copied with Ctrl+C or the
// context menu.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>

#include "log/memo.h"

class QMenu;

class TLogMemoView : public QAbstractScrollArea, public TLogMemo {
  Q_OBJECT

 public:
  explicit TLogMemoView(const QString &firstLine, QWidget *parent = nullptr);

  // WriteLog's side.
  int LineCount() const override { return lines_.LineCount(); }
  void DeleteFirstLine() override;
  // The newest line goes: a selection that reaches it is let go, and the
  // view is painted anew.
  void DeleteLastLine() override;
  void AddLine(const std::string &utf8) override;

  // The lines held, the first first.
  QStringList Lines() const;
  // Lines in sight once the view is up to date: the first one and how many
  // fit whole in the viewport.
  int TopLine() const;
  int LinesInSight() const;
  int LineHeight() const;

  bool HasSelection() const;
  // The selected text, its lines joined with '\n'.
  QString SelectedText() const;
  void SelectAll();
  // The selected text to the clipboard (nothing when nothing is selected).
  void Copy() const;
  // Copy and Select All, as the context menu offers them; the caller owns it.
  QMenu *CreateContextMenu();

  // While the text is held back, the view paints its background only and
  // does not open its font, which costs a program's start-up a good part of
  // its first frame's time; the lines added meanwhile are shown on release.
  void HoldText(bool hold);

  // Space around the text, as a text edit leaves it.
  static constexpr int Margin = 4;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

 private:
  // A place in the text: a line by its serial number, a column in it.
  struct TPlace {
    uint64_t Line = 0;
    int Column = 0;
    auto operator<=>(const TPlace &) const = default;
  };

  QString Text(uint64_t line) const { return QString::fromStdString(lines_.Line(line)); }
  // Serial number of the top line in sight.
  uint64_t Top() const;
  TPlace PlaceAt(QPoint viewportPoint) const;
  // The selection's ends in order, clipped to the lines held; empty when
  // nothing held is selected.
  bool Selection(TPlace &from, TPlace &to) const;
  void SelectionToX11() const;
  // Asks for one UpToDate in the next pass of the event loop.
  void Changed();
  // Widths of new lines, scroll bar ranges, and a repaint of what changed.
  void UpToDate();
  // The lines in sight moved up by whole lines and new ones came below: the
  // pixels that stay are moved and only the rest is painted.
  void RepaintChanges();

  TMemoLines lines_;
  // A line is painted in two parts, each painted once and kept: its head,
  // the time text and " - ", and the rest, the message. A game repeats its
  // messages (a player pushing into a wall writes the same one many times a
  // second), and many lines in a row have the same time.
  static int HeadLength(const QString &text);  // 0: no head
  int HeadWidth(const QString &text) const;
  // Where a column of a line starts, from the line's left edge.
  int ColumnX(const QString &text, int column) const;
  // A part painted on the background, with room for glyphs that reach past
  // its width: painting it again is a copy.
  struct TPainted {
    QImage Pixels;
    int Width = 0;  // of the text
  };
  static constexpr int PaintPad = 3;
  TPainted Painted(const QString &part) const;
  // The parts painted lately; emptied when full, which bounds its memory.
  mutable QHash<QString, TPainted> painted_;
  mutable qsizetype paintedBytes_ = 0;
  qreal paintedRatio_ = 1;  // device pixels per pixel of the pictures
  void ForgetPaintedParts() const;
  // The pictures are for the viewport's pixel ratio; a new ratio, new pictures.
  void CheckPixelRatio();
  static constexpr qsizetype PaintedBytesKept = 512 * 1024;
  // The width of every line held, by serial number modulo the ring's size.
  std::array<int, MemoLineLimit> widths_{};
  uint64_t measuredEnd_ = 0;  // the lines before this one have their width
  int widest_ = 0;
  uint64_t top_ = 0;        // the top line in sight while not following the end
  uint64_t barFirst_ = 0;   // the line that the vertical scroll bar's 0 stands for
  bool followEnd_ = true;   // the newest line stays in sight
  // What the viewport shows once the paints asked for are done: the top
  // line and the end of the lines drawn.
  uint64_t paintedTop_ = 0, paintedEnd_ = 0;
  bool updatePending_ = false;
  bool updating_ = false;   // the scroll bars are being set, not moved by the user
  TPlace anchor_, cursor_;  // selection: where it began, where it ends
  bool dragging_ = false;
  bool held_ = false;
};
