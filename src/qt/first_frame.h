#pragma once
// The start of the game in its windows. The frame timer runs from the main
// window's creation; the first frame is played as soon as the main window can
// show it, and the timer starts anew from there. The log window waits for that
// first frame, or for the main window's first showing when no frame is played
// then (paused, ended or closed): only then is it shown and its text let
// through, so that neither its window, nor the first painting of its scroll
// bars, nor its font is work done before the first frame. So does the
// Automata window asked for from the start (--automata), with its graphs and
// legend. --stats counts the start-up up to the first frame that the main
// window showed.
#include <QObject>
#include <functional>
#include <vector>

class TFrameStats;
class TLogForm;
class TMainForm;

class TFirstFrame : public QObject {
 public:
  // The main window is shown (it has its window); the log window is not shown
  // yet and its text is held back (TLogMemoView::HoldText). stats may be
  // nullptr.
  TFirstFrame(TMainForm &main, TLogForm &log, TFrameStats *stats);
  // What else to show when the log window comes (after it, leaving the
  // keyboard in the main window).
  void ShowThen(std::function<void()> show);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FrameDone();
  // Shows the log window (and what else is to come then), once, leaving the
  // focus where it is (in the main window), and lets its text through.
  void ShowLog();

  TMainForm &main_;
  TLogForm &log_;
  TFrameStats *stats_;
  bool logShown_ = false;
  std::vector<std::function<void()>> then_;
};
