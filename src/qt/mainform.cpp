#include "qt/mainform.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <cstdio>
#include <exception>
#include <memory>

#include "game/frame.h"
#include "qt/keymap.h"
#include "qt/run_state.h"
#include "session/frame_stats.h"
#include "watch/sensor_overlay.h"

namespace {
const QString Caption = QStringLiteral("Skirmo App");
// The frame's interval at every speed but the fastest, which plays frame
// after frame, each for this long before it is drawn.
constexpr int FrameMs = 40;
constexpr qint64 FastestFrameMs = 30;
}  // namespace

TMainForm::TMainForm(const TSession::TSetup &setup, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      setup_(setup),
      errors_(this) {
  setWindowTitle(Caption);
  // Every pixel of the client area comes from Buffer: no background to clear.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  MainTimer.setInterval(FrameMs);
  MainTimer.setTimerType(Qt::PreciseTimer);
  connect(&MainTimer, &QTimer::timeout, this, &TMainForm::MainTimerTimer);
  FormCreate();
  MainTimer.start();
}

TMainForm::~TMainForm() { MainTimer.stop(); }

template <typename F>
void TMainForm::Guarded(F &&handler) {
  try {
    handler();
  } catch (const std::exception &e) {
    errors_.Show(e.what());
  }
}

void TMainForm::FormCreate() {
  Keys.Fill(false);
  // Client size, then the outer position; the frame adds to the outer size.
  setFixedSize(ClientWidth, ClientHeight);
  move(64, 64);
  Buffer = std::make_unique<TQtBitmap>(width(), height());
  session_ = std::make_unique<TSession>(setup_);
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  MainTimer.stop();
  Buffer.reset();
  session_->Close();
  emit GameClosed();
}

void TMainForm::Draw() {
  if (Buffer) DrawScene(session_->Game(), Buffer->Canvas(), Buffer->Width(), Buffer->Height());
}

void TMainForm::MainTimerTimer() {
  if (closed_ || session_->Paused()) return;
  PlayFrame(speed_);
}

void TMainForm::PlayFrame(int ticks) {
  const auto begin = TFrameStats::TClock::now();
  bool played = true;
  Guarded([this, &played, ticks] {
    QElapsedTimer frame;
    frame.start();
    for (int i = 0; ticks == FastestSpeed || i < ticks; ++i) {
      const TSession::TPlayed tick = session_->PlayTick(KeyMaskOf(Keys));
      // No tick at all: the script had run out before the frame.
      if (!tick.Played) {
        played = i > 0;
        break;
      }
      // The game's own error ended the tick: shown, and the frame is skipped.
      if (tick.Error) {
        errors_.Show(tick.Error->What);
        return;
      }
      if (session_->ReplayEnded() || (ticks == FastestSpeed && frame.elapsed() >= FastestFrameMs)) break;
    }
    if (!played) return;
    Draw();
    repaint();
  });
  if (!played) {
    // The script of the replay has run out: the game stands at its end.
    ReplayAtItsEnd();
    update();
    TellViews();
    return;
  }
  if (Stats) Stats->FrameBegin(begin);
  // The tick just played was the script's last one: the game stops there.
  if (session_->ReplayEnded()) ReplayAtItsEnd();
  Guarded([this] { emit FrameDone(); });
  TellViews();
  if (Stats) Stats->FrameDone(TFrameStats::TClock::now());
}

void TMainForm::ReplayAtItsEnd() {
  Pause();
  if (!endSaid_ && session_->Match())
    std::fprintf(stderr, "skirmo: the game ended at tick %llu: %s; Escape closes the window\n",
                 static_cast<unsigned long long>(session_->Latest()), session_->Result().c_str());
  else if (!endSaid_)
    std::fprintf(stderr, "skirmo: the replay ended after %llu ticks; Escape closes the window\n",
                 static_cast<unsigned long long>(session_->Latest()));
  endSaid_ = true;
}

void TMainForm::Pause() {
  MainTimer.stop();
  session_->Pause();
  if (Stats) Stats->SetPaused(true);
}

void TMainForm::OpenAt(uint64_t t, const std::function<void(uint64_t)> &progress) {
  if (closed_) return;
  Pause();
  session_->OpenAt(t, progress);
  if (session_->ReplayEnded()) ReplayAtItsEnd();  // opened at the script's last tick
  MovedInTime();
}

void TMainForm::MovedInTime() {
  Guarded([this] { Draw(); });
  update();
  TellViews();
}

void TMainForm::TellViews() {
  const std::string state = StateCaption(*session_, speed_);
  setWindowTitle(state.empty() ? Caption : Caption + QStringLiteral(" - ") + QString::fromStdString(state));
  Guarded([this] { emit TickShown(session_->Shown(), session_->AtLatest(), StatusText()); });
}

QString TMainForm::StatusText() const { return QString::fromStdString(::StatusText(*session_, speed_)); }

QImage TMainForm::ShownImage() {
  if (closed_ || !Buffer) {
    QImage black(ClientWidth, ClientHeight, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
  }
  if (!showSensors_) return Buffer->Image();
  // The overlay goes over a copy: Buffer keeps the game's own frame.
  QImage shown = Buffer->Image().copy();
  TQtCanvas canvas(shown);
  Guarded([&] { DrawSensorOverlay(session_->Game(), canvas, shown.width(), shown.height()); });
  return shown;
}

void TMainForm::FormPaint() {
  QPainter painter(this);
  painter.drawImage(0, 0, ShownImage());
}

void TMainForm::FormKeyDown(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  Guarded([this, virtualKey] { Keys[virtualKey] = true; });
  ViewKey(virtualKey, autoRepeat);
}

void TMainForm::FormKeyUp(int virtualKey) {
  if (closed_) return;
  Guarded([this, virtualKey] { Keys[virtualKey] = false; });
}

void TMainForm::ViewKey(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  const std::optional<TKeyAction> action = KeyActionOf(virtualKey);
  if (!action) return;
  // Escape closes the game however it comes; N and B held down step on with
  // the auto-repeat; the other keys act once per press.
  if (autoRepeat && !KeyRepeats(virtualKey) && *action != TKeyAction::Quit) return;
  switch (*action) {
    case TKeyAction::Quit: close(); break;
    case TKeyAction::StepOn: StepFrame(); break;
    case TKeyAction::StepBack: StepBack(); break;
    case TKeyAction::Pause: TogglePause(); break;
    case TKeyAction::Automata: emit AutomataKey(); break;
    case TKeyAction::Sensors: ToggleSensors(); break;
    case TKeyAction::OtherBot: emit OtherBotKey(); break;
    case TKeyAction::Editor: emit EditorKey(); break;
    case TKeyAction::Reload: ReloadBots(); break;
    case TKeyAction::FirstDifference:
      if (firstDifference_) ShowTick(*firstDifference_);
      break;
    case TKeyAction::Speed1: SetSpeed(1); break;
    case TKeyAction::Speed2: SetSpeed(2); break;
    case TKeyAction::Speed4: SetSpeed(4); break;
    case TKeyAction::Speed16: SetSpeed(16); break;
    case TKeyAction::SpeedFastest: SetSpeed(FastestSpeed); break;
    case TKeyAction::NextWound: Jump(TSession::TMark::Wound, true); break;
    case TKeyAction::PreviousWound: Jump(TSession::TMark::Wound, false); break;
    case TKeyAction::NextKill: Jump(TSession::TMark::Kill, true); break;
    case TKeyAction::PreviousKill: Jump(TSession::TMark::Kill, false); break;
    case TKeyAction::NextTransition: Jump(TSession::TMark::Transition, true); break;
    case TKeyAction::PreviousTransition: Jump(TSession::TMark::Transition, false); break;
    case TKeyAction::TurnLeft:
    case TKeyAction::TurnRight:
    case TKeyAction::StepForward:
    case TKeyAction::Fire: break;  // the next tick plays them from the key table
  }
}

void TMainForm::HandedKeyDown(int virtualKey, bool autoRepeat) {
  if (IsWatchingKey(virtualKey))
    ViewKey(virtualKey, autoRepeat);
  else
    FormKeyDown(virtualKey, autoRepeat);
}

void TMainForm::HandedKeyUp(int virtualKey) { FormKeyUp(virtualKey); }

void TMainForm::ReleaseKeys() { Keys.Fill(false); }

void TMainForm::SetSpeed(int speed) {
  if (closed_ || speed == speed_) return;
  speed_ = speed;
  MainTimer.setInterval(speed == FastestSpeed ? 0 : FrameMs);
  if (!session_->Paused()) MainTimer.start();
  TellViews();
}

void TMainForm::SetJumpAutomaton(int slot, int automaton) {
  jumpSlot_ = slot;
  jumpAutomaton_ = automaton;
}

void TMainForm::Jump(TSession::TMark::TKind kind, bool forward) {
  if (closed_ || !session_->Paused()) return;
  const TSession::TMark mark{kind, kind == TSession::TMark::Transition ? jumpSlot_ : -1,
                             kind == TSession::TMark::Transition ? jumpAutomaton_ : -1};
  Guarded([&] {
    if (!forward) {
      session_->JumpBack(mark);
      return;
    }
    if (const TSession::TJump jump = session_->JumpForward(mark, KeyMaskOf(Keys)); jump.Error)
      errors_.Show(jump.Error->What);
  });
  if (session_->ReplayEnded()) ReplayAtItsEnd();
  MovedInTime();
}

void TMainForm::ReloadBots() {
  if (closed_) return;
  TSession::TReload reload;
  Guarded([this, &reload] { reload = session_->Reload(); });
  // A file refused changes nothing: a game that ran runs on with the old
  // bot. Played again, the game stands paused at the tick shown before.
  if (reload.Error.empty()) {
    Pause();
    firstDifference_ = reload.FirstDifference;
  }
  MovedInTime();
  Guarded([this, &reload] { emit BotsReloaded(reload); });
}

void TMainForm::PlayAgainst(std::shared_ptr<const TBotRules> bot, int slot, const std::string &words) {
  if (closed_ || !bot) return;
  Pause();
  TLineup lineup = session_->Lineup();
  (slot == 0 ? lineup.Slot0 : lineup.Slot1) = std::move(bot);
  TSession::TReload reload;
  Guarded([this, &reload, &lineup, &words] {
    reload = session_->Reload(lineup);
    reload.Files = {words};
  });
  if (reload.Error.empty()) firstDifference_ = reload.FirstDifference;
  MovedInTime();
  Guarded([this, &reload] { emit BotsReloaded(reload); });
}

void TMainForm::TogglePause() {
  if (closed_) return;
  if (!session_->Paused()) {
    Pause();
  } else if (const uint64_t from = session_->Shown(), latest = session_->Latest(); session_->Resume()) {
    if (from < latest) {
      // The ticks after the one shown are dropped: so is a first difference
      // among them.
      if (firstDifference_ && *firstDifference_ > from) firstDifference_.reset();
      Guarded([this, from] { emit Branched(from); });
    }
    MainTimer.start();
    if (Stats) Stats->SetPaused(false);
  }
  update();
  TellViews();
}

void TMainForm::StepFrame() {
  if (closed_ || !session_->Paused()) return;
  if (session_->AtLatest()) {
    PlayFrame(1);  // a new tick, the game staying paused
    return;
  }
  Guarded([this] {
    if (const TSession::TPlayed tick = session_->StepForward(KeyMaskOf(Keys)); tick.Error)
      errors_.Show(tick.Error->What);
  });
  MovedInTime();
}

void TMainForm::StepBack() {
  if (closed_ || !session_->Paused() || session_->Shown() == 0) return;
  Guarded([this] { session_->StepBack(); });
  MovedInTime();
}

void TMainForm::ShowTick(uint64_t t) {
  if (closed_) return;
  Pause();
  Guarded([this, t] { session_->Show(t); });
  MovedInTime();
}

void TMainForm::ToggleSensors() {
  showSensors_ = !showSensors_;
  update();
}

void TMainForm::paintEvent(QPaintEvent *) { FormPaint(); }

void TMainForm::keyPressEvent(QKeyEvent *event) {
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  if (vk < 0) return QWidget::keyPressEvent(event);
  FormKeyDown(vk, event->isAutoRepeat());
}

void TMainForm::keyReleaseEvent(QKeyEvent *event) {
  // X11 auto-repeat sends a release before every repeated press; only the
  // real release clears the entry.
  if (event->isAutoRepeat()) return;
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  if (vk < 0) return QWidget::keyReleaseEvent(event);
  FormKeyUp(vk);
}

void TMainForm::closeEvent(QCloseEvent *event) {
  FormClose();
  event->accept();
}

// Tab is a game key like any other, not a focus move.
bool TMainForm::focusNextPrevChild(bool) { return false; }
