#include "bot/botfile.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/decimal.h"
#include "bot/analysis.h"
#include "bot/draft.h"
#include "bot/words.h"
#include "log/cp1251.h"

namespace {

// ---- what the reader keeps besides the draft ------------------------------------
// Until the whole file is read: the line each input and action of an
// automaton was bound on (0: none yet; bound even when the rest of its line
// was wrong, so that it is not said unbound too), and the title each state
// nests, found once every automaton is read.
struct TBindings {
  std::array<size_t, MaxInputs + 1> InputLines{};
  std::array<size_t, MaxActions + 1> ActionLines{};
  std::vector<std::string> Nests;  // by state; "" for none
};

bool IsDigitChar(char ch) { return ch >= '0' && ch <= '9'; }

// A place in a line: its bytes from Begin up to End, counted from 0; Known
// false when no place can be told.
struct TSpan {
  size_t Begin = 0, End = 0;
  bool Known = false;
};
TSpan Bytes(size_t begin, size_t end) { return {begin, end, true}; }
TSpan Join(const TSpan &a, const TSpan &b) { return Bytes(a.Begin, b.End); }

// A token of the line being read: a view into it, which lives as long as
// the line's statement is read, and where it stands in the line (a text in
// quotes with its quotes).
struct TToken {
  enum TKind { Word, Quoted, Punct } Kind;
  std::string_view Text;
  TSpan Where;
};

// A diagnostic for a message that names its own place ("FILE:LINE: reason",
// "FILE: reason", as the reader of text files words its refusals): the file
// and the line taken from the message when it starts with the file's name.
TBotDiagnostic NamedDiagnostic(const std::string &what, const std::string &file) {
  TBotDiagnostic d;
  d.Message = what;
  if (what.compare(0, file.size(), file) != 0 || what.size() <= file.size() || what[file.size()] != ':') return d;
  size_t at = file.size() + 1;
  if (at < what.size() && what[at] == ' ') {
    d.File = file;
    d.Message = what.substr(at + 1);
    return d;
  }
  size_t line = 0, digits = 0;
  while (at < what.size() && IsDigitChar(what[at]) && digits < 18) {
    line = line * 10 + static_cast<size_t>(what[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0 || what.compare(at, 2, ": ") != 0) return d;
  d.File = file;
  d.Line = line;
  d.Message = what.substr(at + 2);
  return d;
}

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

// Plain ASCII ranges do not depend on the locale, and no byte of a multi-byte UTF-8 character
// passes as a letter.
bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsWordChar(char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; }

bool ValidTitle(std::string_view title) {
  if (title.empty() || !IsLetter(title[0])) return false;
  return std::all_of(title.begin(), title.end(), IsWordChar);
}

// The cast matters where char is signed: the bytes of Cyrillic text would be negative there, and
// so count as less than 32.
bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; });
}

// Where the bytes stop being UTF-8 (an overlong form, a surrogate, past
// U+10FFFF, a sequence cut short): the first byte of the first sequence that
// is no character; npos when they are UTF-8 throughout.
size_t NotUtf8At(std::string_view text) {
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
      return i;
    }
    if (i + length > n) return i;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (s[i + k] & 0x3Fu);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += length;
  }
  return std::string_view::npos;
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
  explicit TLineError(TBotDiagnostic diagnostic) : EBotError(std::move(diagnostic)) {}
};
// Where a check that collects errors stops: it has found more than it reports.
struct TEnoughErrors {};

class TBotReader {
 public:
  // collect: record each error and read on at the next line (skirmo --check),
  // instead of refusing at the first.
  TBotReader(std::string_view text, const std::string &file, const std::vector<size_t> &lines, bool collect = false,
             TBotOrigin::TKind origin = TBotOrigin::File)
      : text_(text), file_(file), lines_(lines), collect_(collect), origin_(origin) {}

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
        Guarded([&] { throw TLineError(NamedDiagnostic(e.what(), file_)); });
        continue;
      }
      line_ = line.Number;
      Guarded([&] { Line(line.Text); });
    }
    line_ = lines.LastNumber();
    if (draft_.Automata.empty()) {
      // Every line of it refused already (a file of CR line ends is one
      // refused line): that is what is wrong with it.
      if (!errors_.empty()) return nullptr;
      FailAt(line_, {}, "no automaton in the file (it needs at least an 'automaton TITLE \"NAME\"' line)");
    }
    FinishAutomaton();
    CheckNesting();
    if (!errors_.empty()) return nullptr;
    auto bot = Build();
    const TBotWork work = BotWork(*bot);
    if (!work.TooMuch.empty()) {
      const auto line = static_cast<size_t>(work.Line);
      FailAt(line, WholeLine(line), "too much work: " + work.TooMuch);
    }
    return bot;
  }

  // The errors found, by line (collect mode).
  std::vector<TBotDiagnostic> &Errors() { return errors_; }

 private:
  // An error at a place of the line being read.
  [[noreturn]] void Fail(const TSpan &where, const std::string &reason) const { FailAt(line_, where, reason); }
  [[noreturn]] void FailAt(size_t line, const TSpan &where, const std::string &reason) const {
    TBotDiagnostic d{file_, line, 0, 0, reason};
    if (where.Known) {
      d.Column = where.Begin + 1;
      d.EndColumn = where.End + 1;
    }
    throw TLineError(std::move(d));
  }
  // An error after which the checks of the whole bot go on: refused at once,
  // or, when errors are collected, recorded.
  void Error(size_t line, const TSpan &where, const std::string &reason) {
    Guarded([&] { FailAt(line, where, reason); });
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
      errors_.push_back(e.Diagnostic);
    }
  }

  void Line(std::string_view line) {
    if (const size_t bad = NotUtf8At(line); bad != std::string_view::npos)
      Fail(Bytes(bad, bad + 1), "not UTF-8 text (a byte sequence that is no UTF-8 character)");
    Tokenize(line);
    if (tokens_.empty()) return;
    Statement();
  }

  // ---- tokens ------------------------------------------------------------------

  // A line's tokens. A thing that is no token (a quote that does not end,
  // a stray character) stops them: its place and what is wrong, "" when
  // there is none.
  static std::pair<TSpan, std::string> Lex(std::string_view line, std::vector<TToken> &tokens) {
    tokens.clear();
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
        if (close == std::string_view::npos)
          return {Bytes(i, line.size()), "a text in quotes that does not end on its line"};
        tokens.push_back({TToken::Quoted, line.substr(i + 1, close - i - 1), Bytes(i, close + 1)});
        i = close + 1;
        continue;
      }
      if (ch == '-' && i + 1 < line.size() && line[i + 1] == '>') {
        tokens.push_back({TToken::Punct, "->", Bytes(i, i + 2)});
        i += 2;
        continue;
      }
      if (ch == '=' || ch == ',' || ch == '[' || ch == ']' || ch == '/' || ch == ':') {
        tokens.push_back({TToken::Punct, line.substr(i, 1), Bytes(i, i + 1)});
        ++i;
        continue;
      }
      if (IsWordChar(ch)) {
        size_t j = i;
        // A hyphen between letters belongs to the word (look-around).
        while (j < line.size() && (IsWordChar(line[j]) || (line[j] == '-' && j + 1 < line.size() &&
                                                           IsWordChar(line[j + 1]) && j > i)))
          ++j;
        tokens.push_back({TToken::Word, line.substr(i, j - i), Bytes(i, j)});
        i = j;
        continue;
      }
      if (line.substr(i, 3) == "\xEF\xBB\xBF")
        return {Bytes(i, i + 3), "a byte-order mark (U+FEFF), which only the start of a file may hold"};
      // The whole UTF-8 character.
      size_t j = i + 1;
      if (static_cast<unsigned char>(ch) >= 0x80)
        while (j < line.size() && (static_cast<unsigned char>(line[j]) & 0xC0) == 0x80) ++j;
      return {Bytes(i, j), "unexpected '" + Shown(line.substr(i, j - i)) +
                               "' (outside quotes a line holds words, numbers and = , [ ] / : ->)"};
    }
    return {};
  }

  void Tokenize(std::string_view line) {
    next_ = 0;
    const auto [where, wrong] = Lex(line, tokens_);
    if (!wrong.empty()) Fail(where, wrong);
  }

  // The place of a word in a line read before (for the checks made when the
  // whole file is read): the first word token equal to word after the first
  // token equal to after (any word when word is ""), else the whole line.
  TSpan PlaceIn(size_t line, std::string_view after, std::string_view word = "") const {
    std::vector<TToken> tokens;
    Lex(LineText(line), tokens);
    bool seen = after.empty();
    for (const TToken &t : tokens) {
      if (seen && t.Kind == TToken::Word && (word.empty() || t.Text == word)) return t.Where;
      if (t.Kind != TToken::Quoted && t.Text == after) seen = true;
    }
    return WholeLine(line);
  }
  // From the first token of a line read before to its last.
  TSpan WholeLine(size_t line) const {
    std::vector<TToken> tokens;
    Lex(LineText(line), tokens);
    if (tokens.empty()) return {};
    return Join(tokens.front().Where, tokens.back().Where);
  }

  // The text of the line numbered so, found again (only when an error needs
  // it): the lines end at LF, a CR before it no part of them.
  std::string_view LineText(size_t number) const {
    size_t index = number;
    if (!lines_.empty()) {
      const auto it = std::find(lines_.begin(), lines_.end(), number);
      if (it == lines_.end()) return {};
      index = static_cast<size_t>(it - lines_.begin()) + 1;
    }
    if (index == 0) return {};
    size_t at = 0;
    for (size_t n = 1; n < index; ++n) {
      at = text_.find('\n', at);
      if (at == std::string_view::npos) return {};
      ++at;
    }
    std::string_view line = text_.substr(at, text_.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  // Places in the line being read: the token just taken, the next one (or
  // the end of the line, where one is missing), from the first to the last.
  TSpan Last() const { return next_ > 0 && next_ <= tokens_.size() ? tokens_[next_ - 1].Where : TSpan{}; }
  TSpan Next() const {
    if (!AtEnd()) return tokens_[next_].Where;
    const size_t end = tokens_.empty() ? 0 : tokens_.back().Where.End;
    return Bytes(end, end);
  }
  TSpan Whole() const { return tokens_.empty() ? TSpan{} : Join(tokens_.front().Where, tokens_.back().Where); }
  // The first token after token `from` that is word.
  TSpan Find(size_t from, std::string_view word) const {
    for (size_t i = from + 1; i < tokens_.size(); ++i)
      if (tokens_[i].Kind == TToken::Word && tokens_[i].Text == word) return tokens_[i].Where;
    return Whole();
  }
  // The index of the first token that is text (not in quotes).
  size_t TokenIndex(std::string_view text) const {
    for (size_t i = 0; i < tokens_.size(); ++i)
      if (tokens_[i].Kind != TToken::Quoted && tokens_[i].Text == text) return i;
    return 0;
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
    if (AtEnd() || tokens_[next_].Kind != TToken::Word)
      Fail(Next(), "expected " + Said(expected) + ", found " + Found());
    return tokens_[next_++].Text;
  }
  template <typename E>
  void Take(const char *punct, E &&expected) {
    if (!PeekIs(punct)) Fail(Next(), "expected " + Said(expected) + ", found " + Found());
    ++next_;
  }
  template <typename E>
  void End(E &&statement) {
    if (!AtEnd()) Fail(Next(), Found() + " after " + Said(statement) + ", where the line should end");
  }
  // A word that could be the next item of the list just read, with no comma
  // before it: said so, with both words.
  template <typename IsItem>
  void CommaMissing(IsItem &&isItem) {
    if (AtEnd() || next_ == 0 || tokens_[next_].Kind != TToken::Word || !isItem(tokens_[next_].Text)) return;
    const std::string before = Shown(tokens_[next_ - 1].Text), after = Shown(tokens_[next_].Text);
    Fail(Join(tokens_[next_ - 1].Where, tokens_[next_].Where),
         "'" + before + " " + after + "': a comma is missing between '" + before + "' and '" + after + "'");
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
      case TDecimal::TooLarge:
        Fail(Last(), what + " '" + Shown(word) + "' is far too large");
      default:
        Fail(Last(), "expected " + what + " (decimal digits), found '" + Shown(word) + "'");
    }
  }

  int Input(std::string_view word) {
    const auto n = Numbered(word, 'x');
    if (!n) Fail(Last(), "expected an input x1 to x" + std::to_string(MaxInputs) + ", found '" + Shown(word) + "'");
    if (*n < 1 || *n > MaxInputs)
      Fail(Last(), "x" + std::to_string(*n) + " is no input: inputs are x1 to x" + std::to_string(MaxInputs));
    return static_cast<int>(*n);
  }

  int Action(std::string_view word) {
    const auto n = Numbered(word, 'z');
    if (!n) Fail(Last(), "expected an action z1 to z" + std::to_string(MaxActions) + ", found '" + Shown(word) + "'");
    if (*n < 1 || *n > MaxActions)
      Fail(Last(), "z" + std::to_string(*n) + " is no action: actions are z1 to z" + std::to_string(MaxActions));
    return static_cast<int>(*n);
  }

  // ---- statements ----------------------------------------------------------------

  void Statement() {
    const TToken &first = tokens_[0];
    if (first.Kind != TToken::Word)
      Fail(Next(), "a line starts with automaton, input, action, state or on, not " + Found());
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
        Fail(Join(tokens_[0].Where, tokens_[1].Where),
             "'" + Shown(word) + ":' is no rule letter: a rule letter is one letter, as in 'a: on e1 -> 2'");
      next_ = 2;
      if (!PeekIs("on"))
        Fail(Next(), "expected 'on' after the rule letter '" + std::string(word) + ":', found " + Found());
      next_ = 3;
      return RuleLine(word[0]);
    }
    Fail(tokens_[0].Where,
         "'" + Shown(word) +
             "' is no statement: a line starts with automaton, input, action, state or on (or a rule letter, as in "
             "'a: on ...')");
  }

  TDraftAutomaton &Current(const char *what) {
    if (draft_.Automata.empty()) Fail(tokens_[0].Where, std::string("a") + what + " line before any 'automaton' line");
    return draft_.Automata.back();
  }

  void AutomatonLine() {
    next_ = 1;
    if (!draft_.Automata.empty()) FinishAutomaton();
    // The lines that follow are this automaton's even when this line is wrong.
    draft_.Automata.emplace_back().Line = static_cast<int>(line_);
    bindings_.emplace_back();
    if (draft_.Automata.size() > static_cast<size_t>(MaxAutomata))
      Fail(Whole(), "too many automata (at most " + std::to_string(MaxAutomata) + " in a bot)");
    TDraftAutomaton &a = draft_.Automata.back();
    a.Title = std::string(TakeWord("the automaton's title (a letter, then letters, digits or _)"));
    if (!ValidTitle(a.Title))
      Fail(Last(), "'" + Shown(a.Title) + "' is no title: a title is a letter, then letters, digits or _");
    for (size_t i = 0; i + 1 < draft_.Automata.size(); ++i)
      if (draft_.Automata[i].Title == a.Title)
        Fail(Last(),
             "automaton " + a.Title + " is defined twice (first at line " + std::to_string(draft_.Automata[i].Line) + ")");
    if (AtEnd() || tokens_[next_].Kind != TToken::Quoted)
      Fail(Next(),
           "expected the name of automaton " + a.Title + " in quotes (as its log lines show it), found " + Found());
    const std::string name(tokens_[next_++].Text);
    if (name.empty()) Fail(Last(), "the name of automaton " + a.Title + " is empty");
    if (HasControl(name)) Fail(Last(), "the name of automaton " + a.Title + " holds a control character");
    if (!WritableInCp1251(name))
      Fail(Last(),
           "the name \"" + name + "\" has a character that Windows-1251 cannot write (log.txt is Windows-1251)");
    End("the name");
    a.Name = name;
  }

  void InputLine() {
    TDraftAutomaton &a = Current("n 'input'");
    auto &lines = bindings_.back().InputLines;
    next_ = 1;
    const int n = Input(TakeWord([] { return "an input x1 to x" + std::to_string(MaxInputs); }));
    if (lines[static_cast<size_t>(n)] != 0)
      Fail(Last(), "x" + std::to_string(n) + " is bound twice in automaton " + a.Title + " (first at line " +
                       std::to_string(lines[static_cast<size_t>(n)]) + ")");
    // Bound from here on, even when the rest of the line is wrong.
    lines[static_cast<size_t>(n)] = line_;
    Take("=", [n] { return "'=' after x" + std::to_string(n); });
    const std::string_view word = TakeWord([] { return "a source (" + SourceList() + ")"; });
    const auto source = SourceNamed(word);
    if (!source) Fail(Last(), "'" + Shown(word) + "' is no source: use " + SourceList());
    int32_t after = 0;
    if (*source == TSource::After) {
      const std::string range = "1 to " + std::to_string(MaxAfter);
      if (AtEnd()) Fail(Next(), "After needs its number of ticks: 'After N', N from " + range);
      if (tokens_[next_].Kind != TToken::Word)
        Fail(Next(), "expected the number of ticks after 'After' (" + range + "), found " + Found());
      const std::string_view digits = tokens_[next_++].Text;
      uint64_t ticks = 0;
      switch (ParseDecimal(digits, MaxAfter, ticks)) {
        case TDecimal::Ok: break;
        case TDecimal::TooLarge: Fail(Last(), "After " + Shown(digits) + ": the number of ticks is " + range);
        default: Fail(Last(), "expected the number of ticks after 'After' (decimal digits, " + range + "), found '" + Shown(digits) + "'");
      }
      if (ticks == 0) Fail(Last(), "After " + Shown(digits) + ": the number of ticks is " + range);
      after = static_cast<int32_t>(ticks);
      End("After N");
    } else if (!AtEnd()) {
      Fail(Next(), Found() + " after the source " + std::string(word) + ", where the line should end (only After takes a number)");
    }
    a.Inputs[static_cast<size_t>(n)] = *source;
    a.After[static_cast<size_t>(n)] = after;
  }

  void ActionLine() {
    TDraftAutomaton &a = Current("n 'action'");
    auto &lines = bindings_.back().ActionLines;
    next_ = 1;
    const int n = Action(TakeWord([] { return "an action z1 to z" + std::to_string(MaxActions); }));
    if (lines[static_cast<size_t>(n)] != 0)
      Fail(Last(), "z" + std::to_string(n) + " is bound twice in automaton " + a.Title + " (first at line " +
                       std::to_string(lines[static_cast<size_t>(n)]) + ")");
    lines[static_cast<size_t>(n)] = line_;
    Take("=", [n] { return "'=' after z" + std::to_string(n); });
    TActionDef action;
    do {
      const std::string_view word = TakeWord([] { return "a primitive (" + PrimitiveList() + ")"; });
      const auto primitive = PrimitiveNamed(word);
      if (!primitive) Fail(Last(), "'" + Shown(word) + "' is no primitive: use " + PrimitiveList());
      if (action.Count >= MaxPrimitives)
        Fail(Last(),
             "too many primitives in z" + std::to_string(n) + " (at most " + std::to_string(MaxPrimitives) + ")");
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
        Fail(Last(), "too many actions " + std::string(where) + " (at most " + std::to_string(MaxRefs) + ")");
      refs.Items[refs.Count++] = ref;
    } while (!AtEnd() && PeekIs(",") && (++next_, true));
    CommaMissing([](std::string_view w) { return w == "pass" || w == "start" || Numbered(w, 'z').has_value(); });
    return refs;
  }

  void StateLine() {
    TDraftAutomaton &a = Current(" 'state'");
    next_ = 1;
    // The rules that follow are this state's even when this line is wrong.
    const size_t index = a.States.size();
    TDraftState &state = a.States.emplace_back();
    state.Line = static_cast<int>(line_);
    std::string &nested = bindings_.back().Nests.emplace_back();
    const std::string_view word = TakeWord("the state's number");
    const uint64_t n = Number(word, "the state's number");
    if (n != index)
      Fail(Last(), "state " + std::to_string(n) + " is out of order: the states of automaton " + a.Title +
                       " are numbered 0, 1, 2 ... in the order of their lines, and the next is state " +
                       std::to_string(index));
    if (index >= static_cast<size_t>(MaxStates))
      Fail(Last(), "too many states in automaton " + a.Title + " (at most " + std::to_string(MaxStates) + ")");
    if (AtEnd() || tokens_[next_].Kind != TToken::Quoted)
      Fail(Next(), "expected the caption of state " + std::to_string(n) + " in quotes, found " + Found());
    state.Caption = std::string(tokens_[next_++].Text);
    if (HasControl(state.Caption))
      Fail(Last(), "the caption of state " + std::to_string(n) + " holds a control character");
    if (PeekIs("nests")) {
      ++next_;
      const std::string nests(TakeWord([n] { return "the title of the automaton nested in state " + std::to_string(n); }));
      if (nests == a.Title) Fail(Last(), "automaton " + a.Title + " cannot nest itself");
      nested = nests;
    }
    if (PeekIs("entry")) {
      ++next_;
      state.Entry = Refs("after 'entry'");
    }
    if (!AtEnd()) {
      if (PeekIs("nests")) Fail(Next(), "'nests' comes before 'entry' in a state line");
      End([&] {
        return "state " + std::to_string(n) + " \"" + Shown(state.Caption) + "\"" +
               (nested.empty() ? "" : " nests " + nested) + (state.Entry.empty() ? "" : " entry ...");
      });
    }
    for (const TRef &ref : state.Entry)
      if (ref.Kind != TRef::Action && nested.empty())
        Fail(Find(TokenIndex("entry"), ref.Kind == TRef::Pass ? "pass" : "start"),
             std::string(ref.Kind == TRef::Pass ? "pass" : "start") + " in the entry of state " + std::to_string(n) +
                 ", which nests no automaton");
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
        Fail(Last(), "expected an event (" + EventRangeText() + ", " + EventName(TickEvent) + ") or any, found '" +
                         Shown(word) + "'");
      if (*e > static_cast<uint64_t>(TickEvent) || !EventWordOf(static_cast<int32_t>(*e)))
        Fail(Last(), "e" + std::to_string(*e) + " is no event: the events are " + EventRangeText() + " and " +
                         EventName(TickEvent) + " (the tick)");
      const auto event = static_cast<int32_t>(*e);
      if (set.Has(event)) Fail(Last(), "e" + std::to_string(*e) + " is listed twice");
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
      if (term.Tests(n)) Fail(Last(), "x" + std::to_string(n) + " is tested twice in the guard");
      const auto bit = static_cast<uint8_t>(1u << (n - 1));
      term.Mask = static_cast<uint8_t>(term.Mask | bit);
      if (value) term.Want = static_cast<uint8_t>(term.Want | bit);
      if (PeekIs("and")) {
        ++next_;
        continue;
      }
      if (guard.Count >= MaxTerms)
        Fail(Last(), "too many terms joined by 'or' in the guard (at most " + std::to_string(MaxTerms) + ")");
      guard.Terms[guard.Count++] = term;
      term = {};
      if (!PeekIs("or")) break;
      ++next_;
    }
    if (!AtEnd() && tokens_[next_].Kind == TToken::Word && tokens_[next_].Text != "and" && tokens_[next_].Text != "or") {
      const std::string before = Shown(tokens_[next_ - 1].Text), after = Shown(tokens_[next_].Text);
      Fail(Join(tokens_[next_ - 1].Where, tokens_[next_].Where),
           "'" + before + " " + after + "': 'and' or 'or' is missing between '" + before + "' and '" + after + "'");
    }
    Take("]", "']', 'and' or 'or' in the guard");
    return guard;
  }

  void RuleLine(char letter) {
    TDraftAutomaton &a = Current(" rule");
    if (a.States.empty())
      Fail(Whole(), "a rule before any state line of automaton " + a.Title + " (a rule belongs to the state above it)");
    TDraftState &state = a.States.back();
    const bool nests = !bindings_.back().Nests.back().empty();
    if (state.Rules.size() >= static_cast<size_t>(MaxRules))
      Fail(Whole(), "too many rules in state " + std::to_string(a.States.size() - 1) + " of automaton " + a.Title +
                        " (at most " + std::to_string(MaxRules) + ")");
    TDraftRule rule;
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
        if (ref.Kind != TRef::Action && !nests)
          Fail(Find(TokenIndex("/"), ref.Kind == TRef::Pass ? "pass" : "start"),
               std::string(ref.Kind == TRef::Pass ? "pass" : "start") + " in a rule of state " +
                   std::to_string(a.States.size() - 1) + ", which nests no automaton");
    }
    if (PeekIs("->")) {
      ++next_;
      rule.Next = static_cast<int32_t>(Number(TakeWord("the number of the next state after '->'"), "the next state"));
    }
    if (!AtEnd()) {
      if (PeekIs("[")) Fail(Next(), "the guard '[...]' comes right after the events");
      if (PeekIs("/")) Fail(Next(), "the actions '/ ...' come before '->'");
      Fail(Next(), Found() + " where the rule should end (a rule is: on EVENTS [GUARD] / ACTIONS -> STATE)");
    }
    state.Rules.push_back(rule);
  }

  // ---- checks of an automaton, and of the whole bot -------------------------------

  // Each check of an automaton and of the whole bot stands on its own: when
  // errors are collected, one that fails leaves the others to be made.
  void FinishAutomaton() {
    const TDraftAutomaton &a = draft_.Automata.back();
    const TBindings &bound = bindings_.back();
    const auto at = static_cast<size_t>(a.Line);
    if (a.States.empty())
      return Error(at, PlaceIn(at, "automaton"),
                   "automaton " + a.Title + " has no state (it needs at least 'state 0 \"...\"')");
    // after: the token the references follow in their line.
    const auto unbound = [&](const TRefs &refs, size_t line, std::string_view after) {
      for (const TRef &ref : refs)
        if (ref.Kind == TRef::Action && bound.ActionLines[ref.Number] == 0)
          Error(line, PlaceIn(line, after, "z" + std::to_string(ref.Number)),
                "z" + std::to_string(ref.Number) + " is not bound in automaton " + a.Title + " (no 'action z" +
                    std::to_string(ref.Number) + " = ...' line)");
    };
    for (size_t s = 0; s < a.States.size(); ++s) {
      const TDraftState &state = a.States[s];
      unbound(state.Entry, static_cast<size_t>(state.Line), "entry");
      for (const TDraftRule &r : state.Rules) {
        const auto line = static_cast<size_t>(r.Line);
        unbound(r.Actions, line, "/");
        for (int n = 1; n <= MaxInputs; ++n)
          if (r.Guard.Tests(n) && bound.InputLines[static_cast<size_t>(n)] == 0)
            Error(line, PlaceIn(line, "[", "x" + std::to_string(n)),
                  "x" + std::to_string(n) + " is not bound in automaton " + a.Title + " (no 'input x" +
                      std::to_string(n) + " = ...' line)");
        if (r.Next != NoState && static_cast<size_t>(r.Next) >= a.States.size())
          Error(line, PlaceIn(line, "->"),
                "-> " + std::to_string(r.Next) + ": automaton " + a.Title + " has no state " + std::to_string(r.Next) +
                    (a.States.size() == 1 ? " (its only state is 0)"
                                          : " (its states are 0 to " + std::to_string(a.States.size() - 1) + ")"));
      }
    }
  }

  int IndexOf(const std::string &title) const {
    for (size_t i = 0; i < draft_.Automata.size(); ++i)
      if (draft_.Automata[i].Title == title) return static_cast<int>(i);
    return -1;
  }

  void CheckNesting() {
    // parent[b]: the automaton and state that nest b, with the line.
    std::map<int, std::pair<std::pair<int, size_t>, size_t>> parent;
    for (size_t a = 0; a < draft_.Automata.size(); ++a)
      for (size_t s = 0; s < draft_.Automata[a].States.size(); ++s) {
        const std::string &nests = bindings_[a].Nests[s];
        const auto line = static_cast<size_t>(draft_.Automata[a].States[s].Line);
        if (nests.empty()) continue;
        const int b = IndexOf(nests);
        if (b < 0) {
          Error(line, PlaceIn(line, "nests"), "nests " + Shown(nests) + ": there is no automaton " + Shown(nests));
          continue;
        }
        if (b == 0) {
          Error(line, PlaceIn(line, "nests"),
                "automaton " + nests +
                    " is the top one (the first of the file), which gets the bot's events: it cannot be nested");
          continue;
        }
        if (const auto it = parent.find(b); it != parent.end()) {
          Error(line, PlaceIn(line, "nests"),
                "automaton " + nests + " is nested twice: also in " +
                    draft_.Automata[static_cast<size_t>(it->second.first.first)].Title + " state " +
                    std::to_string(it->second.first.second) + " (line " + std::to_string(it->second.second) + ")");
          continue;
        }
        parent[b] = {{static_cast<int>(a), s}, line};
      }
    // A cycle: following the parents from an automaton comes back to it. It
    // is said once, at the first automaton of it that nests another.
    for (const auto &[b, where] : parent) {
      std::string path = draft_.Automata[static_cast<size_t>(b)].Title;
      int at = where.first.first;
      for (size_t steps = 0; steps <= draft_.Automata.size(); ++steps) {
        path = draft_.Automata[static_cast<size_t>(at)].Title + " nests " + path;
        if (at == b)
          return Error(where.second, PlaceIn(where.second, "nests"),
                       "the automata nest each other in a cycle: " + path);
        const auto up = parent.find(at);
        if (up == parent.end()) break;
        at = up->second.first.first;
      }
    }
  }

  // The draft made whole (each state's nested automaton by its index), then
  // its tables.
  std::shared_ptr<const TBotRules> Build() {
    for (size_t a = 0; a < draft_.Automata.size(); ++a)
      for (size_t s = 0; s < draft_.Automata[a].States.size(); ++s) {
        const std::string &nests = bindings_[a].Nests[s];
        draft_.Automata[a].States[s].Nests = nests.empty() ? -1 : IndexOf(nests);
      }
    return CompileBot(draft_, std::string(text_), origin_, file_);
  }

  std::string_view text_;
  const std::string &file_;
  const std::vector<size_t> &lines_;
  const bool collect_;
  const TBotOrigin::TKind origin_;
  std::vector<TBotDiagnostic> errors_;
  size_t line_ = 0;
  std::vector<TToken> tokens_;
  size_t next_ = 0;
  TBotDraft draft_;
  std::vector<TBindings> bindings_;  // by automaton
};

}  // namespace

std::string TBotDiagnostic::Text() const {
  if (Line > 0) return File + ":" + std::to_string(Line) + ": " + Message;
  return File.empty() ? Message : File + ": " + Message;
}

EBotError::EBotError(TBotDiagnostic diagnostic)
    : std::runtime_error(diagnostic.Text()), Diagnostic(std::move(diagnostic)) {}
EBotError::EBotError(const std::string &what) : std::runtime_error(what) { Diagnostic.Message = what; }

std::shared_ptr<const TBotRules> ParseBot(std::string_view text, const std::string &fileName,
                                          const std::vector<size_t> &lines, TBotOrigin::TKind origin) {
  return TBotReader(text, fileName, lines, false, origin).Read();
}

std::shared_ptr<const TBotRules> LoadBot(const std::string &path, TFileId *id) {
  std::string text;
  try {
    text = ReadTextFile(path, BotFileText, id);
  } catch (const ETextError &e) {
    throw EBotError(NamedDiagnostic(e.what(), path));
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
      check.Errors.push_back(e.Diagnostic);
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
      reader.Errors().push_back(e.Diagnostic);
    else
      check.More = true;
  } catch (const EBotError &e) {
    TBotDiagnostic d = e.Diagnostic;
    d.Line = 0;
    reader.Errors().push_back(d);
  }
  check.Errors = std::move(reader.Errors());
  std::stable_sort(check.Errors.begin(), check.Errors.end(),
                   [](const TBotDiagnostic &a, const TBotDiagnostic &b) { return a.Line < b.Line; });
  if (!check.Errors.empty()) check.Bot = nullptr;
  return check;
}

TBotCheck CheckBotFile(const std::string &path) {
  std::string text;
  try {
    text = ReadTextFile(path, BotFileText);
  } catch (const ETextError &e) {
    TBotCheck check;
    check.Errors.push_back(NamedDiagnostic(e.what(), path));
    return check;
  }
  return CheckBot(text, path);
}

std::vector<std::string> TBotCheck::Texts() const {
  std::vector<std::string> texts;
  for (const TBotDiagnostic &d : Errors) texts.push_back(d.Text());
  return texts;
}

std::vector<std::string> TBotCheck::Lines(const std::string &file) const {
  std::vector<std::string> lines = Texts();
  if (More)
    lines.push_back(file + ": more errors after these " + std::to_string(Errors.size()) + "; the check stops here");
  return lines;
}
