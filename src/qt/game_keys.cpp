/*
 * Answers questions about single keys, builds the mask of held keys and lays out the key help, all
 * from the GameKeys table and with no state of its own. Questions about one key go through the
 * linear search in BindingOf. BitOf tells the keys that play from the rest: it gives 0 for every
 * other action.
 */
#include "qt/game_keys.h"

#include "world/keys.h"

namespace {

// The search stops at Count because the second entry of a one-key row is zeroed: it would answer
// code 0 with TurnLeft. When nothing is found, row is left as it was.
const TKeyBinding *BindingOf(int virtualKey, const TKeyRow **row = nullptr) {
  for (const TKeyRow &r : GameKeys)
    for (int i = 0; i < r.Count; ++i)
      if (r.Keys[static_cast<size_t>(i)].VirtualKey == virtualKey) {
        if (row) *row = &r;
        return &r.Keys[static_cast<size_t>(i)];
      }
  return nullptr;
}

// The bit of the game's keys that an action plays, or 0.
unsigned BitOf(TKeyAction action) {
  switch (action) {
    case TKeyAction::TurnLeft: return KeyLeft;
    case TKeyAction::TurnRight: return KeyRight;
    case TKeyAction::StepForward: return KeyUp;
    case TKeyAction::Fire: return KeyFire;
    default: return 0;
  }
}

}  // namespace

std::optional<TKeyAction> KeyActionOf(int virtualKey) {
  const TKeyBinding *b = BindingOf(virtualKey);
  if (!b) return std::nullopt;
  return b->Action;
}

bool KeyRepeats(int virtualKey) {
  const TKeyRow *row = nullptr;
  return BindingOf(virtualKey, &row) && row->Repeats;
}

bool IsWatchingKey(int virtualKey) {
  const auto action = KeyActionOf(virtualKey);
  return action && BitOf(*action) == 0 && *action != TKeyAction::Quit;
}

unsigned KeyMaskOf(const TKeyTable &keys) {
  unsigned mask = 0;
  for (const TKeyRow &row : GameKeys)
    for (int i = 0; i < row.Count; ++i) {
      const TKeyBinding &b = row.Keys[static_cast<size_t>(i)];
      if (keys[b.VirtualKey]) mask |= BitOf(b.Action);
    }
  return mask;
}

std::string KeysHelp(size_t column, size_t width) {
  std::string out;
  for (const TKeyRow &row : GameKeys) {
    std::string line = "  " + std::string(row.Name);
    // With "F2" and column 23, the line has 4 characters and gets 21 spaces; a name too long for
    // the column still gets one.
    line += std::string(line.size() < column + 2 ? column + 2 - line.size() : 1, ' ');
    const size_t indent = line.size();
    // Word by word, a new line where the next word would pass the width.
    std::string_view rest = row.Does;
    bool first = true;
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      // The first word of a line is not wrapped, so an overlong word leaves no empty line before
      // it.
      if (!first && line.size() + 1 + word.size() > width) {
        out += line + "\n";
        line = std::string(indent, ' ');
        first = true;
      }
      line += (first ? "" : " ") + std::string(word);
      first = false;
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    out += line + "\n";
  }
  return out;
}
