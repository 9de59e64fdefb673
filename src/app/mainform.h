#pragma once
// The main window: a fixed 512 x 384 client area showing Buffer, the 40 ms
// frame timer and the key table's handlers.
//
// An error (std::exception) raised by game code inside a handler ends that
// handler; it is reported on stderr and in an error dialog, and the game goes
// on with the next tick. One dialog at a time: errors raised while it is open
// are counted and summed up on stderr when it closes, so a tick that fails
// every time cannot pile up dialogs or flood the terminal.
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class TFrameStats;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(uint32_t seed, QWidget *parent = nullptr);
  ~TMainForm() override;

  // The handlers, callable by tests as the toolkit calls them.
  void FormCreate();
  void FormClose();
  void FormKeyDown(int virtualKey);
  void FormKeyUp(int virtualKey);
  void MainTimerTimer();

  // True once FormClose has run: from then on no handler touches the game.
  bool Closed() const { return closed_; }
  // The error dialog on screen, or nullptr.
  QMessageBox *ErrorDialog() const {
    return errorDialog_ && errorDialog_->isVisible() ? errorDialog_.data() : nullptr;
  }

  QTimer MainTimer;

  // Runs first in each frame, before the tick pass, and says whether there is
  // a tick to run: a replay sets the keys of the tick here and ends the frame
  // loop with its script; a recording takes down the keys held.
  std::function<bool()> BeforeTick;
  // False while a replay drives the keys: the keyboard then only closes the
  // window (Escape).
  bool KeyboardDrivesGame = true;
  // Frame statistics, when asked for (--stats).
  TFrameStats *Stats = nullptr;

 signals:
  // Emitted by FormClose, after the game has been freed.
  void GameClosed();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void FormPaint();

 private:
  template <typename F>
  void Guarded(F &&handler);
  void ShowError(const std::string &message);

  uint32_t seed_;
  bool closed_ = false;
  QPointer<QMessageBox> errorDialog_;
  int unshownErrors_ = 0;
  std::string lastUnshownError_;
};
