#include "qt/first_frame.h"

#include <QEvent>
#include <QWindow>

#include "qt/logmemo.h"
#include "qt/mainform.h"
#include "session/frame_stats.h"

TFirstFrame::TFirstFrame(TMainForm &main, TLogMemoView &memo, TFrameStats *stats)
    : main_(main), memo_(memo), stats_(stats) {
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
          memo_.HoldText(false);  // also when no frame was played
        },
        Qt::QueuedConnection);
  }
  return false;
}

void TFirstFrame::FrameDone() {
  memo_.HoldText(false);
  // The frame was painted if the window could show it.
  if (!main_.windowHandle()->isExposed()) return;
  if (stats_) stats_->FrameShown();
  disconnect(&main_, &TMainForm::FrameDone, this, &TFirstFrame::FrameDone);
}
