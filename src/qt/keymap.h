#pragma once
// The keys: Qt key codes to the Windows virtual-key codes that index the key
// table, and the relay that brings the keys of the game's other windows to
// the main window.
#include <QObject>
#include <QPointer>
#include <Qt>
#include <vector>

class QKeyEvent;
class QWidget;

// The virtual-key code (0..255) of a Qt key, or -1 when the key has none.
// Digits and arithmetic keys of the keypad (KeypadModifier) get the keypad's
// own codes (VK_NUMPAD0..9 = 96..105, * + - . / = 106, 107, 109, 110, 111).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The keys for reading a text in a window: Ctrl+C (copy), Ctrl+A (select
// all), PageUp, PageDown, Home and End (with Ctrl or not). The arrows are not
// among them: they steer the game.
bool ReadingKey(const QKeyEvent &event);

// The game's keys work whichever window of the game has the focus. A window
// other than the main one (the log window, the Automata window) keeps only
// the keys it answers itself and hands every other key to the main window,
// pressed and released, as if it were pressed there: the arrows and the
// space bar steer the human player while they are held, Escape closes the
// game, the watching keys act.
//
// The relay watches the widgets of its window that take key events (the
// widget with the focus gets them first; what it leaves goes on to the
// widgets around it, up to the window). A press goes on to the main window
// unless the widget keeps it; a key the widget keeps but does not answer
// goes on to the widget around it, which hands it on. Every real release goes
// to the main window, also of a key kept (a release only lets go of what is
// held), so a key pressed in one window and released in another is let go.
// X11's auto-repeat sends a release before every repeated press: those
// releases are no release (the key is still held) and go nowhere.
class TKeyRelay : public QObject {
  Q_OBJECT

 public:
  // window: the window whose keys are relayed; the relay is its child.
  explicit TKeyRelay(QWidget *window);

  QWidget *Window() const { return window_; }
  // Relays the key events that reach the widget (one of the window's, or the
  // window itself). keepsReadingKeys: the widget keeps the reading keys.
  void Watch(QWidget *widget, bool keepsReadingKeys = false);

 signals:
  // A key pressed in the window that is the main window's (autoRepeat: the
  // key is held and repeats), and a key let go there.
  void KeyDown(int virtualKey, bool autoRepeat);
  void KeyUp(int virtualKey);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *window_;
  std::vector<QPointer<QObject>> keepReading_;  // the widgets that keep the reading keys
};
