// Qt key codes to Windows virtual-key codes, the key table and the table of
// the game's keys.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "base/errors.h"
#include "qt/game_keys.h"
#include "qt/keymap.h"
#include "world/keys.h"

namespace {

// One expected mapping: a Qt key with its modifiers, and the code VirtualKeyOf must return for
// them, where -1 means the key has no Windows code.
struct TKeyCase {
  int qt;
  Qt::KeyboardModifiers modifiers;
  int vk;
};

TEST(KeyMap, GameKeysAndTheirNeighboursMapToTheirWindowsCodes) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, keypad = Qt::KeypadModifier;
  // The keypad modifier matters for digits but not for arrows: Key_0 gives 48 alone and 96 with
  // the modifier, while Key_Left gives 37 either way.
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
  // Qt numbers character keys from 0 and the keys without a character from Key_Escape upwards, so
  // a sweep of 65536 codes from each base covers both groups.
  for (int base : {0, int(Qt::Key_Escape)})
    for (int key = base; key < base + 0x10000; ++key)
      for (auto modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        const int vk = VirtualKeyOf(key, modifiers);
        // TKeyTable throws for an index outside 0..255, so -1 is the one result outside that range
        // that a caller can tell apart before indexing. ASSERT stops at the first bad key, as the
        // sweep makes 262144 calls.
        ASSERT_TRUE(vk == -1 || (vk >= 0 && vk <= 255)) << std::hex << key << " -> " << std::dec << vk;
      }
}

}  // namespace

// The key table, and the keys of a tick as the game reads them from it.
namespace {

TEST(GameKeyTable, CoversExactlyTheByteRange) {
  const TKeyTable keys{};
  EXPECT_FALSE(keys[0]);
  EXPECT_FALSE(keys[255]);
  EXPECT_THROW(keys[-1], ERangeError);
  EXPECT_THROW(keys[256], ERangeError);
}

TEST(GameKeyTable, MaskHasABitForEachOfTheFourKeysOfTheGameAndNoneForOthers) {
  // Each key is tried alone in a fresh table, then all ten are held together in one.
  const struct {
    int Key;
    unsigned Bit;
  } cases[] = {{VK_LEFT, KeyLeft}, {VK_RIGHT, KeyRight}, {VK_UP, KeyUp}, {VK_SPACE, KeyFire}, {VK_DOWN, 0},
               {VK_ESCAPE, 0},     {VK_RETURN, 0},       {'A', 0},      {'P', 0},           {VK_F2, 0}};
  TKeyTable all{};
  unsigned allBits = 0;
  for (const auto &c : cases) {
    TKeyTable keys{};
    keys[c.Key] = true;
    EXPECT_EQ(KeyMaskOf(keys), c.Bit) << c.Key;
    all[c.Key] = true;
    allBits |= c.Bit;
  }
  EXPECT_EQ(KeyMaskOf(TKeyTable{}), 0u);
  // With all ten keys down, the six that have no bit must add nothing to the mask.
  EXPECT_EQ(KeyMaskOf(all), allBits);
  // If each key has a single bit, four of them reach 15 only when no two share one.
  EXPECT_EQ(allBits, 15u);
}

TEST(GameKeyTable, EachKeyHasOneActionAndOnlyTheWatchingKeysAreWatchingKeys) {
  // An Action of nullopt marks a key that does nothing. Of the keys listed, just the two stepping
  // keys, N and B, act again while held; Fire does not.
  const struct {
    int Key;
    std::optional<TKeyAction> Action;
    bool Watching, Repeats;
  } cases[] = {
      {VK_LEFT, TKeyAction::TurnLeft, false, false}, {VK_SPACE, TKeyAction::Fire, false, false},
      {VK_ESCAPE, TKeyAction::Quit, false, false},   {VK_F2, TKeyAction::Automata, true, false},
      {VK_F5, TKeyAction::Reload, true, false},      {'P', TKeyAction::Pause, true, false},
      {'N', TKeyAction::StepOn, true, true},         {'B', TKeyAction::StepBack, true, true},
      {'G', TKeyAction::FirstDifference, true, false}, {VK_DOWN, std::nullopt, false, false},
      {'A', std::nullopt, false, false},             {VK_F1, std::nullopt, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(KeyActionOf(c.Key), c.Action);
    EXPECT_EQ(IsWatchingKey(c.Key), c.Watching);
    EXPECT_EQ(KeyRepeats(c.Key), c.Repeats);
  }
  // No key in two rows.
  std::set<int> seen;
  // insert reports false for a code already in the set, so a key listed twice fails even when both
  // entries are in the same row.
  for (const TKeyRow &row : GameKeys)
    for (int i = 0; i < row.Count; ++i) EXPECT_TRUE(seen.insert(row.Keys[static_cast<size_t>(i)].VirtualKey).second);
}

}  // namespace
