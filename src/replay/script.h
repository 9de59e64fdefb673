#pragma once
// Input scripts: a seed, the bots if they are not the usual ones, and the
// keys held at every tick, as plain text.
//
//   # comment
//   seed 12345
//   versus                              a game of two bots: both are carried
//   bot automaton Hunter "Охотник"      a line of the bot file, per line
//   bot   state 0 "hunts"
//   40 -        hold nothing for 40 ticks
//   9 UF        hold up arrow and space bar for 9 ticks
//
// KEYS is "-" or a combination of L (left arrow), R (right arrow), U (up
// arrow) and F (space bar), each at most once. The same format is what
// --record writes, one line per run of equal key states. A UTF-8 byte-order
// mark at the start is skipped.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/textfile.h"
#include "world/keys.h"

constexpr uint64_t MaxRunTicks = 1000000000;     // one line
constexpr uint64_t MaxScriptTicks = 10000000000;  // the whole script
constexpr size_t MaxScriptLine = 4096;            // bytes, without the line end
// The whole file: 64 MiB. A recording takes at most 7 bytes a tick ("1 LRUF"
// and its end, when the keys change every tick) and its two bots at most 9
// MiB (a 1 MiB bot file of empty lines is a million "bot0" lines): ten hours
// of play (900,000 ticks) take at most 16 MiB.
constexpr size_t MaxScriptBytes = 64 * 1024 * 1024;
// The most bytes a line of a script may hold: MaxScriptLine, and for a bot
// line the keyword and a space more (it holds a line of a bot file).
size_t ScriptLineLimit(std::string_view line);
// A script as text. CRs at the end of a line are trimmed, as spaces are.
inline constexpr TTextKind ScriptText{"script", MaxScriptBytes, MaxScriptLine + 5, TTextKind::CrTrailingKept,
                                      ScriptLineLimit};

struct TScriptRun {
  uint64_t Count;
  unsigned Keys;
  bool operator==(const TScriptRun &) const = default;
};

// The text of a bot that a recording carries, a script line per line of the
// bot file ("bot0 TEXT" for the bot in slot 0 of a game of two bots, "bot
// TEXT" for the bot in slot 1), and the script's line numbers of its lines.
struct TScriptBot {
  std::string Text;
  std::vector<size_t> Lines;
  bool operator==(const TScriptBot &) const = default;
};

struct TScript {
  uint32_t Seed = 0;
  // The bots by slot; none: the human player in slot 0, the built-in bot in
  // slot 1.
  std::array<std::optional<TScriptBot>, 2> Bots;
  // A game of two bots, said by a 'versus' line (its line number here, 0
  // when written by the program): such a recording carries both bots, so one
  // whose lines of a bot went missing is refused rather than played as
  // another game. Recordings made before the line existed have none, and a
  // 'bot0' bot alone still plays against the built-in bot.
  bool Versus = false;
  size_t VersusLine = 0;
  std::vector<TScriptRun> Runs;
  uint64_t TickCount() const;
};

// The keyword of the bot lines of a slot: "bot0", "bot".
std::string BotKeyword(int slot);

// A script that cannot be used: what() is "FILE:LINE: reason" (or "FILE:
// reason" when no line is concerned).
struct EScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TScript ParseScript(const std::string &text, const std::string &fileName);
// Reads and parses a file; a missing, unreadable or too large file, or one
// that is no regular file (a FIFO, a device), is an EScriptError. id, when
// given, is set to the file read.
TScript LoadScript(const std::string &path, TFileId *id = nullptr);

// The text of a script: a seed line and run-length tick lines.
std::string FormatScript(const TScript &script);
std::string FormatKeys(unsigned keys);
