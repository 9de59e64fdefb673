#pragma once
// The log window: a small resizable tool window under the main window whose
// memo shows WriteLog's lines, with a status line under it that says how the
// run stands in full (the tick, running, paused, looking back or ended, each
// player's kills, who won), wrapped, where no window manager cuts it as it
// may cut the main window's caption. Closing it says Closed (the game's
// windows close the game then).
//
// The game's keys work here as in the main window: the log window keeps only
// the keys for reading and copying its lines (Ctrl+C, Ctrl+A, PageUp,
// PageDown, Ctrl+Home, Ctrl+End; the selection is made with the mouse) and
// hands every other key on through its KeyRelay() (the game's windows take
// them to the main window): the arrows and the space bar steer, Escape
// closes the game, the watching keys act.
#include <QElapsedTimer>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "qt/logmemo.h"

class QLabel;
class TKeyRelay;

class TLogForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int OuterHeight = 151;

  // mainForm: the window to sit under; it must outlive this one. The game's
  // log (TGameLog) writes into LogMemo.
  explicit TLogForm(QWidget *mainForm, QWidget *parent = nullptr);
  ~TLogForm() override;

  void FormCreate();
  void FormClose();

  TLogMemoView *LogMemo;
  // The status line.
  QLabel *Status;
  void ShowStatus(const QString &status);
  // The keys this window hands on.
  TKeyRelay &KeyRelay() const { return *relay_; }

 signals:
  // The window was closed.
  void Closed();

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void PlaceUnderMain();
  // What the window frame adds around the client area on each side.
  QMargins FrameMargins() const;
  // A move that the placement did not ask for: to another place, in the frame
  // the window had when it was placed (a window manager that adds a frame
  // moves the window too, but it changes the frame).
  bool MovedByUser() const;

  QPointer<QWidget> main_;
  TKeyRelay *relay_;
  // A window manager adds the frames only after the windows are mapped; the
  // placement is redone as they arrive, for a short while after creation,
  // until the user moves the window.
  QElapsedTimer sinceCreate_;
  bool placed_ = false;
  QPoint placedAt_;       // the outer top-left the placement asked for
  QMargins placedFrame_;  // the frame the window had then
  bool settled_ = false;
  bool placing_ = false;
  bool placePending_ = false;
};
