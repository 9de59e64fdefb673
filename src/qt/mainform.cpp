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

TMainForm::TMainForm(uint32_t seed, TKeySource *keys, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      seed_(seed),
      keys_(keys ? keys : &keyboard_),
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
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  MainTimer.stop();
  if (automata_) automata_->hide();
  Guarded([] { CloseGame(); });
  if (automata_) automata_->Model.Sample();  // lets go of the freed bot
  emit GameClosed();
}

void TMainForm::MainTimerTimer() {
  if (closed_) return;
  const auto begin = TFrameStats::TClock::now();
  bool tick = true;
  Guarded([this, &tick] { tick = keys_->NextTick(); });
  if (!tick) {
    MainTimer.stop();
    loopEnded_ = true;
    std::fprintf(stderr, "skirmo: the replay ended after %llu ticks; Escape closes the window\n",
                 static_cast<unsigned long long>(keys_->Ticks()));
    return;
  }
  if (Stats) Stats->FrameBegin(begin);
  Guarded([this] {
    TickObjects();
    DrawScene();
    repaint();
  });
  Guarded([this] { emit FrameDone(); });
  if (Stats) Stats->FrameDone(TFrameStats::TClock::now());
}

void TMainForm::FormPaint() {
  QPainter painter(this);
  auto *buffer = closed_ ? nullptr : dynamic_cast<TQtBitmap *>(Buffer.get());
  if (!buffer) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  if (!showSensors_) {
    painter.drawImage(0, 0, buffer->Image());
    return;
  }
  // The sensors go over a copy: Buffer keeps the game's own frame.
  QImage shown = buffer->Image().copy();
  {
    TQtCanvas canvas(shown);
    Guarded([&] { DrawSensorOverlay(canvas, shown.width(), shown.height()); });
  }
  painter.drawImage(0, 0, shown);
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
  if (virtualKey == 'N') StepFrame();  // a held N steps on with the auto-repeat
  if (autoRepeat) return;
  if (virtualKey == 'P') TogglePause();
  if (virtualKey == VK_F2) ToggleAutomata();
  if (virtualKey == VK_F3) ToggleSensors();
}

void TMainForm::TogglePause() {
  if (closed_ || loopEnded_) return;
  paused_ = !paused_;
  if (paused_)
    MainTimer.stop();
  else
    MainTimer.start();
  if (automata_) automata_->SetPaused(paused_);
  if (Stats) Stats->SetPaused(paused_);
}

void TMainForm::StepFrame() {
  if (paused_ && !loopEnded_) MainTimerTimer();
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
    automata_ = std::make_unique<TAutomataForm>();
    connect(this, &TMainForm::FrameDone, automata_.get(), &TAutomataForm::FrameDone);
    connect(automata_.get(), &TAutomataForm::ViewKey, this, &TMainForm::ViewKey);
    const QRect outer = frameGeometry();
    automata_->move(outer.right() + 1, outer.top());
  }
  automata_->SetPaused(paused_);
  automata_->show();
  automata_->Refresh();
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
