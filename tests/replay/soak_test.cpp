// Long headless games of aggressive play (run alone with ctest -R '^Soak\.').
// Every line of log.txt must be one of the game's messages, in Windows-1251
// with CR LF; the automaton lines must nest and follow each other as the
// automata run; the registry stays short; no tick fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aggressive_script.h"
#include "game_fixture.h"
#include "log/memo.h"
#include "replay/headless.h"
#include "replay/trace.h"

namespace {

// ---- reading log.txt -----------------------------------------------------

// The Windows-1251 bytes of a game message as UTF-8. Messages hold printable
// ASCII and the Cyrillic letters А..я, Ё, ё only: any other byte (a control
// character, a stray CR or LF included) gives nullopt.
std::optional<std::string> DecodeCp1251(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char32_t cp;
    if (b >= 0x20 && b < 0x7F)
      cp = b;
    else if (b >= 0xC0)
      cp = 0x0410 + (b - 0xC0);
    else if (b == 0xA8)
      cp = 0x0401;
    else if (b == 0xB8)
      cp = 0x0451;
    else
      return std::nullopt;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

enum class TForm { WallBump, Wounded, Killed, MissileAtWall, MissileAtObject, Start, Transition, Finish };
constexpr std::array<const char *, 8> FormNames = {"wall bump", "wounded",  "killed",     "missile at wall",
                                                   "missile at object", "start", "transition", "finish"};

struct TLogLine {
  TForm Form;
  std::string Who;  // the player, the missile, or the automaton ("Монстр", "Атака")
  int32_t State = 0, Event = 0, To = 0;
};

class TCursor {
 public:
  explicit TCursor(std::string_view s) : s_(s) {}
  bool Lit(std::string_view lit) {
    if (!s_.starts_with(lit)) return false;
    s_.remove_prefix(lit.size());
    return true;
  }
  // Decimal digits, no sign, no leading zero, at most 9 digits.
  bool Number(int32_t &v) {
    size_t n = 0;
    while (n < s_.size() && s_[n] >= '0' && s_[n] <= '9') ++n;
    if (n == 0 || n > 9 || (n > 1 && s_[0] == '0')) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (s_[i] - '0');
    s_.remove_prefix(n);
    return true;
  }
  // The text up to the next double quote, which is passed over too.
  bool UpToQuote(std::string &text) {
    const size_t q = s_.find('"');
    if (q == std::string_view::npos) return false;
    text = std::string(s_.substr(0, q));
    s_.remove_prefix(q + 1);
    return true;
  }
  bool AtEnd() const { return s_.empty(); }

 private:
  std::string_view s_;
};

bool IsPlayerName(const std::string &name) { return name == "Игрок-человек" || name == "Бот0"; }

// "СнарядN": the bot took number 0, so missiles count from 1.
bool IsMissileName(const std::string &name) {
  TCursor c(name);
  int32_t n = 0;
  return c.Lit("Снаряд") && c.Number(n) && n >= 1 && c.AtEnd();
}

// One matcher for every message form of the game; nullopt for anything else.
std::optional<TLogLine> ParseLogLine(std::string_view text) {
  TCursor c(text);
  TLogLine line{};
  if (c.Lit("Игрок \"")) {
    if (!c.UpToQuote(line.Who) || !IsPlayerName(line.Who)) return std::nullopt;
    if (c.Lit(" столкнулся со стеной"))
      line.Form = TForm::WallBump;
    else if (c.Lit(" был ранен"))
      line.Form = TForm::Wounded;
    else if (c.Lit(" был убит и восстановлен на новом месте"))
      line.Form = TForm::Killed;
    else
      return std::nullopt;
    return c.AtEnd() ? std::optional(line) : std::nullopt;
  }
  if (c.Lit("Снаряд \"")) {
    if (!c.UpToQuote(line.Who) || !IsMissileName(line.Who) || !c.Lit(" уничтожен: столкновение "))
      return std::nullopt;
    std::string other;
    if (c.Lit("со стеной")) {
      line.Form = TForm::MissileAtWall;
    } else if (c.Lit("с объектом (\"") && c.UpToQuote(other) && c.Lit(")") &&
               (IsPlayerName(other) || (IsMissileName(other) && other != line.Who))) {
      line.Form = TForm::MissileAtObject;
    } else {
      return std::nullopt;
    }
    return c.AtEnd() ? std::optional(line) : std::nullopt;
  }
  if (c.Lit("Автомат \"")) {
    int32_t lastState, firstEvent;
    if (c.Lit("Монстр\" ")) {
      line.Who = "Монстр";
      lastState = 2;
      firstEvent = 1;
    } else if (c.Lit("Атака\" ")) {
      line.Who = "Атака";
      lastState = 3;
      firstEvent = 0;
    } else {
      return std::nullopt;
    }
    bool eventUsed = true;
    if (c.Lit("запущен в состоянии ") && c.Number(line.State) && c.Lit(" с событием e") && c.Number(line.Event)) {
      line.Form = TForm::Start;
    } else if (c.Lit("перешёл из состояния ") && c.Number(line.State) && c.Lit(" в состояние ") &&
               c.Number(line.To) && line.To != line.State && line.To <= lastState) {
      line.Form = TForm::Transition;
      eventUsed = false;
    } else if (c.Lit("завершил обработку события e") && c.Number(line.Event) && c.Lit(" в состоянии ") &&
               c.Number(line.State)) {
      line.Form = TForm::Finish;
    } else {
      return std::nullopt;
    }
    // Events 1..7 but 4, which nothing raises; Attack also gets 0 (its tick
    // event 1024 is never logged).
    if (line.State > lastState || (eventUsed && (line.Event < firstEvent || line.Event > 7 || line.Event == 4)))
      return std::nullopt;
    return c.AtEnd() ? std::optional(line) : std::nullopt;
  }
  return std::nullopt;
}

TEST(SoakLogLineMatcher, KnowsEveryFormAndNothingElse) {
  const char *good[] = {
      "Игрок \"Игрок-человек\" столкнулся со стеной",
      "Игрок \"Бот0\" был ранен",
      "Игрок \"Бот0\" был убит и восстановлен на новом месте",
      "Снаряд \"Снаряд12\" уничтожен: столкновение со стеной",
      "Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"Снаряд4\")",
      "Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"Игрок-человек\")",
      "Автомат \"Монстр\" запущен в состоянии 0 с событием e1",
      "Автомат \"Монстр\" перешёл из состояния 1 в состояние 2",
      "Автомат \"Атака\" завершил обработку события e0 в состоянии 3",
  };
  for (const char *g : good) EXPECT_TRUE(ParseLogLine(g)) << g;
  const char *bad[] = {
      "",
      "Игрок \"Бот1\" был ранен",
      "Игрок \"Бот0\" был ранен ",
      "Игрок \"Снаряд1\" был ранен",
      "Снаряд \"Снаряд0\" уничтожен: столкновение со стеной",
      "Снаряд \"Снаряд01\" уничтожен: столкновение со стеной",
      "Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"Снаряд3\")",
      "Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"Бот0\"",
      "Автомат \"Монстр\" запущен в состоянии 3 с событием e1",
      "Автомат \"Монстр\" запущен в состоянии 0 с событием e0",
      "Автомат \"Монстр\" запущен в состоянии 1 с событием e4",
      "Автомат \"Атака\" запущен в состоянии 0 с событием e1024",
      "Автомат \"Атака\" перешёл из состояния 2 в состояние 2",
      "Автомат \"Атака\" завершил обработку события e-1 в состоянии 0",
      "Автомат Монстр запущен в состоянии 0 с событием e1",
  };
  for (const char *b : bad) EXPECT_FALSE(ParseLogLine(b)) << b;
}

// Follows the automaton lines as the automata run: Monster handles one event
// at a time; in its attack state it hands the event to Attack first, and on
// entering that state it starts Attack (waiting in state 0) with event 0, so
// Attack's start line comes next in both cases; every transition starts from
// the state the automaton is in; every handler finishes. Attack's tick event
// is not logged and may change its state, so its state is followed within a
// handler only.
class TAutomatonFollower {
 public:
  // "" when the line fits, else what is wrong.
  std::string Follow(const TLogLine &l) {
    const bool monster = l.Who == "Монстр";
    if (attackNext_) {
      const int32_t e = *attackNext_;
      attackNext_.reset();
      if (l.Form != TForm::Start || monster || l.Event != e)
        return "Attack was not started with e" + std::to_string(e) + " next";
    }
    switch (l.Form) {
      case TForm::Start:
        if (monster) {
          if (!open_.empty()) return "Monster started inside another handler";
          if (l.State != monsterState_) return "Monster started in state " + std::to_string(l.State) +
                                              ", it is in " + std::to_string(monsterState_);
        } else {
          if (open_.size() != 1 || open_[0].Who != "Монстр") return "Attack started outside a Monster handler";
          if (monsterState_ != 2) return "Attack started while Monster is in state " + std::to_string(monsterState_);
          if (l.Event == 0 && l.State != 0) return "Attack started with e0 in state " + std::to_string(l.State);
          if (l.Event != 0 && l.Event != open_[0].Event) return "Attack got an event Monster is not handling";
          attackState_ = l.State;
        }
        open_.push_back(l);
        if (monster && monsterState_ == 2) attackNext_ = l.Event;
        return "";
      case TForm::Transition:
        if (open_.empty() || open_.back().Who != l.Who) return "transition outside the automaton's handler";
        if (l.State != (monster ? monsterState_ : attackState_)) return "transition from a state it is not in";
        (monster ? monsterState_ : attackState_) = l.To;
        if (monster && l.To == 2) attackNext_ = 0;
        return "";
      case TForm::Finish:
        if (open_.empty() || open_.back().Who != l.Who || open_.back().Event != l.Event)
          return "finish of an event that is not being handled";
        if (l.State != (monster ? monsterState_ : attackState_)) return "finished in a state it is not in";
        open_.pop_back();
        return "";
      default:
        return "";
    }
  }
  bool Idle() const { return open_.empty() && !attackNext_; }

 private:
  std::vector<TLogLine> open_;
  std::optional<int32_t> attackNext_;  // the event Attack's next line starts with
  int32_t monsterState_ = 0;
  int32_t attackState_ = 0;
};

// ---- the soak ------------------------------------------------------------

// Keeps the window's lines and counts every line added.
class TCountingMemo : public TStringMemo {
 public:
  void AddLine(const std::string &utf8) override {
    ++Added;
    TStringMemo::AddLine(utf8);
  }
  uint64_t Added = 0;
};

constexpr uint32_t Seeds[] = {1, 2024, 31337, 4000000000u};
constexpr uint64_t TicksPerSeed = 80000;
static_assert(std::size(Seeds) * TicksPerSeed >= 300000, "the soak runs at least 300,000 ticks in all");

class Soak : public TGameTest {
 protected:
  void Run(uint32_t seed) {
    const TScript script = AggressiveScript(seed, TicksPerSeed);
    ASSERT_EQ(script.TickCount(), TicksPerSeed);
    TCountingMemo memo;
    TGameLog log(&memo, &file_, NoonClock);
    TTraceWriter trace("trace.csv");

    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const THeadlessResult result = RunHeadless(script, &log, &trace);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result.Ticks, TicksPerSeed);
    EXPECT_EQ(result.Errors, 0);
    EXPECT_EQ(err, "") << "a tick failed or log.txt could not be written";
    ASSERT_EQ(trace.Close(), "");

    // The registry never shrinks and a new object takes a new slot only when
    // none is empty, so the highest slot an object held at the end of a tick
    // is the registry's length less one (unless the missile that took the
    // last slot was gone within the tick it was fired in).
    int highest = -1;
    {
      std::ifstream rows("trace.csv");
      std::string row;
      std::getline(rows, row);  // the heading
      while (std::getline(rows, row)) highest = std::max(highest, std::stoi(row.substr(row.find(',') + 1)));
    }
    std::filesystem::remove("trace.csv");
    const size_t longest = static_cast<size_t>(highest + 1);
    EXPECT_GE(longest, 3u) << "no missile was ever fired";
    EXPECT_LT(longest, 64u);

    const std::string bytes = LogBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(bytes.ends_with("\r\n")) << "the last line has no CR LF";
    std::vector<std::string> tail;  // the last lines, decoded
    std::array<uint64_t, FormNames.size()> perForm{};
    TAutomatonFollower follower;
    uint64_t lines = 0;
    int reported = 0;
    for (size_t pos = 0; pos < bytes.size();) {
      const size_t end = bytes.find("\r\n", pos);
      const std::string_view raw(bytes.data() + pos, end - pos);
      pos = end + 2;
      ++lines;
      std::string fault;
      const auto text = DecodeCp1251(raw);
      std::optional<TLogLine> parsed;
      if (!text)
        fault = "not a Windows-1251 message (a control character, a stray CR or LF, or a foreign byte)";
      else if (!(parsed = ParseLogLine(*text)))
        fault = "not a message of the game";
      else
        fault = follower.Follow(*parsed);
      if (!fault.empty()) {
        if (++reported <= 5)
          ADD_FAILURE() << "log.txt line " << lines << ": " << fault << ": " << (text ? *text : std::string(raw));
        continue;
      }
      ++perForm[static_cast<size_t>(parsed->Form)];
      tail.push_back(*text);
      if (tail.size() > 256) tail.erase(tail.begin(), tail.begin() + 128);
    }
    EXPECT_EQ(reported, 0) << "malformed lines in all";
    EXPECT_TRUE(follower.Idle()) << "an automaton handler never finished";
    EXPECT_EQ(memo.Added, lines) << "the file and the window saw different numbers of messages";
    // The window holds the last messages, the same as the file's last lines.
    const auto &shown = memo.Lines();
    const size_t n = std::min<size_t>(shown.size() - (shown.front() == "Program Log"), tail.size());
    for (size_t i = 1; i <= n; ++i)
      ASSERT_EQ(shown[shown.size() - i], "12:00:00 - " + tail[tail.size() - i]) << i << " lines from the end";

    // Aggressive play shows every kind of message.
    std::string counts;
    for (size_t f = 0; f < perForm.size(); ++f) {
      EXPECT_GT(perForm[f], 0u) << FormNames[f];
      counts += std::string(f ? ", " : "") + FormNames[f] + " " + std::to_string(perForm[f]);
    }
    RecordProperty("max_registry_length", static_cast<int>(longest));
    RecordProperty("log_lines", std::to_string(lines));
    std::cout << "seed " << seed << ": " << result.Ticks << " ticks in " << took.count() << " s, " << lines
              << " log lines, longest registry " << longest << "\n  " << counts << "\n";
  }
};

TEST_F(Soak, Seed1) { Run(Seeds[0]); }
TEST_F(Soak, Seed2024) { Run(Seeds[1]); }
TEST_F(Soak, Seed31337) { Run(Seeds[2]); }
TEST_F(Soak, Seed4000000000) { Run(Seeds[3]); }

}  // namespace
