#include "qt/mainform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "base/vkeys.h"
#include "game/frame.h"
#include "qt/automataform.h"
#include "qt/keymap.h"
#include "session/frame_stats.h"
#include "watch/sensor_overlay.h"

namespace {
const QString Caption = QStringLiteral("Skirmo App");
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
  MainTimer.setInterval(40);
  MainTimer.setTimerType(Qt::PreciseTimer);
  connect(&MainTimer, &QTimer::timeout, this, &TMainForm::MainTimerTimer);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TMainForm::FocusMoved);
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
  if (automata_) automata_->hide();
  Buffer.reset();
  session_->Close();
  emit GameClosed();
}

void TMainForm::Draw() {
  if (Buffer) DrawScene(session_->Game(), Buffer->Canvas(), Buffer->Width(), Buffer->Height());
}

void TMainForm::MainTimerTimer() {
  if (closed_ || session_->Paused()) return;
  PlayFrame();
}

void TMainForm::PlayFrame() {
  const auto begin = TFrameStats::TClock::now();
  bool played = true;
  Guarded([this, &played] {
    const TSession::TPlayed tick = session_->PlayTick(KeyMaskOf(Keys));
    played = tick.Played;
    // The game's own error ended the tick: shown, and the frame is skipped.
    if (tick.Error) errors_.Show(tick.Error->What);
    if (!played || tick.Error) return;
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

void TMainForm::OpenAt(uint64_t t) {
  if (closed_) return;
  Pause();
  session_->OpenAt(t);
  if (session_->ReplayEnded()) ReplayAtItsEnd();  // opened at the script's last tick
  MovedInTime();
}

void TMainForm::MovedInTime() {
  Guarded([this] { Draw(); });
  update();
  TellViews();
}

void TMainForm::TellViews() {
  const std::string state = session_->StateCaption();
  setWindowTitle(state.empty() ? Caption : Caption + QStringLiteral(" - ") + QString::fromStdString(state));
  Guarded([this] { emit TickShown(session_->Shown(), session_->AtLatest(), StatusText()); });
}

QString TMainForm::StatusText() const { return QString::fromStdString(session_->StatusText()); }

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
  if (virtualKey == VK_ESCAPE) close();
  ViewKey(virtualKey, autoRepeat);
}

void TMainForm::FormKeyUp(int virtualKey) {
  if (closed_) return;
  Guarded([this, virtualKey] { Keys[virtualKey] = false; });
}

bool TMainForm::IsViewKey(int vk) {
  return vk == 'P' || vk == 'N' || vk == 'B' || vk == 'G' || vk == VK_F2 || vk == VK_F3 || vk == VK_F4 ||
         vk == VK_F5;
}

void TMainForm::ViewKey(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  // N and B held down step on with the auto-repeat.
  if (virtualKey == 'N') StepFrame();
  if (virtualKey == 'B') StepBack();
  if (autoRepeat) return;
  if (virtualKey == 'P') TogglePause();
  if (virtualKey == VK_F2) ToggleAutomata();
  if (virtualKey == VK_F3) ToggleSensors();
  if (virtualKey == VK_F4 && automata_ && automata_->isVisible()) automata_->ShowOtherBot();
  if (virtualKey == VK_F5) ReloadBots();
  if (virtualKey == 'G' && firstDifference_) ShowTick(*firstDifference_);
}

void TMainForm::HandedKeyDown(int virtualKey, bool autoRepeat) {
  if (IsViewKey(virtualKey))
    ViewKey(virtualKey, autoRepeat);
  else
    FormKeyDown(virtualKey, autoRepeat);
}

void TMainForm::HandedKeyUp(int virtualKey) { FormKeyUp(virtualKey); }

void TMainForm::TakeKeys(TKeyRelay &relay) {
  connect(&relay, &TKeyRelay::KeyDown, this, &TMainForm::HandedKeyDown);
  connect(&relay, &TKeyRelay::KeyUp, this, &TMainForm::HandedKeyUp);
  keyWindows_.emplace_back(relay.Window());
}

void TMainForm::ReleaseKeys() { Keys.Fill(false); }

void TMainForm::FocusMoved(QWindow *focus) {
  if (closed_) return;
  const auto handsKeysHere = [this, focus](const QWidget *w) { return w && w->windowHandle() == focus; };
  if (focus && (handsKeysHere(this) || std::any_of(keyWindows_.begin(), keyWindows_.end(), handsKeysHere))) return;
  // The release of a key held now would go to a window that keeps it.
  ReleaseKeys();
}

void TMainForm::ReloadBots() {
  if (closed_) return;
  Pause();
  TSession::TReload reload;
  Guarded([this, &reload] { reload = session_->Reload(); });
  if (reload.Error.empty()) firstDifference_ = reload.FirstDifference;
  MovedInTime();
  ShowAutomata();
  automata_->ShowReload(reload);
}

void TMainForm::TogglePause() {
  if (closed_) return;
  if (!session_->Paused()) {
    Pause();
  } else if (session_->Resume()) {
    MainTimer.start();
    if (Stats) Stats->SetPaused(false);
  }
  update();
  TellViews();
}

void TMainForm::StepFrame() {
  if (closed_ || !session_->Paused()) return;
  if (session_->AtLatest()) {
    PlayFrame();  // a new tick, the game staying paused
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

void TMainForm::ToggleAutomata() {
  if (automata_ && automata_->isVisible())
    automata_->hide();
  else
    ShowAutomata();
}

void TMainForm::ShowAutomata() {
  if (closed_) return;
  if (!automata_) {
    automata_ = std::make_unique<TAutomataForm>(*session_);
    connect(this, &TMainForm::TickShown, automata_.get(), &TAutomataForm::ShowTick);
    TakeKeys(automata_->KeyRelay());
    connect(automata_.get(), &TAutomataForm::TickChosen, this, &TMainForm::ShowTick);
    automata_->PlaceBeside(frameGeometry(), frameGeometry().size() - size());
  }
  automata_->show();
  TellViews();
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
