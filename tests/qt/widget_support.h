#pragma once
// Helpers for tests of the windows: key events as the toolkit sends them, and
// waiting for the event loop.
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <functional>

inline void SendKey(QWidget &w, QEvent::Type type, int qtKey, bool autoRepeat = false,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, qtKey, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(&w, &event);
}
inline void Press(QWidget &w, int qtKey, bool autoRepeat = false) {
  SendKey(w, QEvent::KeyPress, qtKey, autoRepeat);
}
inline void Release(QWidget &w, int qtKey, bool autoRepeat = false) {
  SendKey(w, QEvent::KeyRelease, qtKey, autoRepeat);
}

// Runs the event loop until the condition holds or two seconds have passed.
inline bool WaitFor(const std::function<bool()> &condition) {
  QDeadlineTimer deadline(2000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The error dialogs on screen.
inline int VisibleMessageBoxes() {
  int n = 0;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox *>(w) && w->isVisible()) ++n;
  return n;
}
