#pragma once
// What an editor marks in a bot's text: each error where it is, or, for a
// text without errors, what can never happen in it (as skirmo --check says),
// at its line. Made without a window, on any thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bot/automaton.h"

struct TTextMark {
  bool Error = true;  // an error; else something that can never happen
  size_t Line = 0;    // from 1
  // The bytes of the line marked, counted from 1, from Column up to
  // EndColumn (past the last one); 0 and 0: the whole line.
  size_t Column = 0, EndColumn = 0;
  std::string Message;  // without the file and line
  bool operator==(const TTextMark &) const = default;
};

struct TBotTextCheck {
  std::vector<TTextMark> Marks;  // in the order of their lines
  bool More = false;             // more errors than these
  std::shared_ptr<const TBotRules> Bot;  // when the text reads without errors
};

// Reads text as the bot file fileName.
TBotTextCheck CheckBotText(std::string_view text, const std::string &fileName);
