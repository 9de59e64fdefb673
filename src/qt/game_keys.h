#pragma once
// The keys of the game in its windows, in one table: each key (its Windows
// virtual-key code), its name and what it does. The main window acts by it,
// `skirmo --help` lists it (KeysHelp), and README.md's table of keys says the
// same, row for row (a test holds them equal). The windows keep the keys held
// in a key table indexed by virtual-key code; the game reads the four it
// plays with as the bits of a mask (KeyMaskOf).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/bounded_array.h"
#include "qt/vkeys.h"

// What a key does.
enum class TKeyAction {
  TurnLeft,
  TurnRight,
  StepForward,
  Fire,
  Quit,
  Automata,         // show or hide the Automata window
  Sensors,          // show or hide the sensors on the arena
  OtherBot,         // the Automata window shows the other bot
  Reload,           // read the bots' files again
  Pause,            // pause, or play on from the tick shown
  StepOn,           // while paused: one tick forward
  StepBack,         // while paused: one tick back
  FirstDifference,  // show the tick where the reloaded bot first played otherwise
  Speed1,           // play at 1x, 2x, 4x, 16x, or as fast as the machine can
  Speed2,
  Speed4,
  Speed16,
  SpeedFastest,
  NextWound,        // while paused: show the next or the previous wound,
  PreviousWound,    // kill, or transition of the automaton shown
  NextKill,
  PreviousKill,
  NextTransition,
  PreviousTransition,
  Editor,           // show or hide the bot editor
};

struct TKeyBinding {
  int VirtualKey;
  TKeyAction Action;
};

// A row of the table: one key, or a few that do the sides of one thing
// ("Left / Right arrow": turn; "1 / 2 / 3 / 4 / 5": the speeds).
struct TKeyRow {
  std::array<TKeyBinding, 5> Keys;
  int Count;              // of Keys
  std::string_view Name;  // as README.md's table names the key
  std::string_view Does;  // what it does, as README.md's table says
  // Held down, the key acts again with the keyboard's auto-repeat; other
  // watching keys act once per press.
  bool Repeats = false;
};

inline constexpr std::array<TKeyRow, 16> GameKeys{{
    {{{{VK_LEFT, TKeyAction::TurnLeft}, {VK_RIGHT, TKeyAction::TurnRight}}}, 2, "Left / Right arrow", "turn"},
    {{{{VK_UP, TKeyAction::StepForward}}}, 1, "Up arrow", "step forward"},
    {{{{VK_SPACE, TKeyAction::Fire}}}, 1, "Space", "fire (the gun reloads for 9 ticks after a shot)"},
    {{{{VK_ESCAPE, TKeyAction::Quit}}}, 1, "Escape", "quit"},
    {{{{VK_F2, TKeyAction::Automata}}}, 1, "F2", "show or hide the Automata window"},
    {{{{VK_F3, TKeyAction::Sensors}}}, 1, "F3", "show or hide the bots' sensors on the arena"},
    {{{{VK_F4, TKeyAction::OtherBot}}}, 1, "F4", "with two bots: the Automata window shows the other one"},
    {{{{VK_F5, TKeyAction::Reload}}},
     1,
     "F5",
     "read the bot's file again and play the game again against it (see \"Write your own bot\")"},
    {{{{VK_F6, TKeyAction::Editor}}},
     1,
     "F6",
     "show or hide the bot editor: the bot's text, its errors as you type, the game played again as you type"},
    {{{{'P', TKeyAction::Pause}}}, 1, "P", "pause; again: play on from the tick shown"},
    {{{{'N', TKeyAction::StepOn}, {'B', TKeyAction::StepBack}}},
     2,
     "N / B",
     "while paused: one tick forward / back (held down, they step on)",
     true},
    {{{{'G', TKeyAction::FirstDifference}}}, 1, "G", "after F5: show the tick where the new bot first played otherwise"},
    {{{{'1', TKeyAction::Speed1},
       {'2', TKeyAction::Speed2},
       {'3', TKeyAction::Speed4},
       {'4', TKeyAction::Speed16},
       {'5', TKeyAction::SpeedFastest}}},
     5,
     "1 / 2 / 3 / 4 / 5",
     "play (or replay) at 1x, 2x, 4x, 16x, or as fast as the machine can"},
    {{{{'W', TKeyAction::NextWound}, {'Q', TKeyAction::PreviousWound}}},
     2,
     "W / Q",
     "while paused: show the next / previous wound"},
    {{{{'K', TKeyAction::NextKill}, {'J', TKeyAction::PreviousKill}}},
     2,
     "K / J",
     "while paused: show the next / previous kill"},
    {{{{'T', TKeyAction::NextTransition}, {'R', TKeyAction::PreviousTransition}}},
     2,
     "T / R",
     "while paused: show the next / previous transition of the automaton the Automata window shows"},
}};

// What the key does, if it is in the table.
std::optional<TKeyAction> KeyActionOf(int virtualKey);
// Held down, it acts again with the auto-repeat.
bool KeyRepeats(int virtualKey);
// A key for watching the game (F2 ... G), not one that the game plays with
// or that quits.
bool IsWatchingKey(int virtualKey);

// The key table: True while the key with that virtual-key code is held.
using TKeyTable = TBoundedArray<bool, 0, 255>;

// The bits of the four keys the game plays with, as the key table holds them.
unsigned KeyMaskOf(const TKeyTable &keys);

// The table for `skirmo --help`: a line per row, the name in a column of
// `column` characters after an indent of two, what it does wrapped to lines of
// at most `width` characters.
std::string KeysHelp(size_t column = 23, size_t width = 80);
