#pragma once
// Bot files: a bot's automata written as text. The reader builds the bot's
// editable draft (bot/draft.h) line by line, checks it as a whole and
// compiles it (CompileBot) into the tables the CPU player runs
// (bot/automaton.h).
//
//   automaton TITLE "NAME"
//   input  xN = SOURCE
//   action zN = PRIMITIVE {, PRIMITIVE}
//   state  N "CAPTION" [nests TITLE] [entry REF {, REF}]
//   [L:] on EVENTS [ '[' GUARD ']' ] [ / REF {, REF} ] [ -> N ]
//   GUARD: [not] xN {and [not] xN} {or [not] xN {and [not] xN}}
//
// UTF-8 (a byte-order mark at the start is skipped), one statement a line, CR
// LF line ends accepted, '#' outside quotes starts a comment, spaces and tabs
// separate tokens. The first automaton is the top one. A file that breaks the
// grammar or its rules, or whose worst case is too much work for one event
// (bot/analysis.h: BotWork), is refused with "FILE:LINE: reason". The file is
// read as base/textfile.h reads every text file.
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

// What is wrong in a bot file, and where: ready for an editor to underline.
struct TBotDiagnostic {
  std::string File;      // as the reader was told it; "" when the message names its own place
  size_t Line = 0;       // from 1; 0 when no line is concerned (a file that cannot be read)
  // The bytes of the line that are wrong, counted from 1 as an editor counts
  // columns, from Column up to EndColumn, which is past the last of them (the
  // two are equal at a point, such as the end of a line where a word is
  // missing). The line is the bot's own: without its line end, and for the
  // first line, without a byte-order mark. 0 and 0 when no place in the line
  // can be told (a line the reader of text files refuses: a NUL byte, a CR
  // without LF, too long).
  size_t Column = 0, EndColumn = 0;
  std::string Message;  // the reason
  // As --check and every refusal say it: "FILE:LINE: reason", "FILE: reason"
  // when no line is concerned.
  std::string Text() const;
  bool operator==(const TBotDiagnostic &) const = default;
};

// A bot file that cannot be used: what() is the diagnostic's text.
struct EBotError : std::runtime_error {
  explicit EBotError(TBotDiagnostic diagnostic);
  // A refusal whose text names its own place ("FILE: reason").
  explicit EBotError(const std::string &what);
  TBotDiagnostic Diagnostic;
};

// Reads a bot from its text. fileName is what errors name; lines, when given,
// are the numbers errors give to the text's lines in turn (the text came from
// the lines of another file, a recording); else they count from 1. The bot
// keeps the text, and as its origin, the kind given and fileName: a bot file,
// or the recording that carries the bot.
std::shared_ptr<const TBotRules> ParseBot(std::string_view text, const std::string &fileName,
                                          const std::vector<size_t> &lines = {},
                                          TBotOrigin::TKind origin = TBotOrigin::File);
// Reads a bot file; a missing, unreadable or too large file, or one that is
// no regular file (a FIFO, a device), is an EBotError. id, when given, is set
// to the file read.
std::shared_ptr<const TBotRules> LoadBot(const std::string &path, TFileId *id = nullptr);

// Every error of a bot's text, for `skirmo --check`: after an error on a line
// the reading goes on at the next line, and the checks of the whole bot are
// made one by one, so one run says what is wrong everywhere. It stops after
// this many errors.
constexpr size_t MaxReportedErrors = 20;
struct TBotCheck {
  std::vector<TBotDiagnostic> Errors;    // in the order of their lines
  bool More = false;                     // there are errors after these
  std::shared_ptr<const TBotRules> Bot;  // the bot, when there is no error
  // The errors' texts, "FILE:LINE: reason", in order.
  std::vector<std::string> Texts() const;
  // The lines --check prints for them: the texts, and when there are more,
  // "FILE: more errors after these 20; the check stops here".
  std::vector<std::string> Lines(const std::string &file) const;
};
TBotCheck CheckBot(std::string_view text, const std::string &fileName);
// The same for a bot file: a file that cannot be read is its one error.
TBotCheck CheckBotFile(const std::string &path);
