#pragma once
// The main window: a fixed 512 x 384 client area showing Buffer, the 40 ms
// frame timer and the key table. It shows the session's game and hands it the
// keys held at every tick; the session plays, pauses, steps and goes back.
// It knows no other window: what happened it says by signals, and the game's
// windows (qt/windowed.h) connect them.
//
// Besides the keys of the game, it answers keys for watching the bots, as the
// table of keys (qt/game_keys.h) says; they are stored in the key table like
// any other key, and the game reads only the four it plays with. F3 shows the
// bots' sensors over the arena, F5 reloads the bots' files (BotsReloaded), G
// shows the tick where a reloaded bot first plays otherwise, P pauses and
// resumes, and while paused N steps one tick forward and B one tick back, and
// W, K and T (Q, J and R) show the next (previous) wound, kill and transition
// of the automaton shown; 1 to 5 set the speed (1x, 2x, 4x, 16x, as fast as
// the machine can), for playing and replaying alike; F2
// and F4, which concern the Automata window, are said by AutomataKey and
// OtherBotKey. Looking back shows the game as it was, exactly; P then plays on
// from the tick shown, and the ticks after it are dropped (the log says from
// which tick the game goes on, and the log window drops their lines). While paused, or
// when a replay has ended, the caption says so and names the keys; the arena
// shows the game alone.
//
// The keys work from every window of the game: the other windows hand this
// one every key they do not keep (HandedKeyDown, HandedKeyUp). The arrows,
// the space bar and Escape then act as if pressed here; the watching keys act
// as here but are not stored. ReleaseKeys lets go of every key held, for when
// the focus leaves the game's windows.
//
// An error (std::exception) raised by game code inside a handler ends that
// handler; it is reported by TErrorDialogs, and the game goes on with the
// next tick.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qt/error_dialogs.h"
#include "qt/game_keys.h"
#include "qt/qtcanvas.h"
#include "session/session.h"

class TFrameStats;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // Starts the session's game (FormCreate) and the frame timer.
  explicit TMainForm(const TSession::TSetup &setup, QWidget *parent = nullptr);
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
  // The key table: True while the key is held in the game's windows.
  TKeyTable Keys;
  // The back buffer: every frame is drawn into it, and the window shows it.
  // Freed when the window closes.
  std::unique_ptr<TQtBitmap> Buffer;
  // Frame statistics, when asked for (--stats).
  TFrameStats *Stats = nullptr;

  // The session: the game as played, and the tick shown.
  const TSession &Session() const { return *session_; }
  const TGame &Game() const { return session_->Game(); }
  // Opens the game paused right after tick t, the ticks up to it played
  // without a word to the log window or log.txt (a replay opened at a moment).
  // progress: as TSession::OpenAt.
  void OpenAt(uint64_t t, const std::function<void(uint64_t latest)> &progress = {});

  // Watching the bots.
  void TogglePause();
  bool Paused() const { return session_->Paused(); }
  // One tick forward, while paused: along the history while looking back, a
  // new tick at the latest one.
  void StepFrame();
  // One tick back, while paused.
  void StepBack();
  // The game right after tick t, paused.
  void ShowTick(uint64_t t);
  void ToggleSensors();
  bool SensorsShown() const { return showSensors_; }
  // The script of a replay has run out at the tick shown.
  bool ReplayEnded() const { return session_->ReplayEnded(); }
  // F5: the bots read again from their files, the game played again against
  // them to the latest tick, and the tick shown before shown again, paused;
  // BotsReloaded says what it did and where the new game first differs from
  // the old one (G shows that tick).
  void ReloadBots();
  // How fast the game plays: ticks a frame, or FastestSpeed (as many as fit
  // in a frame's time, frame after frame).
  void SetSpeed(int speed);
  int Speed() const { return speed_; }
  // While paused: the next (forward) or previous wound, kill or transition
  // (of the automaton set by SetJumpAutomaton) shown, the ticks between
  // played as going back plays them; past the latest tick, new ticks are
  // played (TSession::JumpForward).
  void Jump(TSession::TMark::TKind kind, bool forward);
  // The transitions a jump looks for: of this bot (slot) and automaton; -1:
  // any.
  void SetJumpAutomaton(int slot, int automaton);
  // The same with a bot edited in the window instead of its file (the bot
  // editor's text, which reads without errors) in the slot the editor
  // edits; the file on disk is not read. BotsReloaded says what it did.
  void PlayAgainst(std::shared_ptr<const TBotRules> bot, int slot, const std::string &words);
  // The first tick at which the game of the last reload differs, if any.
  std::optional<uint64_t> FirstDifference() const { return firstDifference_; }
  // What the key does by the table of keys (P, N, B, F2 ... G, and Escape),
  // from this window or another one.
  void ViewKey(int virtualKey, bool autoRepeat);
  // Keys handed on by another window of the game: a watching key goes to
  // ViewKey, any other to FormKeyDown (and every release to FormKeyUp), as
  // if pressed here.
  void HandedKeyDown(int virtualKey, bool autoRepeat);
  void HandedKeyUp(int virtualKey);
  // Lets go of every key held.
  void ReleaseKeys();
  // How the run stands, in words: the tick, running or paused, the keys.
  QString StatusText() const;
  // Says where the game stands: the caption, and TickShown.
  void TellViews();
  // What the window shows: Buffer, with the sensors when F3 has turned them on.
  QImage ShownImage();

 signals:
  // After every frame that ran its ticks (drawn or not, shown or not).
  void FrameDone();
  // After every frame and every move in time: the game is at `tick`, the
  // latest one played or an earlier one; `status` says how the run stands.
  void TickShown(uint64_t tick, bool latest, const QString &status);
  // Emitted by FormClose, after the game has been freed.
  void GameClosed();
  // F2 and F4 were pressed (not held): the Automata window is to be shown or
  // hidden, or to show the other bot.
  void AutomataKey();
  void OtherBotKey();
  // F6: the bot editor is to be shown or hidden.
  void EditorKey();
  // F5 has read the bots again (or refused a file): what it did.
  void BotsReloaded(const TSession::TReload &reload);
  // P played on from tick `tick`, dropping the ticks after it.
  void Branched(uint64_t tick);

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
  // Stops the frame timer; paused time is no frame interval.
  void Pause();
  // Plays new ticks (at most `ticks`, or for a frame's time with
  // FastestSpeed) and shows the last; at the end of a replay, pauses.
  void PlayFrame(int ticks);
  // The replay stands at its last tick: paused, and said once on stderr.
  void ReplayAtItsEnd();
  void Draw();
  // The tick shown changed without a frame: draw it and tell the views.
  void MovedInTime();

  TSession::TSetup setup_;
  std::unique_ptr<TSession> session_;
  bool closed_ = false;
  TErrorDialogs errors_;
  bool endSaid_ = false;  // the end of the replay was said on stderr
  bool showSensors_ = false;
  std::optional<uint64_t> firstDifference_;
  int speed_ = 1;
  int jumpSlot_ = -1, jumpAutomaton_ = -1;
};
