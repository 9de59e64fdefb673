#pragma once
// Windows virtual-key codes, the indices of the key table (qt/game_keys.h).
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_F1 = 112;  // VK_F1 .. VK_F12 are 112 .. 123
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F4 = 115;
constexpr int VK_F5 = 116;
constexpr int VK_F6 = 117;
// Letters 'A'..'Z' are 65..90 and digits '0'..'9' are 48..57, as in ASCII.
