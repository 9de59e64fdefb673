#pragma once
// The main window: a fixed 512 x 384 client area showing Buffer, the 40 ms
// frame timer and the key table's handlers.
//
// Besides the keys of the game, it answers four keys for watching the bot
// (they are stored in the key table like any other key; the game never reads
// them): F2 shows or hides the Automata window, F3 the bot's sensors over the
// arena, P pauses and resumes the frame timer, N runs one frame while paused.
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
#include <memory>
#include <string>

class TAutomataForm;
class TFrameStats;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(uint32_t seed, QWidget *parent = nullptr);
  ~TMainForm() override;

  // The handlers, callable by tests as the toolkit calls them.
  void FormCreate();
  void FormClose();
  // autoRepeat: the key is held and repeats; P, F2 and F3 then do nothing.
  void FormKeyDown(int virtualKey, bool autoRepeat = false);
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

  // Watching the bot.
  void ToggleAutomata();
  void ShowAutomata();
  TAutomataForm *AutomataForm() const { return automata_.get(); }  // nullptr until first shown
  void TogglePause();
  bool Paused() const { return paused_; }
  // One frame, while paused.
  void StepFrame();
  void ToggleSensors();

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
  void ViewKey(int virtualKey, bool autoRepeat);
  void Redraw();
  void ShowError(const std::string &message);

  uint32_t seed_;
  bool closed_ = false;
  QPointer<QMessageBox> errorDialog_;
  int unshownErrors_ = 0;
  std::string lastUnshownError_;
  bool paused_ = false;
  bool loopEnded_ = false;  // a replay has run out of ticks
  std::unique_ptr<TAutomataForm> automata_;
};
