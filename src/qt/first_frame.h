#pragma once
// The start of the game in its windows. The frame timer runs from the main
// window's creation; the first frame is played as soon as the main window can
// show it, and the timer starts anew from there. The log window's text waits
// for the first frame, or the main window's first showing when no frame is
// played then (its font is opened only then). --stats counts the start-up up
// to the first frame that the main window showed.
#include <QObject>

class TFrameStats;
class TLogMemoView;
class TMainForm;

class TFirstFrame : public QObject {
 public:
  // The main window is shown (it has its window), the log window's text is
  // held back (TLogMemoView::HoldText). stats may be nullptr.
  TFirstFrame(TMainForm &main, TLogMemoView &memo, TFrameStats *stats);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FrameDone();

  TMainForm &main_;
  TLogMemoView &memo_;
  TFrameStats *stats_;
};
