#pragma once
// Qt key codes to the Windows virtual-key codes that index the key table.
#include <Qt>

// The virtual-key code (0..255) of a Qt key, or -1 when the key has none.
// Digits and arithmetic keys of the keypad (KeypadModifier) get the keypad's
// own codes (VK_NUMPAD0..9 = 96..105, * + - . / = 106, 107, 109, 110, 111).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
