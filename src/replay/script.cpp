/*
 * Reads script text into a TScript and writes a TScript back as text. ParseScript takes lines from
 * TTextLines, looks first for a bot line and then at the first token, and enforces the order:
 * seed, then versus and bot lines, then tick lines. For each line a TLineParser turns tokens into
 * numbers and key bits, and throws EScriptError with the file and line. FormatScript writes in the
 * order the parser demands.
 */
#include "replay/script.h"

#include <algorithm>

#include "base/decimal.h"

namespace {

class TLineParser {
 public:
  TLineParser(const std::string &file, size_t line) : file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string &reason) const {
    throw EScriptError(file_ + ":" + std::to_string(line_) + ": " + reason);
  }

  // Decimal digits only, leading zeros allowed, no sign; at most limit.
  uint64_t Number(const std::string &token, uint64_t limit, const char *what) const {
    uint64_t v = 0;
    switch (ParseDecimal(token, limit, v)) {
      case TDecimal::Ok: return v;
      case TDecimal::Empty: Fail(std::string("missing ") + what);
      case TDecimal::NotDigits: Fail(std::string("bad ") + what + " '" + Shown(token) + "': decimal digits only");
      case TDecimal::TooLarge:
        Fail(std::string(what) + " '" + Shown(token) + "' is too large (at most " + std::to_string(limit) + ")");
    }
    // Fail does not return, so this is reached only for a result outside the cases above.
    return v;
  }

  unsigned Keys(const std::string &token) const {
    // The dash counts only as the whole token: '-U' goes on to the loop and fails at its first
    // character.
    if (token == "-") return 0;
    unsigned keys = 0;
    for (char ch : token) {
      unsigned bit = ch == 'L' ? KeyLeft : ch == 'R' ? KeyRight : ch == 'U' ? KeyUp : ch == 'F' ? KeyFire : 0;
      if (bit == 0) Fail("bad keys '" + Shown(token) + "': use '-' or the letters L, R, U, F");
      if (keys & bit) Fail("bad keys '" + Shown(token) + "': '" + std::string(1, ch) + "' given twice");
      keys |= bit;
    }
    return keys;
  }

  // A token as it may be shown in a message: control characters as '?', cut
  // short between characters.
  static std::string Shown(const std::string &token) { return ShownText(token, 32); }

 private:
  // A reference, so the file name must outlive the parser.
  const std::string &file_;
  size_t line_;
};

std::vector<std::string> Tokens(const std::string &line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave i equal to start, so no empty token is ever added.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The slot whose bot a line holds ("bot0 ..." slot 0, "bot ..." slot 1), or -1.
int BotSlotOf(const std::string &line) {
  for (int slot : {0, 1}) {
    const std::string keyword = BotKeyword(slot);
    // The keyword must be followed by a blank or the line's end. This keeps 'bot0 x' from matching
    // 'bot' and makes 'bots' match neither slot.
    if (line.compare(0, keyword.size(), keyword) == 0 &&
        (line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t'))
      return slot;
  }
  return -1;
}

std::string Trimmed(const std::string &line) {
  const char *space = " \t\r";
  size_t first = line.find_first_not_of(space);
  if (first == std::string::npos) return "";
  size_t last = line.find_last_not_of(space);
  return line.substr(first, last - first + 1);
}

}  // namespace

size_t ScriptLineLimit(std::string_view line) {
  // A bot line holds a line of a bot file, which may be as long as a script line.
  const size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return MaxScriptLine;
  // Five characters hold 'bot0' and the blank after it, which is all BotSlotOf looks at.
  const int slot = BotSlotOf(std::string(line.substr(start, 5)));
  return MaxScriptLine + (slot >= 0 ? BotKeyword(slot).size() + 1 : 0);
}

uint64_t TScript::TickCount() const {
  uint64_t n = 0;
  for (const auto &run : Runs) n += run.Count;
  return n;
}

TScript ParseScript(const std::string &text, const std::string &fileName) {
  TScript script;
  bool haveSeed = false;
  uint64_t ticks = 0;
  TTextLines lines(text, ScriptText, fileName);
  try {
    for (TTextLine l; lines.Next(l);) {
      const size_t lineNo = l.Number;
      TLineParser p(fileName, lineNo);
      const std::string line = Trimmed(std::string(l.Text));
      const int slot = BotSlotOf(line);
      // Skipping empty lines here means tokens[0] exists below: a trimmed line that is not empty
      // starts with a character other than a blank.
      if (line.empty() || line[0] == '#') continue;
      if (slot >= 0) {
        if (!haveSeed) p.Fail("a '" + BotKeyword(slot) + "' line before the 'seed' line (the bot comes after the seed)");
        if (!script.Runs.empty())
          p.Fail("a '" + BotKeyword(slot) + "' line after the tick lines (the bot comes before them)");
        // Each line is added to its own slot, so the lines of the two bots may be mixed.
        auto &held = script.Bots[static_cast<size_t>(slot)];
        if (!held) held.emplace();
        TScriptBot &bot = *held;
        // The bot's line is what follows the keyword and one space or tab.
        const size_t keyword = BotKeyword(slot).size();
        // Only one blank is dropped, so indentation in the bot text survives: 'bot   state 0'
        // keeps two of its three spaces. A bare 'bot' adds an empty line. Blanks at the end are
        // already gone through Trimmed.
        bot.Text += (line.size() > keyword ? line.substr(keyword + 1) : std::string()) + "\n";
        // Entry i is the script line that holds line i of Text; LineupOf hands both to ParseBot.
        bot.Lines.push_back(lineNo);
        continue;
      }
      const auto tokens = Tokens(line);
      if (tokens[0] == "versus") {
        if (!haveSeed) p.Fail("a 'versus' line before the 'seed' line (it comes after the seed)");
        if (script.Versus) p.Fail("a second 'versus' line");
        if (!script.Runs.empty()) p.Fail("a 'versus' line after the tick lines (it comes before them)");
        if (tokens.size() > 1) p.Fail("'versus' takes nothing after it, found " + std::to_string(tokens.size() - 1) +
                                      (tokens.size() == 2 ? " word" : " words"));
        script.Versus = true;
        script.VersusLine = lineNo;
        continue;
      }
      if (tokens[0] == "seed") {
        if (haveSeed) p.Fail("a second 'seed' line");
        if (tokens.size() == 1) p.Fail("'seed' without its number: expected 'seed N'");
        if (tokens.size() > 2) p.Fail("'seed' takes one number, found " + std::to_string(tokens.size() - 1) + " words");
        // The limit is the largest uint32_t, so the cast loses nothing.
        script.Seed = static_cast<uint32_t>(p.Number(tokens[1], 4294967295u, "seed"));
        haveSeed = true;
        continue;
      }
      // Only the first character is tested here; a token such as '3x' is left to Number.
      if (tokens[0][0] < '0' || tokens[0][0] > '9')
        p.Fail("'" + TLineParser::Shown(tokens[0]) +
               "' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as '30 UF'), a bot line or a "
               "comment starting with '#'");
      if (!haveSeed) p.Fail("a tick line before the 'seed' line");
      if (tokens.size() == 1) p.Fail("a count without its keys: expected 'COUNT KEYS', as '30 UF' or '30 -'");
      if (tokens.size() > 2)
        p.Fail("the keys of a tick line are one word, as '" + TLineParser::Shown(tokens[0]) + " UF', found " +
               std::to_string(tokens.size() - 1) + " words after the count");
      const uint64_t count = p.Number(tokens[0], MaxRunTicks, "count");
      if (count == 0) p.Fail("count must be at least 1");
      const unsigned keys = p.Keys(tokens[1]);
      // The sum cannot overflow before the test: the old total is at most 10,000,000,000 and count
      // at most 1,000,000,000, far below the 64-bit limit.
      ticks += count;
      if (ticks > MaxScriptTicks) p.Fail("the script runs more than " + std::to_string(MaxScriptTicks) + " ticks");
      // Neighbouring lines with equal keys become one run: '30 U' and '10 U' give a Count of 40. A
      // merged Count may therefore exceed MaxRunTicks, which bounds a single line.
      if (!script.Runs.empty() && script.Runs.back().Keys == keys)
        script.Runs.back().Count += count;
      else
        script.Runs.push_back({count, keys});
    }
  } catch (const ETextError &e) {
    // Errors from reading the text change type but keep their message, so callers need to catch
    // only EScriptError. Those thrown by p are not ETextError and pass through unchanged.
    throw EScriptError(e.what());
  }
  if (!haveSeed) throw EScriptError(fileName + ":" + std::to_string(lines.LastNumber()) + ": no 'seed' line");
  // This has to wait for the whole text, since bot lines may follow the 'versus' line.
  if (script.Versus)
    for (int slot : {0, 1})
      if (!script.Bots[static_cast<size_t>(slot)])
        throw EScriptError(fileName + ":" + std::to_string(script.VersusLine) +
                           ": a game of two bots ('versus') carries both of them, but the '" + BotKeyword(slot) +
                           "' lines of the bot in slot " + std::to_string(slot) + " are missing");
  return script;
}

TScript LoadScript(const std::string &path, TFileId *id) {
  std::string text;
  try {
    text = ReadTextFile(path, ScriptText, id);
  } catch (const ETextError &e) {
    // Reading errors take the same type as parsing errors.
    throw EScriptError(e.what());
  }
  return ParseScript(text, path);
}

std::string FormatKeys(unsigned keys) {
  // The parser refuses an empty key word, so no keys must be written as a dash. Letters come out
  // in a fixed order: keys read from 'FU' are written as 'UF'.
  if (keys == 0) return "-";
  std::string out;
  if (keys & KeyLeft) out += 'L';
  if (keys & KeyRight) out += 'R';
  if (keys & KeyUp) out += 'U';
  if (keys & KeyFire) out += 'F';
  return out;
}

std::string BotKeyword(int slot) { return slot == 0 ? "bot0" : "bot"; }

std::string FormatScript(const TScript &script) {
  std::string out = "# skirmo input script: seed, then COUNT KEYS per run of ticks\n";
  out += "seed " + std::to_string(script.Seed) + "\n";
  // This must follow the seed line, because ParseScript refuses a 'versus' line before it.
  if (script.Versus) out += "versus\n";
  for (int slot : {0, 1}) {
    const auto &bot = script.Bots[static_cast<size_t>(slot)];
    if (!bot) continue;
    // A line of the bot file each; a text without a line end at its end
    // reads back with one.
    for (size_t pos = 0; pos < bot->Text.size();) {
      size_t end = bot->Text.find('\n', pos);
      if (end == std::string::npos) end = bot->Text.size();
      std::string line = bot->Text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out += BotKeyword(slot) + (line.empty() ? "" : " " + line) + "\n";
      // Without a final newline, end is the text's size, so pos lands one past it and the loop
      // stops.
      pos = end + 1;
    }
  }
  for (const auto &run : script.Runs)
    // A run longer than one line may hold (equal lines merge when read) goes
    // on several lines.
    for (uint64_t left = run.Count; left > 0;) {
      // A run of 2,500,000,000 ticks becomes two lines of 1,000,000,000 and one of 500,000,000. A
      // run of 0 writes no line, which matters because the parser refuses a count of 0.
      const uint64_t count = std::min(left, MaxRunTicks);
      out += std::to_string(count) + " " + FormatKeys(run.Keys) + "\n";
      left -= count;
    }
  return out;
}
