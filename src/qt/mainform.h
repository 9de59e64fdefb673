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
// handler; it is reported by TErrorDialogs, and the game goes on with the
// next tick.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "qt/error_dialogs.h"
#include "replay/key_source.h"

class TAutomataForm;
class TFrameStats;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // keys: where the keys of every tick come from (not owned); nullptr: the
  // keyboard.
  explicit TMainForm(uint32_t seed, TKeySource *keys = nullptr, QWidget *parent = nullptr);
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
  QMessageBox *ErrorDialog() const { return errors_.Dialog(); }

  QTimer MainTimer;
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
  bool SensorsShown() const { return showSensors_; }
  // The script of a replay has run out: the frame loop has stopped for good.
  bool ReplayEnded() const { return loopEnded_; }
  // P, N, F2 and F3, from this window or another one.
  void ViewKey(int virtualKey, bool autoRepeat);

 signals:
  // After every frame that ran its ticks (drawn or not, shown or not).
  void FrameDone();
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

  uint32_t seed_;
  TKeyboardKeys keyboard_;
  TKeySource *keys_;
  bool closed_ = false;
  TErrorDialogs errors_;
  bool paused_ = false;
  bool loopEnded_ = false;
  bool showSensors_ = false;
  std::unique_ptr<TAutomataForm> automata_;
};
