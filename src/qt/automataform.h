#pragma once
// The Automata window (F2 in the main window, or --automata): both automata of
// the bot drawn as state graphs from their rule tables, the current state of
// each filled, the transition just taken highlighted for about half a second,
// and the bot's inputs beside them.
//
// It draws only what its model holds; the main window feeds the model once per
// frame (FrameDone), and the window is drawn again only when the picture has
// changed. What never changes (titles, arrows, labels, the states' boxes) is
// drawn once into an image; a new picture fills in the current states, the
// highlighted arrow and the inputs over it.
#include <QImage>
#include <QWidget>
#include <vector>

#include "watch/automata_model.h"

class QPainter;
struct TAutomatonRules;
struct TGraphShape;

class TAutomataForm : public QWidget {
  Q_OBJECT

 public:
  explicit TAutomataForm(QWidget *parent = nullptr);
  ~TAutomataForm() override;

  // From the main window's frame, after its ticks: counts the frame and, while
  // the window is shown, samples the bot and draws again if anything changed.
  void FrameDone();
  // Samples the bot and draws now.
  void Refresh();
  // Shown in the window's status line.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  TAutomataModel Model;

 signals:
  // P, N, F2 or F3 pressed in this window: the main window acts on them as
  // on its own (they do not reach the key table). autoRepeat as the key event says.
  void ViewKey(int virtualKey, bool autoRepeat);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void DrawBackground();
  void DrawInputs(QPainter &p, QRectF area);

  std::vector<TGraphShape> graphs_;  // Monster, then Attack
  QImage background_;
  TAutomataPicture painted_;  // what the window shows, or is about to
  bool paused_ = false;
};
