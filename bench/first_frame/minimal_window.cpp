// The floor for the game's start-up: a minimal Qt program that shows one
// 512 x 384 window, paints it in one colour and prints, as skirmo --stats
// does, how long after the process started its first frame was shown; then
// it exits. scripts/measure_startup.sh runs it beside the game.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "session/frame_stats.h"

namespace {

class TWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), Qt::blue);
    if (shown_) return;
    shown_ = true;
    // The picture reaches the display when this paint has been flushed,
    // before the event loop turns again.
    QTimer::singleShot(0, this, [] {
      std::printf("first frame shown %.1f ms after process start\n", ProcessAgeMs());
      QCoreApplication::quit();
    });
  }

 private:
  bool shown_ = false;
};

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  TWindow window;
  window.setFixedSize(512, 384);
  window.show();
  return app.exec();
}
