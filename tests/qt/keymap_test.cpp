// Qt key codes to Windows virtual-key codes.
#include <gtest/gtest.h>

#include "qt/keymap.h"

namespace {

struct TKeyCase {
  int qt;
  Qt::KeyboardModifiers modifiers;
  int vk;
};

TEST(KeyMap, GameKeysAndTheirNeighboursMapToTheirWindowsCodes) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, keypad = Qt::KeypadModifier;
  const TKeyCase cases[] = {
      {Qt::Key_Left, none, 37},     {Qt::Key_Up, none, 38},       {Qt::Key_Right, none, 39},
      {Qt::Key_Down, none, 40},     {Qt::Key_Space, none, 32},    {Qt::Key_Escape, none, 27},
      {Qt::Key_Return, none, 13},   {Qt::Key_Enter, keypad, 13},  {Qt::Key_Tab, none, 9},
      {Qt::Key_Backtab, none, 9},   {Qt::Key_A, none, 65},        {Qt::Key_Z, none, 90},
      {Qt::Key_0, none, 48},        {Qt::Key_9, none, 57},        {Qt::Key_F1, none, 112},
      {Qt::Key_F12, none, 123},     {Qt::Key_Shift, none, 16},    {Qt::Key_Control, none, 17},
      {Qt::Key_Alt, none, 18},      {Qt::Key_Backspace, none, 8}, {Qt::Key_Delete, none, 46},
      {Qt::Key_Home, none, 36},     {Qt::Key_PageDown, none, 34}, {Qt::Key_0, keypad, 96},
      {Qt::Key_9, keypad, 105},     {Qt::Key_Plus, keypad, 107},  {Qt::Key_Minus, none, 189},
      {Qt::Key_Left, keypad, 37},   // arrows on the keypad are still arrows
      {Qt::Key_unknown, none, -1},  {Qt::Key_VolumeUp, none, -1}, {Qt::Key_Exclam, none, -1},
  };
  for (const TKeyCase &c : cases) EXPECT_EQ(VirtualKeyOf(c.qt, c.modifiers), c.vk) << std::hex << c.qt;
}

TEST(KeyMap, EveryMappedCodeIndexesTheKeyTable) {
  for (int base : {0, int(Qt::Key_Escape)})
    for (int key = base; key < base + 0x10000; ++key)
      for (auto modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        const int vk = VirtualKeyOf(key, modifiers);
        ASSERT_TRUE(vk == -1 || (vk >= 0 && vk <= 255)) << std::hex << key << " -> " << std::dec << vk;
      }
}

}  // namespace
