/*
 * Translates Qt key codes to virtual-key codes and turns key events of watched widgets into the
 * signals KeyDown and KeyUp. Each event passes through eventFilter, which translates the key first
 * and then decides between the widget and the signal. A widget keeps a press if the key has no
 * code, or if it is a reading key and the widget was registered for those.
 */
#include "qt/keymap.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <algorithm>

namespace {

struct TKeyPair {
  int qt;
  int vk;
};

// Keys with a code of their own, not in a contiguous run.
constexpr TKeyPair Table[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},      {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},      {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},        {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},       {Qt::Key_Up, 38},         {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},       {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},     {Qt::Key_Help, 47},       {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},    {Qt::Key_Super_R, 92},    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},     {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},     {Qt::Key_Period, 190},    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
};

constexpr TKeyPair KeypadTable[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
    {Qt::Key_Enter, 13},
};

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  // The keypad is tried first because Qt gives its digits the same codes as the main row: Key_5
  // becomes 101 with KeypadModifier and 53 without. Keypad keys not listed there, such as the
  // arrows, fall through to the general rules.
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
    for (const TKeyPair &k : KeypadTable)
      if (k.qt == qtKey) return k.vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  for (const TKeyPair &k : Table)
    if (k.qt == qtKey) return k.vk;
  return -1;
}

bool ReadingKey(const QKeyEvent &event) {
  if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll)) return true;
  // Only the key is compared here, so Home counts with any modifier.
  switch (event.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

TKeyRelay::TKeyRelay(QWidget *window) : QObject(window), window_(window) {}

void TKeyRelay::Watch(QWidget *widget, bool keepsReadingKeys) {
  widget->installEventFilter(this);
  // Held as a QPointer, a destroyed widget turns null and matches no later event.
  if (keepsReadingKeys) keepReading_.emplace_back(widget);
}

bool TKeyRelay::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
  const auto &key = *static_cast<QKeyEvent *>(event);
  const int vk = VirtualKeyOf(key.key(), key.modifiers());
  if (vk < 0) return false;  // no key of the game: the widget's own
  if (type == QEvent::KeyPress) {
    const bool kept =
        ReadingKey(key) && std::find(keepReading_.begin(), keepReading_.end(), watched) != keepReading_.end();
    if (kept) return false;
    emit KeyDown(vk, key.isAutoRepeat());
    return true;
  }
  // This comes after the press branch and does not ask about kept keys, so a key whose press
  // stayed with the widget is still reported as let go. The widget itself does not see the
  // release.
  if (!key.isAutoRepeat()) emit KeyUp(vk);
  return true;
}
