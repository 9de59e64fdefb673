#include "bot/botfile.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/decimal.h"
#include "bot/analysis.h"
#include "bot/dispatch.h"
#include "bot/words.h"
#include "log/cp1251.h"

namespace {

// ---- the storage of a bot read from a file -----------------------------------
// The tables hold views (spans, string_views) into this; it never moves once
// built, since it is only ever held by a shared_ptr.
struct TLoadedBot {
  std::string Text, File;
  std::deque<std::string> Strings;
  std::deque<std::vector<TRule>> Rules;    // per state
  std::deque<std::vector<TState>> States;  // per automaton
  std::vector<TAutomatonRules> Automata;
  std::shared_ptr<const TBotDispatch> Dispatch;  // Bot's, compiled
  TBotRules Bot;
};

// ---- what a line says, before the bot is checked as a whole ------------------
// (Not the editable draft of bot/draft.h: these keep the lines each part was
// read from, and a nested automaton by its title, until the file is read.)

struct TReadState {
  std::string Caption;
  std::string Nests;  // the title of the automaton nested here, or ""
  TRefs Entry;
  size_t Line = 0;
  std::vector<TRule> Rules;
};

struct TReadAutomaton {
  std::string Title, Name;
  size_t Line = 0;
  std::array<TSource, MaxInputs + 1> Inputs{};
  std::array<int32_t, MaxInputs + 1> After{};
  std::array<size_t, MaxInputs + 1> InputLines{};
  std::array<TActionDef, MaxActions + 1> Actions{};
  std::array<size_t, MaxActions + 1> ActionLines{};
  std::vector<TReadState> States;
};

// A token of the line being read: a view into it, which lives as long as
// the line's statement is read.
struct TToken {
  enum TKind { Word, Quoted, Punct } Kind;
  std::string_view Text;
};

// What a message expects, made only when a message is made: a text, or a
// function that makes one.
template <typename T>
std::string Said(T &&what) {
  if constexpr (std::is_invocable_v<T>)
    return what();
  else
    return std::string(what);
}

// Text as it may be shown in a message: control characters as '?', cut short
// between characters.
std::string Shown(std::string_view text) { return ShownText(text, 40); }

bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsWordChar(char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; }

bool ValidTitle(std::string_view title) {
  if (title.empty() || !IsLetter(title[0])) return false;
  return std::all_of(title.begin(), title.end(), IsWordChar);
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; });
}

// Whether the bytes are UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool IsUtf8(std::string_view text) {
  const auto *s = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    size_t length;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3Fu);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::string SourceList() {
  std::string out;
  for (const TSourceWord &w : SourceWords)
    out += (out.empty() ? "" : ", ") + std::string(w.Word) + (w.Source == TSource::After ? " N" : "");
  return out;
}

std::string PrimitiveList() {
  std::string out;
  for (const TPrimitiveWord &w : PrimitiveWords) out += (out.empty() ? "" : ", ") + std::string(w.Word);
  return out;
}

// An error on a line of the file, which a check that collects errors records.
struct TLineError : EBotError {
  TLineError(size_t line, const std::string &what) : EBotError(what), Line(line) {}
  size_t Line;
};
// Where a check that collects errors stops: it has found more than it reports.
struct TEnoughErrors {};

class TBotReader {
 public:
  // collect: record each error and read on at the next line (skirmo --check),
  // instead of refusing at the first.
  TBotReader(std::string_view text, const std::string &file, const std::vector<size_t> &lines, bool collect = false)
      : text_(text), file_(file), lines_(lines), collect_(collect) {}

  std::shared_ptr<const TBotRules> Read() {
    TTextLines lines(text_, BotFileText, file_, lines_.empty() ? nullptr : &lines_);
    // A byte-order mark, as Windows editors write one, is no part of the
    // text the bot keeps (the lines skip it too).
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    for (;;) {
      TTextLine line;
      try {
        if (!lines.Next(line)) break;
      } catch (const ETextError &e) {
        // A line the reader of text files refuses (a NUL byte, a CR without
        // LF, too long): the next one is read all the same.
        Guarded([&] { throw TLineError(line.Number, e.what()); });
        continue;
      }
      line_ = line.Number;
      Guarded([&] { Line(line.Text); });
    }
    line_ = lines.LastNumber();
    if (automata_.empty()) {
      // Every line of it refused already (a file of CR line ends is one
      // refused line): that is what is wrong with it.
      if (!errors_.empty()) return nullptr;
      Fail("no automaton in the file (it needs at least an 'automaton TITLE \"NAME\"' line)");
    }
    FinishAutomaton();
    CheckNesting();
    if (!errors_.empty()) return nullptr;
    auto bot = Build();
    const TBotWork work = BotWork(*bot);
    if (!work.TooMuch.empty()) FailAt(static_cast<size_t>(work.Line), "too much work: " + work.TooMuch);
    return bot;
  }

  // The errors found, by line (collect mode).
  std::vector<std::pair<size_t, std::string>> &Errors() { return errors_; }

 private:
  [[noreturn]] void Fail(const std::string &reason) const { FailAt(line_, reason); }
  [[noreturn]] void FailAt(size_t line, const std::string &reason) const {
    throw TLineError(line, file_ + ":" + std::to_string(line) + ": " + reason);
  }
  // An error after which the checks of the whole bot go on: refused at once,
  // or, when errors are collected, recorded.
  void Error(size_t line, const std::string &reason) {
    Guarded([&] { FailAt(line, reason); });
  }
  // Runs f; when errors are collected, an error it raises is recorded and
  // reading goes on.
  template <typename F>
  void Guarded(F &&f) {
    try {
      f();
    } catch (const TLineError &e) {
      if (!collect_) throw;
      if (errors_.size() >= MaxReportedErrors) throw TEnoughErrors{};
      errors_.emplace_back(e.Line, e.what());
    }
  }

  void Line(std::string_view line) {
    if (!IsUtf8(line)) Fail("not UTF-8 text (a byte sequence that is no UTF-8 character)");
    Tokenize(line);
    if (tokens_.empty()) return;
    Statement();
  }

  // ---- tokens ------------------------------------------------------------------

  void Tokenize(std::string_view line) {
    tokens_.clear();
    next_ = 0;
    size_t i = 0;
    while (i < line.size()) {
      const char ch = line[i];
      if (ch == ' ' || ch == '\t') {
        ++i;
        continue;
      }
      if (ch == '#') break;
      if (ch == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) Fail("a text in quotes that does not end on its line");
        tokens_.push_back({TToken::Quoted, line.substr(i + 1, close - i - 1)});
        i = close + 1;
        continue;
      }
      if (ch == '-' && i + 1 < line.size() && line[i + 1] == '>') {
        tokens_.push_back({TToken::Punct, "->"});
        i += 2;
        continue;
      }
      if (ch == '=' || ch == ',' || ch == '[' || ch == ']' || ch == '/' || ch == ':') {
        tokens_.push_back({TToken::Punct, line.substr(i, 1)});
        ++i;
        continue;
      }
      if (IsWordChar(ch)) {
        size_t j = i;
        // A hyphen between letters belongs to the word (look-around).
        while (j < line.size() && (IsWordChar(line[j]) || (line[j] == '-' && j + 1 < line.size() &&
                                                           IsWordChar(line[j + 1]) && j > i)))
          ++j;
        tokens_.push_back({TToken::Word, line.substr(i, j - i)});
        i = j;
        continue;
      }
      if (line.substr(i, 3) == "\xEF\xBB\xBF")
        Fail("a byte-order mark (U+FEFF), which only the start of a file may hold");
      std::string what(1, ch);
      if (static_cast<unsigned char>(ch) >= 0x80) {
        // The whole UTF-8 character.
        size_t j = i + 1;
        while (j < line.size() && (static_cast<unsigned char>(line[j]) & 0xC0) == 0x80) ++j;
        what = std::string(line.substr(i, j - i));
      }
      Fail("unexpected '" + Shown(what) + "' (outside quotes a line holds words, numbers and = , [ ] / : ->)");
    }
  }

  bool AtEnd() const { return next_ >= tokens_.size(); }
  const TToken *Peek() const { return AtEnd() ? nullptr : &tokens_[next_]; }
  bool PeekIs(const char *text) const { return !AtEnd() && tokens_[next_].Kind != TToken::Quoted && tokens_[next_].Text == text; }
  // The next token in words, for a message: "'foo'", "the end of the line".
  std::string Found() const {
    if (AtEnd()) return "the end of the line";
    const TToken &t = tokens_[next_];
    return t.Kind == TToken::Quoted ? "\"" + Shown(t.Text) + "\"" : "'" + Shown(t.Text) + "'";
  }
  // expected (and statement below): what the message says, a text or a
  // function that makes it.
  template <typename E>
  std::string_view TakeWord(E &&expected) {
    if (AtEnd() || tokens_[next_].Kind != TToken::Word) Fail("expected " + Said(expected) + ", found " + Found());
    return tokens_[next_++].Text;
  }
  template <typename E>
  void Take(const char *punct, E &&expected) {
    if (!PeekIs(punct)) Fail("expected " + Said(expected) + ", found " + Found());
    ++next_;
  }
  template <typename E>
  void End(E &&statement) {
    if (!AtEnd()) Fail(Found() + " after " + Said(statement) + ", where the line should end");
  }
  // A word that could be the next item of the list just read, with no comma
  // before it: said so, with both words.
  template <typename IsItem>
  void CommaMissing(IsItem &&isItem) {
    if (AtEnd() || next_ == 0 || tokens_[next_].Kind != TToken::Word || !isItem(tokens_[next_].Text)) return;
    const std::string before = Shown(tokens_[next_ - 1].Text), after = Shown(tokens_[next_].Text);
    Fail("'" + before + " " + after + "': a comma is missing between '" + before + "' and '" + after + "'");
  }

  // A number with the letter in front of it ("x3", "z12", "e1024"); the
  // limit of N. 0 when the word is not such a number.
  static std::optional<uint64_t> Numbered(std::string_view word, char letter) {
    if (word.size() < 2 || word[0] != letter) return std::nullopt;
    uint64_t n = 0;
    if (ParseDecimal(word.substr(1), 1u << 20, n) != TDecimal::Ok) return std::nullopt;
    return n;
  }

  uint64_t Number(std::string_view word, const std::string &what) {
    uint64_t n = 0;
    switch (ParseDecimal(word, 1u << 20, n)) {
      case TDecimal::Ok: return n;
      case TDecimal::TooLarge: Fail(what + " '" + Shown(word) + "' is far too large");
      default: Fail("expected " + what + " (decimal digits), found '" + Shown(word) + "'");
    }
  }

  int Input(std::string_view word) {
    const auto n = Numbered(word, 'x');
    if (!n) Fail("expected an input x1 to x" + std::to_string(MaxInputs) + ", found '" + Shown(word) + "'");
    if (*n < 1 || *n > MaxInputs)
      Fail("x" + std::to_string(*n) + " is no input: inputs are x1 to x" + std::to_string(MaxInputs));
    return static_cast<int>(*n);
  }

  int Action(std::string_view word) {
    const auto n = Numbered(word, 'z');
    if (!n) Fail("expected an action z1 to z" + std::to_string(MaxActions) + ", found '" + Shown(word) + "'");
    if (*n < 1 || *n > MaxActions)
      Fail("z" + std::to_string(*n) + " is no action: actions are z1 to z" + std::to_string(MaxActions));
    return static_cast<int>(*n);
  }

  // ---- statements ----------------------------------------------------------------

  void Statement() {
    const TToken &first = tokens_[0];
    if (first.Kind != TToken::Word)
      Fail("a line starts with automaton, input, action, state or on, not " + Found());
    const std::string_view word = first.Text;
    if (word == "automaton") return AutomatonLine();
    if (word == "input") return InputLine();
    if (word == "action") return ActionLine();
    if (word == "state") return StateLine();
    if (word == "on") {
      next_ = 1;
      return RuleLine(0);
    }
    if (tokens_.size() > 1 && tokens_[1].Kind == TToken::Punct && tokens_[1].Text == ":") {
      if (word.size() != 1 || !IsLetter(word[0]))
        Fail("'" + Shown(word) + ":' is no rule letter: a rule letter is one letter, as in 'a: on e1 -> 2'");
      next_ = 2;
      if (!PeekIs("on")) Fail("expected 'on' after the rule letter '" + std::string(word) + ":', found " + Found());
      next_ = 3;
      return RuleLine(word[0]);
    }
    Fail("'" + Shown(word) +
         "' is no statement: a line starts with automaton, input, action, state or on (or a rule letter, as in "
         "'a: on ...')");
  }

  TReadAutomaton &Current(const char *what) {
    if (automata_.empty()) Fail(std::string("a") + what + " line before any 'automaton' line");
    return automata_.back();
  }

  void AutomatonLine() {
    next_ = 1;
    if (!automata_.empty()) FinishAutomaton();
    // The lines that follow are this automaton's even when this line is wrong.
    automata_.emplace_back().Line = line_;
    if (automata_.size() > static_cast<size_t>(MaxAutomata))
      Fail("too many automata (at most " + std::to_string(MaxAutomata) + " in a bot)");
    TReadAutomaton &a = automata_.back();
    a.Title = std::string(TakeWord("the automaton's title (a letter, then letters, digits or _)"));
    if (!ValidTitle(a.Title))
      Fail("'" + Shown(a.Title) + "' is no title: a title is a letter, then letters, digits or _");
    for (size_t i = 0; i + 1 < automata_.size(); ++i)
      if (automata_[i].Title == a.Title)
        Fail("automaton " + a.Title + " is defined twice (first at line " + std::to_string(automata_[i].Line) + ")");
    if (AtEnd() || tokens_[next_].Kind != TToken::Quoted)
      Fail("expected the name of automaton " + a.Title + " in quotes (as its log lines show it), found " + Found());
    const std::string name(tokens_[next_++].Text);
    if (name.empty()) Fail("the name of automaton " + a.Title + " is empty");
    if (HasControl(name)) Fail("the name of automaton " + a.Title + " holds a control character");
    if (!WritableInCp1251(name))
      Fail("the name \"" + name + "\" has a character that Windows-1251 cannot write (log.txt is Windows-1251)");
    End("the name");
    a.Name = name;
  }

  void InputLine() {
    TReadAutomaton &a = Current("n 'input'");
    next_ = 1;
    const int n = Input(TakeWord([] { return "an input x1 to x" + std::to_string(MaxInputs); }));
    if (a.InputLines[static_cast<size_t>(n)] != 0)
      Fail("x" + std::to_string(n) + " is bound twice in automaton " + a.Title + " (first at line " +
           std::to_string(a.InputLines[static_cast<size_t>(n)]) + ")");
    // Bound from here on, even when the rest of the line is wrong.
    a.InputLines[static_cast<size_t>(n)] = line_;
    Take("=", [n] { return "'=' after x" + std::to_string(n); });
    const std::string_view word = TakeWord([] { return "a source (" + SourceList() + ")"; });
    const auto source = SourceNamed(word);
    if (!source) Fail("'" + Shown(word) + "' is no source: use " + SourceList());
    int32_t after = 0;
    if (*source == TSource::After) {
      const std::string range = "1 to " + std::to_string(MaxAfter);
      if (AtEnd()) Fail("After needs its number of ticks: 'After N', N from " + range);
      if (tokens_[next_].Kind != TToken::Word)
        Fail("expected the number of ticks after 'After' (" + range + "), found " + Found());
      const std::string_view digits = tokens_[next_++].Text;
      uint64_t ticks = 0;
      switch (ParseDecimal(digits, MaxAfter, ticks)) {
        case TDecimal::Ok: break;
        case TDecimal::TooLarge: Fail("After " + Shown(digits) + ": the number of ticks is " + range);
        default: Fail("expected the number of ticks after 'After' (decimal digits, " + range + "), found '" + Shown(digits) + "'");
      }
      if (ticks == 0) Fail("After " + Shown(digits) + ": the number of ticks is " + range);
      after = static_cast<int32_t>(ticks);
      End("After N");
    } else if (!AtEnd()) {
      Fail(Found() + " after the source " + std::string(word) + ", where the line should end (only After takes a number)");
    }
    a.Inputs[static_cast<size_t>(n)] = *source;
    a.After[static_cast<size_t>(n)] = after;
  }

  void ActionLine() {
    TReadAutomaton &a = Current("n 'action'");
    next_ = 1;
    const int n = Action(TakeWord([] { return "an action z1 to z" + std::to_string(MaxActions); }));
    if (a.ActionLines[static_cast<size_t>(n)] != 0)
      Fail("z" + std::to_string(n) + " is bound twice in automaton " + a.Title + " (first at line " +
           std::to_string(a.ActionLines[static_cast<size_t>(n)]) + ")");
    a.ActionLines[static_cast<size_t>(n)] = line_;
    Take("=", [n] { return "'=' after z" + std::to_string(n); });
    TActionDef action;
    do {
      const std::string_view word = TakeWord([] { return "a primitive (" + PrimitiveList() + ")"; });
      const auto primitive = PrimitiveNamed(word);
      if (!primitive) Fail("'" + Shown(word) + "' is no primitive: use " + PrimitiveList());
      if (action.Count >= MaxPrimitives)
        Fail("too many primitives in z" + std::to_string(n) + " (at most " + std::to_string(MaxPrimitives) + ")");
      action.Items[action.Count++] = *primitive;
    } while (!AtEnd() && PeekIs(",") && (++next_, true));
    CommaMissing([](std::string_view w) { return PrimitiveNamed(w).has_value(); });
    End("the primitives");
    a.Actions[static_cast<size_t>(n)] = action;
  }

  // REF {, REF}: zN, pass or start.
  TRefs Refs(const char *where) {
    TRefs refs;
    do {
      const std::string_view word = TakeWord([where] { return std::string("an action zN, pass or start ") + where; });
      TRef ref;
      if (word == "pass")
        ref = Pass;
      else if (word == "start")
        ref = Start;
      else
        ref = z(Action(word));
      if (refs.Count >= MaxRefs)
        Fail("too many actions " + std::string(where) + " (at most " + std::to_string(MaxRefs) + ")");
      refs.Items[refs.Count++] = ref;
    } while (!AtEnd() && PeekIs(",") && (++next_, true));
    CommaMissing([](std::string_view w) { return w == "pass" || w == "start" || Numbered(w, 'z').has_value(); });
    return refs;
  }

  void StateLine() {
    TReadAutomaton &a = Current(" 'state'");
    next_ = 1;
    // The rules that follow are this state's even when this line is wrong.
    const size_t index = a.States.size();
    TReadState &state = a.States.emplace_back();
    state.Line = line_;
    const std::string_view word = TakeWord("the state's number");
    const uint64_t n = Number(word, "the state's number");
    if (n != index)
      Fail("state " + std::to_string(n) + " is out of order: the states of automaton " + a.Title +
           " are numbered 0, 1, 2 ... in the order of their lines, and the next is state " + std::to_string(index));
    if (index >= static_cast<size_t>(MaxStates))
      Fail("too many states in automaton " + a.Title + " (at most " + std::to_string(MaxStates) + ")");
    if (AtEnd() || tokens_[next_].Kind != TToken::Quoted)
      Fail("expected the caption of state " + std::to_string(n) + " in quotes, found " + Found());
    state.Caption = std::string(tokens_[next_++].Text);
    if (HasControl(state.Caption)) Fail("the caption of state " + std::to_string(n) + " holds a control character");
    if (PeekIs("nests")) {
      ++next_;
      const std::string nests(TakeWord([n] { return "the title of the automaton nested in state " + std::to_string(n); }));
      if (nests == a.Title) Fail("automaton " + a.Title + " cannot nest itself");
      state.Nests = nests;
    }
    if (PeekIs("entry")) {
      ++next_;
      state.Entry = Refs("after 'entry'");
    }
    if (!AtEnd()) {
      if (PeekIs("nests")) Fail("'nests' comes before 'entry' in a state line");
      End([&] {
        return "state " + std::to_string(n) + " \"" + Shown(state.Caption) + "\"" +
               (state.Nests.empty() ? "" : " nests " + state.Nests) + (state.Entry.empty() ? "" : " entry ...");
      });
    }
    for (const TRef &ref : state.Entry)
      if (ref.Kind != TRef::Action && state.Nests.empty())
        Fail(std::string(ref.Kind == TRef::Pass ? "pass" : "start") + " in the entry of state " +
             std::to_string(n) + ", which nests no automaton");
  }

  TEventSet EventList() {
    if (PeekIs("any")) {
      ++next_;
      return EveryEvent;
    }
    TEventSet set;
    do {
      const std::string_view word = TakeWord("the events: any, or a list such as e1, e5");
      const auto e = Numbered(word, 'e');
      if (!e)
        Fail("expected an event (" + EventRangeText() + ", " + EventName(TickEvent) + ") or any, found '" +
             Shown(word) + "'");
      if (*e > static_cast<uint64_t>(TickEvent) || !EventWordOf(static_cast<int32_t>(*e)))
        Fail("e" + std::to_string(*e) + " is no event: the events are " + EventRangeText() + " and " +
             EventName(TickEvent) + " (the tick)");
      const auto event = static_cast<int32_t>(*e);
      if (set.Has(event)) Fail("e" + std::to_string(*e) + " is listed twice");
      set = TEventSet{set.Bits | (event == TickEvent ? 0u : 1u << event), set.Tick || event == TickEvent, false};
    } while (!AtEnd() && PeekIs(",") && (++next_, true));
    CommaMissing([](std::string_view w) { return Numbered(w, 'e').has_value(); });
    return set;
  }

  // Terms of inputs joined by `and`, the terms joined by `or`.
  TGuard GuardList() {
    TGuard guard;
    TTerm term;
    for (;;) {
      bool value = true;
      if (PeekIs("not")) {
        ++next_;
        value = false;
      }
      const int n = Input(TakeWord(value ? "an input xN or not xN" : "an input xN"));
      if (term.Tests(n)) Fail("x" + std::to_string(n) + " is tested twice in the guard");
      const auto bit = static_cast<uint8_t>(1u << (n - 1));
      term.Mask = static_cast<uint8_t>(term.Mask | bit);
      if (value) term.Want = static_cast<uint8_t>(term.Want | bit);
      if (PeekIs("and")) {
        ++next_;
        continue;
      }
      if (guard.Count >= MaxTerms)
        Fail("too many terms joined by 'or' in the guard (at most " + std::to_string(MaxTerms) + ")");
      guard.Terms[guard.Count++] = term;
      term = {};
      if (!PeekIs("or")) break;
      ++next_;
    }
    if (!AtEnd() && tokens_[next_].Kind == TToken::Word && tokens_[next_].Text != "and" && tokens_[next_].Text != "or") {
      const std::string before = Shown(tokens_[next_ - 1].Text), after = Shown(tokens_[next_].Text);
      Fail("'" + before + " " + after + "': 'and' or 'or' is missing between '" + before + "' and '" + after + "'");
    }
    Take("]", "']', 'and' or 'or' in the guard");
    return guard;
  }

  void RuleLine(char letter) {
    TReadAutomaton &a = Current(" rule");
    if (a.States.empty())
      Fail("a rule before any state line of automaton " + a.Title + " (a rule belongs to the state above it)");
    TReadState &state = a.States.back();
    if (state.Rules.size() >= static_cast<size_t>(MaxRules))
      Fail("too many rules in state " + std::to_string(a.States.size() - 1) + " of automaton " + a.Title +
           " (at most " + std::to_string(MaxRules) + ")");
    TRule rule;
    rule.Letter = letter;
    rule.Line = static_cast<int>(line_);
    rule.On = EventList();
    if (PeekIs("[")) {
      ++next_;
      rule.Guard = GuardList();
    }
    if (PeekIs("/")) {
      ++next_;
      rule.Actions = Refs("after '/'");
      for (const TRef &ref : rule.Actions)
        if (ref.Kind != TRef::Action && state.Nests.empty())
          Fail(std::string(ref.Kind == TRef::Pass ? "pass" : "start") + " in a rule of state " +
               std::to_string(a.States.size() - 1) + ", which nests no automaton");
    }
    if (PeekIs("->")) {
      ++next_;
      rule.Next = static_cast<int32_t>(Number(TakeWord("the number of the next state after '->'"), "the next state"));
    }
    if (!AtEnd()) {
      if (PeekIs("[")) Fail("the guard '[...]' comes right after the events");
      if (PeekIs("/")) Fail("the actions '/ ...' come before '->'");
      Fail(Found() + " where the rule should end (a rule is: on EVENTS [GUARD] / ACTIONS -> STATE)");
    }
    state.Rules.push_back(rule);
  }

  // ---- checks of an automaton, and of the whole bot -------------------------------

  // Each check of an automaton and of the whole bot stands on its own: when
  // errors are collected, one that fails leaves the others to be made.
  void FinishAutomaton() {
    const TReadAutomaton &a = automata_.back();
    if (a.States.empty())
      return Error(a.Line, "automaton " + a.Title + " has no state (it needs at least 'state 0 \"...\"')");
    const auto bound = [&](const TRefs &refs, size_t line) {
      for (const TRef &ref : refs)
        if (ref.Kind == TRef::Action && a.ActionLines[ref.Number] == 0)
          Error(line, "z" + std::to_string(ref.Number) + " is not bound in automaton " + a.Title + " (no 'action z" +
                          std::to_string(ref.Number) + " = ...' line)");
    };
    for (size_t s = 0; s < a.States.size(); ++s) {
      const TReadState &state = a.States[s];
      bound(state.Entry, state.Line);
      for (const TRule &r : state.Rules) {
        const auto line = static_cast<size_t>(r.Line);
        bound(r.Actions, line);
        for (int n = 1; n <= MaxInputs; ++n)
          if (r.Guard.Tests(n) && a.InputLines[static_cast<size_t>(n)] == 0)
            Error(line, "x" + std::to_string(n) + " is not bound in automaton " + a.Title + " (no 'input x" +
                            std::to_string(n) + " = ...' line)");
        if (r.Next != NoState && static_cast<size_t>(r.Next) >= a.States.size())
          Error(line, "-> " + std::to_string(r.Next) + ": automaton " + a.Title + " has no state " +
                          std::to_string(r.Next) +
                          (a.States.size() == 1 ? " (its only state is 0)"
                                                : " (its states are 0 to " + std::to_string(a.States.size() - 1) + ")"));
      }
    }
  }

  int IndexOf(const std::string &title) const {
    for (size_t i = 0; i < automata_.size(); ++i)
      if (automata_[i].Title == title) return static_cast<int>(i);
    return -1;
  }

  void CheckNesting() {
    // parent[b]: the automaton and state that nest b, with the line.
    std::map<int, std::pair<std::pair<int, size_t>, size_t>> parent;
    for (size_t a = 0; a < automata_.size(); ++a)
      for (size_t s = 0; s < automata_[a].States.size(); ++s) {
        const TReadState &state = automata_[a].States[s];
        if (state.Nests.empty()) continue;
        const int b = IndexOf(state.Nests);
        if (b < 0) {
          Error(state.Line, "nests " + Shown(state.Nests) + ": there is no automaton " + Shown(state.Nests));
          continue;
        }
        if (b == 0) {
          Error(state.Line, "automaton " + state.Nests +
                                " is the top one (the first of the file), which gets the bot's events: it cannot be nested");
          continue;
        }
        if (const auto it = parent.find(b); it != parent.end()) {
          Error(state.Line, "automaton " + state.Nests + " is nested twice: also in " +
                                automata_[static_cast<size_t>(it->second.first.first)].Title + " state " +
                                std::to_string(it->second.first.second) + " (line " + std::to_string(it->second.second) +
                                ")");
          continue;
        }
        parent[b] = {{static_cast<int>(a), s}, state.Line};
      }
    // A cycle: following the parents from an automaton comes back to it. It
    // is said once, at the first automaton of it that nests another.
    for (const auto &[b, where] : parent) {
      std::string path = automata_[static_cast<size_t>(b)].Title;
      int at = where.first.first;
      for (size_t steps = 0; steps <= automata_.size(); ++steps) {
        path = automata_[static_cast<size_t>(at)].Title + " nests " + path;
        if (at == b) return Error(where.second, "the automata nest each other in a cycle: " + path);
        const auto up = parent.find(at);
        if (up == parent.end()) break;
        at = up->second.first.first;
      }
    }
  }

  std::shared_ptr<const TBotRules> Build() const {
    auto bot = std::make_shared<TLoadedBot>();
    bot->Text = std::string(text_);
    bot->File = file_;
    for (const TReadAutomaton &d : automata_) {
      auto &states = bot->States.emplace_back();
      for (const TReadState &ds : d.States) {
        const auto &rules = bot->Rules.emplace_back(ds.Rules);
        TState state;
        state.Caption = bot->Strings.emplace_back(ds.Caption);
        state.Rules = rules;
        state.Entry = ds.Entry;
        state.Nests = ds.Nests.empty() ? -1 : IndexOf(ds.Nests);
        state.Line = static_cast<int>(ds.Line);
        states.push_back(state);
      }
      TAutomatonRules a;
      a.Title = bot->Strings.emplace_back(d.Title);
      a.Name = bot->Strings.emplace_back(d.Name);
      a.States = states;
      a.Inputs = d.Inputs;
      a.After = d.After;
      a.Actions = d.Actions;
      a.Line = static_cast<int>(d.Line);
      bot->Automata.push_back(a);
    }
    bot->Bot.Automata = bot->Automata;
    bot->Bot.Text = bot->Text;
    bot->Bot.File = bot->File;
    bot->Dispatch = CompileDispatch(bot->Bot);
    bot->Bot.Dispatch = bot->Dispatch.get();
    return std::shared_ptr<const TBotRules>(bot, &bot->Bot);
  }

  std::string_view text_;
  const std::string &file_;
  const std::vector<size_t> &lines_;
  const bool collect_;
  std::vector<std::pair<size_t, std::string>> errors_;
  size_t line_ = 0;
  std::vector<TToken> tokens_;
  size_t next_ = 0;
  std::vector<TReadAutomaton> automata_;
};

}  // namespace

std::shared_ptr<const TBotRules> ParseBot(std::string_view text, const std::string &fileName,
                                          const std::vector<size_t> &lines) {
  return TBotReader(text, fileName, lines).Read();
}

std::shared_ptr<const TBotRules> LoadBot(const std::string &path, TFileId *id) {
  std::string text;
  try {
    text = ReadTextFile(path, BotFileText, id);
  } catch (const ETextError &e) {
    throw EBotError(e.what());
  }
  return ParseBot(text, path);
}

TBotCheck CheckBot(std::string_view text, const std::string &fileName) {
  TBotCheck check;
  const std::vector<size_t> lines;
  // Too large a text says so on every line past the limit: the first says it all.
  if (text.size() > MaxBotFileBytes + 3) {
    try {
      ParseBot(text, fileName);
    } catch (const EBotError &e) {
      check.Errors.emplace_back(e.what());
      return check;
    }
  }
  TBotReader reader(text, fileName, lines, true);
  try {
    check.Bot = reader.Read();
  } catch (const TEnoughErrors &) {
    check.More = true;
  } catch (const TLineError &e) {
    // Past the lines: no automaton at all, or a bot that reads but would do too much.
    if (reader.Errors().size() < MaxReportedErrors)
      reader.Errors().emplace_back(e.Line, e.what());
    else
      check.More = true;
  } catch (const EBotError &e) {
    reader.Errors().emplace_back(0, e.what());
  }
  auto &errors = reader.Errors();
  std::stable_sort(errors.begin(), errors.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (auto &error : errors) check.Errors.push_back(std::move(error.second));
  if (!check.Errors.empty()) check.Bot = nullptr;
  return check;
}

TBotCheck CheckBotFile(const std::string &path) {
  std::string text;
  try {
    text = ReadTextFile(path, BotFileText);
  } catch (const ETextError &e) {
    TBotCheck check;
    check.Errors.emplace_back(e.what());
    return check;
  }
  return CheckBot(text, path);
}
