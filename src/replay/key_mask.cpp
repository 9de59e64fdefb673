/*
 * Translates between script key bits and the Keys table through one list of pairs, so both
 * directions agree.
 */
#include "replay/key_mask.h"

#include "world/keys.h"
#include "base/vkeys.h"
#include "replay/script.h"

namespace {
struct TKeyBit {
  unsigned Bit;
  int Code;
};
constexpr TKeyBit KeyBits[] = {{KeyLeft, VK_LEFT}, {KeyRight, VK_RIGHT}, {KeyUp, VK_UP}, {KeyFire, VK_SPACE}};
}  // namespace

void ApplyKeyMask(unsigned keys) {
  // The loop writes only the listed keys, so others must be cleared first.
  ClearKeys();
  for (const auto &k : KeyBits) Keys[k.Code] = (keys & k.Bit) != 0;
}

unsigned CurrentKeyMask() {
  unsigned keys = 0;
  for (const auto &k : KeyBits)
    if (Keys[k.Code]) keys |= k.Bit;
  return keys;
}
