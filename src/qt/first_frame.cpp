#include "qt/first_frame.h"

#include <QEvent>
#include <QWindow>

#include "qt/logform.h"
#include "qt/logmemo.h"
#include "qt/mainform.h"
#include "session/frame_stats.h"

TFirstFrame::TFirstFrame(TMainForm &main, TLogForm &log, TFrameStats *stats)
    : main_(main), log_(log), stats_(stats) {
  main.windowHandle()->installEventFilter(this);
  connect(&main, &TMainForm::FrameDone, this, &TFirstFrame::FrameDone);
}

bool TFirstFrame::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Expose && main_.windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    // After the window's own paint of this exposure.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (main_.MainTimer.isActive()) {  // not paused, ended or closed
            main_.MainTimer.start();
            main_.MainTimerTimer();
          }
          ShowLog();  // also when no frame was played
        },
        Qt::QueuedConnection);
  }
  return false;
}

void TFirstFrame::FrameDone() {
  // Once the frame is over: the log window's showing is no part of it.
  QMetaObject::invokeMethod(this, &TFirstFrame::ShowLog, Qt::QueuedConnection);
  // The frame was painted if the window could show it.
  if (!main_.windowHandle()->isExposed()) return;
  if (stats_) stats_->FrameShown();
  disconnect(&main_, &TMainForm::FrameDone, this, &TFirstFrame::FrameDone);
}

void TFirstFrame::ShowThen(std::function<void()> show) { then_.push_back(std::move(show)); }

void TFirstFrame::ShowLog() {
  if (logShown_ || main_.Closed()) return;
  logShown_ = true;
  // The main window was raised and activated when it was shown; the log
  // window, coming later, must not take the keyboard from it: window managers
  // are asked not to activate it, and where showing activates it anyway (as
  // on the offscreen platform) the main window asks for the keyboard again.
  const bool mainActive = main_.isActiveWindow();
  log_.setAttribute(Qt::WA_ShowWithoutActivating);
  log_.show();
  for (const auto &show : then_) show();
  if (mainActive) main_.activateWindow();
  log_.LogMemo->HoldText(false);
}
