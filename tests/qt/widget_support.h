#pragma once
// Helpers for tests of the windows: key events as the toolkit sends them,
// waiting for the event loop, and the window's game for objects of a test.
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <functional>

#include "objects/game.h"
#include "session/session.h"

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

// What a main window starts: a game with the seed, the keys of the keyboard
// or of a replay, its messages to the log or nowhere.
inline TSession::TSetup GameSetup(uint32_t seed, const TScript *replay = nullptr, TLogSink *log = nullptr) {
  TSession::TSetup setup;
  setup.Seed = seed;
  setup.Replay = replay;
  setup.Log = log;
  return setup;
}

// The game a window shows, to put a test's own objects into it (a window
// hands out its game read-only; the session holds it as a plain value). Such
// objects cannot be copied, so the game must take no snapshot while they
// live, and going back drops them.
inline TGame &TestAccess(const TGame &game) { return const_cast<TGame &>(game); }
