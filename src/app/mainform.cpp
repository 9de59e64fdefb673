#include "app/mainform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <exception>
#include <iostream>
#include <memory>

#include "app/automataform.h"
#include "app/buffer.h"
#include "app/frame.h"
#include "app/frame_stats.h"
#include "app/game.h"
#include "app/keys.h"
#include "platform/qt/keymap.h"
#include "platform/qt/qtcanvas.h"
#include "platform/vkeys.h"

TMainForm::TMainForm(uint32_t seed, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      seed_(seed) {
  setWindowTitle(QStringLiteral("Skirmo App"));
  // Every pixel of the client area comes from Buffer: no background to clear.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  MainTimer.setInterval(40);
  MainTimer.setTimerType(Qt::PreciseTimer);
  connect(&MainTimer, &QTimer::timeout, this, &TMainForm::MainTimerTimer);
  ShowSensors = false;
  FormCreate();
  MainTimer.start();
}

TMainForm::~TMainForm() {
  MainTimer.stop();
  automata_.reset();  // takes its observers off the bot, if the bot is still there
  ShowSensors = false;
}

template <typename F>
void TMainForm::Guarded(F &&handler) {
  try {
    handler();
  } catch (const std::exception &e) {
    ShowError(e.what());
  }
}

void TMainForm::ShowError(const std::string &message) {
  if (errorDialog_ && errorDialog_->isVisible()) {
    // One dialog at a time; the errors meanwhile are summed up when it closes.
    ++unshownErrors_;
    lastUnshownError_ = message;
    return;
  }
  std::cerr << "skirmo: " << message << std::endl;
  auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Skirmo error"),
                              QString::fromStdString(message), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  connect(box, &QDialog::finished, this, [this] {
    if (unshownErrors_ > 0)
      std::cerr << "skirmo: " << unshownErrors_ << " more error(s) while the error dialog was open, the last: "
                << lastUnshownError_ << std::endl;
    unshownErrors_ = 0;
  });
  errorDialog_ = box;
  // Shown, not run: the frame loop goes on while the dialog is open, and no
  // nested event loop can re-enter a handler.
  box->show();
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
  if (automata_) {
    automata_->Model.Detach();
    automata_->hide();
  }
  Guarded([] { CloseGame(); });
  emit GameClosed();
}

void TMainForm::MainTimerTimer() {
  if (closed_) return;
  const auto begin = TFrameStats::TClock::now();
  bool tick = true;
  Guarded([this, &tick] { tick = !BeforeTick || BeforeTick(); });
  if (!tick) {
    MainTimer.stop();
    loopEnded_ = true;
    return;
  }
  if (Stats) Stats->FrameBegin(begin);
  Guarded([this] {
    TickObjects();
    DrawScene();
    repaint();
  });
  if (automata_) Guarded([this] { automata_->FrameDone(); });
  if (Stats) Stats->FrameDone(TFrameStats::TClock::now());
}

void TMainForm::FormPaint() {
  QPainter painter(this);
  auto *buffer = closed_ ? nullptr : dynamic_cast<TQtBitmap *>(Buffer.get());
  if (buffer)
    painter.drawImage(0, 0, buffer->Image());
  else
    painter.fillRect(rect(), Qt::black);
}

void TMainForm::FormKeyDown(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  if (!KeyboardDrivesGame) {
    if (virtualKey == VK_ESCAPE) close();
    ViewKey(virtualKey, autoRepeat);
    return;
  }
  Guarded([this, virtualKey] {
    Keys[virtualKey] = true;
    if (virtualKey == VK_ESCAPE) close();
  });
  ViewKey(virtualKey, autoRepeat);
}

void TMainForm::ViewKey(int virtualKey, bool autoRepeat) {
  if (closed_) return;
  if (virtualKey == 'N') StepFrame();  // a held N steps on with the auto-repeat
  if (autoRepeat) return;
  if (virtualKey == 'P') TogglePause();
  if (virtualKey == VK_F1 + 1) ToggleAutomata();
  if (virtualKey == VK_F1 + 2) ToggleSensors();
}

void TMainForm::TogglePause() {
  if (closed_ || loopEnded_) return;
  paused_ = !paused_;
  if (paused_)
    MainTimer.stop();
  else
    MainTimer.start();
  if (automata_) automata_->SetPaused(paused_);
}

void TMainForm::StepFrame() {
  if (paused_ && !loopEnded_) MainTimerTimer();
}

void TMainForm::ToggleSensors() {
  ShowSensors = !ShowSensors;
  Redraw();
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
    connect(automata_.get(), &TAutomataForm::ViewKey, this, &TMainForm::ViewKey);
    const QRect outer = frameGeometry();
    automata_->move(outer.right() + 1, outer.top());
  }
  automata_->SetPaused(paused_);
  automata_->show();
  automata_->Refresh();
}

// While the timer stands, a change of what is drawn shows at once.
void TMainForm::Redraw() {
  if (closed_ || MainTimer.isActive()) return;
  Guarded([this] {
    DrawScene();
    repaint();
  });
}

void TMainForm::FormKeyUp(int virtualKey) {
  if (closed_ || !KeyboardDrivesGame) return;
  Guarded([virtualKey] { Keys[virtualKey] = false; });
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
