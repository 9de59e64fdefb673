#include "qt/mainform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cstdio>
#include <exception>
#include <memory>

#include "base/vkeys.h"
#include "game/frame.h"
#include "game/game.h"
#include "qt/automataform.h"
#include "qt/keymap.h"
#include "qt/qtcanvas.h"
#include "watch/frame_stats.h"
#include "watch/sensor_overlay.h"
#include "world/buffer.h"
#include "world/keys.h"

TMainForm::TMainForm(uint32_t seed, TKeySource *keys, TRecorder *recorder, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      seed_(seed),
      keys_(keys ? keys : &keyboard_),
      recorder_(recorder),
      errors_(this) {
  setWindowTitle(QStringLiteral("Skirmo App"));
  // Every pixel of the client area comes from Buffer: no background to clear.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  MainTimer.setInterval(40);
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
  // Client size, then the outer position; the frame adds to the outer size.
  setFixedSize(ClientWidth, ClientHeight);
  move(64, 64);
  Guarded([this] { StartGame(seed_, std::make_unique<TQtBitmap>(width(), height())); });
  playback_ = std::make_unique<TPlayback>(seed_, *keys_, recorder_);
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  MainTimer.stop();
  if (automata_) automata_->hide();
  Guarded([] { CloseGame(); });
  emit GameClosed();
}

void TMainForm::MainTimerTimer() {
  if (closed_) return;
  const auto begin = TFrameStats::TClock::now();
  bool played = true;
  Guarded([this, &played] {
    played = playback_->PlayTick();
    if (!played) return;
    DrawScene();
    repaint();
  });
  if (!played) {
    // The script of the replay has run out: the game stands at its end.
    Pause();
    if (!endSaid_)
      std::fprintf(stderr, "skirmo: the replay ended after %llu ticks; Escape closes the window\n",
                   static_cast<unsigned long long>(playback_->Latest()));
    endSaid_ = true;
    update();
    TellViews();
    return;
  }
  if (Stats) Stats->FrameBegin(begin);
  Guarded([this] { emit FrameDone(); });
  TellViews();
  if (Stats) Stats->FrameDone(TFrameStats::TClock::now());
}

void TMainForm::Pause() {
  MainTimer.stop();
  paused_ = true;
  if (Stats) Stats->SetPaused(true);
}

void TMainForm::OpenAt(uint64_t t) {
  if (closed_) return;
  Pause();
  while (playback_->Latest() < t) {
    bool played = true;
    try {
      played = playback_->PlayTick(true);
    } catch (const std::exception &) {
      // Played quietly: the error ended its tick, as in any frame.
    }
    if (!played) break;
  }
  MovedInTime();
}

void TMainForm::MovedInTime() {
  Guarded([this] { DrawScene(); });
  update();
  TellViews();
}

void TMainForm::TellViews() {
  Guarded([this] { emit TickShown(playback_->Shown(), playback_->AtLatest(), StatusText()); });
}

bool TMainForm::ReplayEnded() const { return playback_->Ended() && playback_->AtLatest(); }

TMainForm::TRunState TMainForm::RunState() const {
  if (ReplayEnded()) return TRunState::ReplayEnded;
  if (!paused_) return TRunState::Running;
  return playback_->AtLatest() ? TRunState::Paused : TRunState::LookingBack;
}

QString TMainForm::StatusText() const {
  const auto shown = static_cast<qulonglong>(playback_->Shown());
  switch (RunState()) {
    case TRunState::ReplayEnded:
      return QStringLiteral("tick %1: the replay has ended. B steps back, Escape quits").arg(shown);
    case TRunState::Running: return QStringLiteral("tick %1: running. P pauses").arg(shown);
    case TRunState::Paused: return QStringLiteral("tick %1: paused. P resumes, N steps, B steps back").arg(shown);
    case TRunState::LookingBack: break;
  }
  return QStringLiteral("tick %1 of %2: looking back. P plays on from here, dropping the later ticks; N and B step")
      .arg(shown)
      .arg(static_cast<qulonglong>(playback_->Latest()));
}

void TMainForm::DrawBand(QImage &image) const {
  QString title, keys;
  const auto shown = static_cast<qulonglong>(playback_->Shown());
  switch (RunState()) {
    case TRunState::ReplayEnded:
      title = QStringLiteral("Replay ended at tick %1").arg(shown);
      keys = QStringLiteral("B steps back   Esc quits");
      break;
    case TRunState::Running: return;  // no band while the game runs
    case TRunState::Paused:
      title = QStringLiteral("Paused at tick %1").arg(shown);
      keys = QStringLiteral("P resumes   N steps   B steps back");
      break;
    case TRunState::LookingBack:
      title = QStringLiteral("Looking back: tick %1 of %2").arg(shown).arg(static_cast<qulonglong>(playback_->Latest()));
      keys = QStringLiteral("P plays on from here   N steps   B steps back");
      break;
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRect band(0, 0, image.width(), 40);
  p.fillRect(band, QColor(0, 0, 0, 170));
  QFont font;
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(band.adjusted(8, 3, -8, -21), Qt::AlignLeft | Qt::AlignVCenter, title);
  font.setBold(false);
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(QColor(0xFF, 0xE0, 0x80));
  p.drawText(band.adjusted(8, 20, -8, -3), Qt::AlignLeft | Qt::AlignVCenter, keys);
}

QImage TMainForm::ShownImage() {
  auto *buffer = closed_ ? nullptr : dynamic_cast<TQtBitmap *>(Buffer.get());
  if (!buffer) {
    QImage black(ClientWidth, ClientHeight, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
  }
  const bool band = RunState() != TRunState::Running;
  if (!showSensors_ && !band) return buffer->Image();
  // The overlays go over a copy: Buffer keeps the game's own frame.
  QImage shown = buffer->Image().copy();
  if (showSensors_) {
    TQtCanvas canvas(shown);
    Guarded([&] { DrawSensorOverlay(canvas, shown.width(), shown.height()); });
  }
  if (band) DrawBand(shown);
  return shown;
}

void TMainForm::FormPaint() {
  QPainter painter(this);
  painter.drawImage(0, 0, ShownImage());
}

void TMainForm::FormKeyDown(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  if (keys_->KeyboardDrives()) Guarded([virtualKey] { Keys[virtualKey] = true; });
  if (virtualKey == VK_ESCAPE) close();
  ViewKey(virtualKey, autoRepeat);
}

void TMainForm::FormKeyUp(int virtualKey) {
  if (closed_ || !keys_->KeyboardDrives()) return;
  Guarded([virtualKey] { Keys[virtualKey] = false; });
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
}

void TMainForm::TogglePause() {
  if (closed_) return;
  if (!paused_) {
    Pause();
  } else {
    if (ReplayEnded()) return;  // nothing left to play
    // Playing on from a tick looked back at drops the ticks after it.
    playback_->Branch();
    paused_ = false;
    MainTimer.start();
    if (Stats) Stats->SetPaused(false);
  }
  update();
  TellViews();
}

void TMainForm::StepFrame() {
  if (closed_ || !paused_) return;
  if (playback_->AtLatest()) {
    MainTimerTimer();
    return;
  }
  Guarded([this] { playback_->Show(playback_->Shown() + 1); });
  MovedInTime();
}

void TMainForm::StepBack() {
  if (closed_ || !paused_ || playback_->Shown() == 0) return;
  Guarded([this] { playback_->Show(playback_->Shown() - 1); });
  MovedInTime();
}

void TMainForm::ShowTick(uint64_t t) {
  if (closed_) return;
  Pause();
  Guarded([this, t] { playback_->Show(t); });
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
    automata_ = std::make_unique<TAutomataForm>(playback_->Timeline());
    connect(this, &TMainForm::TickShown, automata_.get(), &TAutomataForm::ShowTick);
    connect(automata_.get(), &TAutomataForm::ViewKey, this, &TMainForm::ViewKey);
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
