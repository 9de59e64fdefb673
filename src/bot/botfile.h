#pragma once
// Bot files: a bot's automata written as text, read into the tables the CPU
// player runs (bot/automaton.h).
//
//   automaton TITLE "NAME"
//   input  xN = SOURCE
//   action zN = PRIMITIVE {, PRIMITIVE}
//   state  N "CAPTION" [nests TITLE] [entry REF {, REF}]
//   [L:] on EVENTS [ '[' GUARD ']' ] [ / REF {, REF} ] [ -> N ]
//
// UTF-8 (a byte-order mark at the start is skipped), one statement a line, CR
// LF line ends accepted, '#' outside quotes starts a comment, spaces and tabs
// separate tokens. The first automaton is the top one. A file that breaks the
// grammar or its rules is refused with "FILE:LINE: reason". The file is read
// as base/textfile.h reads every text file.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/textfile.h"
#include "bot/automaton.h"

// How large a bot file may be, besides the limits of bot/automaton.h.
constexpr size_t MaxBotLine = 4096;             // bytes, without the line end
constexpr size_t MaxBotFileBytes = 1024 * 1024;  // the whole file
// A bot file as text. A bot carried by a recording is measured as its lines
// with LF ends, without the last one, which is never more than the file it
// was read from: whatever file is read can be recorded and read back.
inline constexpr TTextKind BotFileText{"bot file", MaxBotFileBytes, MaxBotLine, TTextKind::CrRefused};

// A bot file that cannot be used: what() is "FILE:LINE: reason" (or "FILE:
// reason" when no line is concerned).
struct EBotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a bot from its text. fileName is what errors name; lines, when given,
// are the numbers errors give to the text's lines in turn (the text came from
// the lines of another file, a recording); else they count from 1. The bot
// keeps the text and the file's name.
std::shared_ptr<const TBotRules> ParseBot(std::string_view text, const std::string &fileName,
                                          const std::vector<size_t> &lines = {});
// Reads a bot file; a missing, unreadable or too large file, or one that is
// no regular file (a FIFO, a device), is an EBotError. id, when given, is set
// to the file read.
std::shared_ptr<const TBotRules> LoadBot(const std::string &path, TFileId *id = nullptr);
