#pragma once
// A bot as an editable draft, the one step from a draft to the tables a bot
// runs, and the writer of bot files. The tables (bot/automaton.h) are views
// into storage that never changes; a draft holds the same automata as plain
// values, so that a program can edit a bot (add a rule, change a guard) and
// write it out again as a bot file. The reader (bot/botfile.h) builds a
// draft, checks it and compiles it (CompileBot); the writer is its inverse:
// for every bot the reader accepts, reading the text written from its draft
// gives the same tables (SameBot).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bot/automaton.h"

struct TDraftRule {
  char Letter = 0;  // a rule letter, or 0 for none
  TEventSet On{};   // written `any`, or as its events in order
  TGuard Guard{};   // no terms: no guard
  TRefs Actions{};
  int32_t Next = NoState;
  int Line = 0;  // the line it was read from; 0 when it was made otherwise
  bool operator==(const TDraftRule &) const = default;
};

struct TDraftState {
  std::string Caption;
  int32_t Nests = -1;  // the index of the automaton nested here, or -1
  TRefs Entry{};
  std::vector<TDraftRule> Rules;
  int Line = 0;
  bool operator==(const TDraftState &) const = default;
};

struct TDraftAutomaton {
  std::string Title, Name;
  std::array<TSource, MaxInputs + 1> Inputs{};       // [n]: the source of xn; Unbound: no line
  std::array<int32_t, MaxInputs + 1> After{};        // [n]: N of `xn = After N`, else 0
  std::array<TActionDef, MaxActions + 1> Actions{};  // [n]: what zn does; no primitive: no line
  std::vector<TDraftState> States;
  int Line = 0;
  bool operator==(const TDraftAutomaton &) const = default;
};

// The automata of a bot, the first the top one.
struct TBotDraft {
  std::vector<TDraftAutomaton> Automata;
  bool operator==(const TBotDraft &) const = default;
};

// The draft of a bot's tables.
TBotDraft DraftOf(const TBotRules &bot);

// The tables of a draft, as the CPU player runs them (compiled for its
// runner too, bot/dispatch.h), kept with the text they were read from and
// where it came from (origin, and path: the file or the recording). The draft is taken as it stands: the reader checks it
// first, and a draft that breaks a rule of the reader makes tables that no
// CPU player may be given.
std::shared_ptr<const TBotRules> CompileBot(const TBotDraft &draft, std::string text, TBotOrigin::TKind origin,
                                            std::string path);

// A rule as a line of a bot file has it, without its indentation: "a: on
// e1, e1024 [x1 and not x2] / z1, pass -> 2".
std::string RuleLine(const TDraftRule &rule);

// The bot file of a draft, by the grammar of bot/botfile.h: the comments
// first, each a line of its own starting with "# " (a comment that would break
// a line of the file, by a line end, a control character, a byte that is no
// UTF-8 or its length, is written so that it does not: such characters as
// '?', a long one over several lines), then a blank line and the automata.
// A draft that breaks a rule of the reader (an input tested but not bound, a
// state that does not exist, too many rules ...) is written all the same, and
// the reader refuses the text.
std::string BotTextOf(const TBotDraft &draft, const std::vector<std::string> &comments = {});
