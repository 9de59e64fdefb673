#include "tournament/tournament.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/csv.h"
#include "base/decimal.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "objects/player.h"
#include "tournament/table.h"

// ---- one game -------------------------------------------------------------------

int TGameRecord::Winner() const {
  // Only kills decide. Deaths without credit, such as by a player's own missile, leave the result
  // as it is.
  if (Sides[0].Kills == Sides[1].Kills) return -1;
  return Sides[0].Kills > Sides[1].Kills ? 0 : 1;
}

void TScoreKeeper::Played(const TPlayEvent &e) {
  if (e.Slot < 0 || e.Slot > 1) return;
  TSideCounts &self = Sides[e.Slot];
  // Credit goes to the other player: the shooter of the missile, or the body
  // that touched; a player's own missile is nobody's credit.
  TSideCounts *other = e.By >= 0 && e.By <= 1 && e.By != e.Slot ? &Sides[e.By] : nullptr;
  switch (e.Kind) {
    case TPlayEvent::Shot: ++self.Shots; break;
    case TPlayEvent::Wounded:
      ++self.WoundsTaken;
      if (other) ++other->WoundsDealt;
      if (FirstWound == 0) FirstWound = tick_;
      break;
    case TPlayEvent::Killed:
      ++self.Deaths;
      if (other) ++other->Kills;
      if (FirstKill == 0) FirstKill = tick_;
      break;
    case TPlayEvent::Struck:
    case TPlayEvent::Missed: return;  // what a bot heard of its missile: counted as its hit already, or no hit
  }
  if (other && e.Missile >= 0) ++other->Hits;
}

std::optional<TGameRecord> PlayMatch(const TEntrant &slot0, const TEntrant &slot1, uint32_t seed, uint64_t ticks,
                                     const std::function<bool()> &stopped) {
  TGameRecord r;
  r.Seed = seed;
  r.Bots[0] = slot0.Name;
  r.Bots[1] = slot1.Name;
  r.Hashes[0] = slot0.Hash;
  r.Hashes[1] = slot1.Hash;
  TScoreKeeper keeper;
  const TGameSinks sinks{nullptr, &keeper};
  TGame game;
  StartGame(game, seed, TLineup{slot0.Bot, slot1.Bot}, sinks);
  // The two bots stay in their slots all game (a killed player is placed
  // anew, not replaced): whether either has sensed the other is read from
  // their sensor memories after every tick, until one has.
  const TCPUPlayer *const bots[2] = {BotAt(game, 0), BotAt(game, 1)};
  bool met = false;
  // Nobody holds a key: two bots play. As in the window, an error ends its
  // tick and the game goes on.
  PlayTicks(
      game, sinks, ticks,
      [](unsigned &keys) {
        keys = 0;
        return true;
      },
      [&](const TGame &g, const TTickError *) {
        if (!met)
          for (const TCPUPlayer *bot : bots)
            if (bot && (bot->EnemyWasVisible || bot->EnemyWasNear)) met = true;
        // Asked every 32 ticks (some microseconds of play): a stop is never
        // noticed later than that, and costs the game nothing.
        return (g.Ticks & 31) != 0 || !stopped || !stopped();
      });
  if (game.Ticks < ticks) return std::nullopt;
  r.Ticks = game.Ticks;
  r.Sides[0] = keeper.Sides[0];
  r.Sides[1] = keeper.Sides[1];
  r.Contact = met || keeper.Sides[0].Shots > 0 || keeper.Sides[1].Shots > 0 || keeper.FirstWound > 0 ||
              keeper.FirstKill > 0;
  r.FirstKill = keeper.FirstKill;
  r.FirstWound = keeper.FirstWound;
  return r;
}

// ---- many games -----------------------------------------------------------------

uint64_t MatchupCount(const TTournament &t) {
  const uint64_t n = t.Entrants.size();
  // Each bot meets every other once: 4 bots make 4 * 3 / 2 = 6 matchups. The test for fewer than
  // two also keeps n - 1 from wrapping at zero.
  return n < 2 ? 0 : n * (n - 1) / 2;
}

uint64_t GameCount(const TTournament &t) {
  const uint64_t matchups = MatchupCount(t);
  // Dividing the limit tests for overflow before the product is formed, as a wrapped product could
  // no longer be told from a real one. Without matchups there is nothing to divide by, and the
  // count is zero.
  if (matchups != 0 && t.Games > UINT64_MAX / matchups)
    throw std::overflow_error("more games than a 64-bit count holds");
  return matchups * t.Games;
}

TPlannedGame PlannedGame(const TTournament &t, uint64_t index) {
  const uint64_t matchups = MatchupCount(t);
  // A round is one seed: every matchup plays its two games in it before the next seed begins. At
  // least two entrants are needed, or this divides by zero; RunTournament takes no index when the
  // total is zero.
  const uint64_t round = index / (2 * matchups);
  // With 3 bots a round has 6 games. Index 9 is round 1, place 3 in it, so m = 1 and the sides are
  // swapped: bots 0 and 2 play, with bot 2 in slot 0 and the seed one above the first.
  uint64_t m = index % (2 * matchups) / 2;
  const bool swapped = index % 2 == 1;
  size_t first = 0, second = 1;
  for (size_t i = 0; i + 1 < t.Entrants.size(); ++i) {
    // The number of later bots that bot i meets. m walks through the matchups (0,1), (0,2), (1,2)
    // and so on, losing each bot's share until it falls within one.
    const uint64_t count = t.Entrants.size() - 1 - i;
    if (m < count) {
      first = i;
      second = i + 1 + static_cast<size_t>(m);
      break;
    }
    m -= count;
  }
  return {index, static_cast<uint32_t>(t.Seed + round), swapped ? second : first, swapped ? first : second};
}

TTournamentEnd RunTournament(const TTournament &t, const TRunHooks &hooks) {
  return RunPlan(t, {GameCount(t), [&t](uint64_t index) { return PlannedGame(t, index); }}, hooks);
}

TTournamentEnd RunPlan(const TTournament &t, const TPlan &plan, const TRunHooks &hooks) {
  const uint64_t total = plan.Count;
  const unsigned jobs = std::max(1u, t.Jobs);
  // Games finished ahead of one still under way wait to be reported; a
  // thread takes no game further ahead than this, so they stay few.
  const uint64_t window = 16ull * jobs;
  std::atomic<bool> halt{false};
  auto stopped = [&] {
    return halt.load(std::memory_order_relaxed) || (hooks.Stop && hooks.Stop->load(std::memory_order_relaxed));
  };
  std::mutex lock;
  std::condition_variable moved;
  uint64_t next = 0;       // the next game to take
  uint64_t limit = total;  // no game from here on is reported
  std::map<uint64_t, TGameRecord> waiting;  // finished, not yet reported
  TTournamentEnd end;
  bool decided = false;
  std::exception_ptr failure;
  bool outOfMemory = false;
  auto work = [&] {
    try {
      for (;;) {
        uint64_t i = 0;
        {
          std::unique_lock<std::mutex> guard(lock);
          for (;;) {
            if (stopped() || next >= limit) return;
            if (next < end.Reported + window) break;
            moved.wait_for(guard, std::chrono::milliseconds(20));
          }
          i = next++;
        }
        const TPlannedGame p = plan.Game(i);
        std::optional<TGameRecord> r = PlayMatch(t.Entrants[p.Slot0], t.Entrants[p.Slot1], p.Seed, t.Ticks, stopped);
        const std::lock_guard<std::mutex> guard(lock);
        if (!r) {
          // Abandoned: no game after it is reported.
          limit = std::min(limit, i);
          halt = true;
          moved.notify_all();
          return;
        }
        r->Index = i;
        r->Entrants[0] = p.Slot0;
        r->Entrants[1] = p.Slot1;
        waiting.emplace(i, std::move(*r));
        for (auto it = waiting.find(end.Reported); end.Reported < limit && it != waiting.end();
             it = waiting.find(end.Reported)) {
          const bool more = !hooks.Finished || hooks.Finished(it->second);
          waiting.erase(it);
          ++end.Reported;
          if (!more) {
            limit = end.Reported;
            decided = true;
            halt = true;
          }
        }
        moved.notify_all();
      }
    } catch (const std::bad_alloc &) {
      // Memory ran out in a game or in reporting one: the games reported
      // stand, as at a stop, and the caller says so and saves them.
      const std::lock_guard<std::mutex> guard(lock);
      outOfMemory = true;
      limit = std::min(limit, end.Reported);
      halt = true;
      moved.notify_all();
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      limit = std::min(limit, end.Reported);
      halt = true;
      moved.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < jobs; ++j) {
    try {
      threads.push_back(t.StartThread ? t.StartThread(work) : std::thread(work));
    } catch (const std::system_error &e) {
      const std::lock_guard<std::mutex> guard(lock);
      end.Kind = TTournamentEnd::ThreadFailed;
      end.Failure = "cannot start thread " + std::to_string(j + 1) + " of " + std::to_string(jobs) + ": " +
                    e.code().message();
      limit = std::min(limit, end.Reported);
      halt = true;
      break;
    }
  }
  if (end.Kind != TTournamentEnd::ThreadFailed) work();
  for (std::thread &thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  if (outOfMemory && end.Kind != TTournamentEnd::ThreadFailed) {
    end.Kind = TTournamentEnd::ThreadFailed;
    end.Failure = "memory ran out (std::bad_alloc) after " + std::to_string(end.Reported) + " of " +
                  std::to_string(total) + " games";
  }
  if (end.Kind == TTournamentEnd::ThreadFailed) return end;
  end.Kind = decided ? TTournamentEnd::Decided : end.Reported == total ? TTournamentEnd::Complete : TTournamentEnd::Stopped;
  return end;
}

// ---- the CSV --------------------------------------------------------------------

namespace {

// The columns of a game's row, in their order, each with the first layout
// of the CSV that has it: rows of an earlier CSV lack the bots' hashes; rows
// of an older one also contact, first_kill and first_wound. The writer
// writes every column of the current layout, the reader finds each by its
// name in the layout its header shows.
enum TLayout : uint8_t { Older, Earlier, Current, LayoutCount };
enum TColumn : uint8_t {
  GameColumn, SeedColumn, TicksColumn, Bot0Column, Bot1Column,
  Kills0Column, Deaths0Column, WoundsDealt0Column, WoundsTaken0Column, Shots0Column, Hits0Column,
  Kills1Column, Deaths1Column, WoundsDealt1Column, WoundsTaken1Column, Shots1Column, Hits1Column,
  WinnerColumn, ContactColumn, FirstKillColumn, FirstWoundColumn, Hash0Column, Hash1Column, CommandColumn,
  ColumnCount
};
struct TColumnInfo {
  const char *Name;
  TLayout Since;
};
constexpr TColumnInfo Columns[ColumnCount] = {
    {"game", Older},          {"seed", Older},           {"ticks", Older},         {"bot0", Older},
    {"bot1", Older},          {"kills0", Older},         {"deaths0", Older},       {"wounds_dealt0", Older},
    {"wounds_taken0", Older}, {"shots0", Older},         {"hits0", Older},         {"kills1", Older},
    {"deaths1", Older},       {"wounds_dealt1", Older},  {"wounds_taken1", Older}, {"shots1", Older},
    {"hits1", Older},         {"winner", Older},         {"contact", Earlier},     {"first_kill", Earlier},
    {"first_wound", Earlier}, {"hash0", Current},        {"hash1", Current},       {"command", Older}};
// A side's six counts, in the order of its columns from KillsNColumn on.
constexpr uint32_t TSideCounts::*SideColumns[] = {&TSideCounts::Kills,       &TSideCounts::Deaths,
                                                  &TSideCounts::WoundsDealt, &TSideCounts::WoundsTaken,
                                                  &TSideCounts::Shots,       &TSideCounts::Hits};
constexpr size_t SideColumnCount = std::size(SideColumns);
static_assert(Kills1Column == Kills0Column + SideColumnCount && WinnerColumn == Kills1Column + SideColumnCount);
static_assert(Hash1Column == Hash0Column + 1);

// The columns of a layout, in their order.
struct TColumnLayout {
  TColumn Order[ColumnCount];
  size_t Count = 0;
  // Where each column is in a row (ColumnCount: not in this layout).
  size_t At[ColumnCount];
  bool Has(TColumn c) const { return At[c] != ColumnCount; }
};
constexpr TColumnLayout MakeLayout(TLayout layout) {
  TColumnLayout l{};
  for (size_t c = 0; c < ColumnCount; ++c) {
    l.At[c] = ColumnCount;
    if (Columns[c].Since > layout) continue;
    l.At[c] = l.Count;
    l.Order[l.Count++] = static_cast<TColumn>(c);
  }
  return l;
}
constexpr TColumnLayout Layouts[LayoutCount] = {MakeLayout(Older), MakeLayout(Earlier), MakeLayout(Current)};
static_assert(Layouts[Current].Count == ColumnCount && Layouts[Earlier].Count == 22 && Layouts[Older].Count == 19);

// The longest game a tournament plays (--ticks).
constexpr uint64_t MaxTicks = 1000000000;

// The header of a layout, without its line end.
std::string Joined(const TColumnLayout &layout) {
  std::string out;
  for (size_t i = 0; i < layout.Count; ++i) {
    if (i > 0) out += ',';
    out += Columns[layout.Order[i]].Name;
  }
  return out;
}

// Why a row's counts cannot be those of a game, or "".
std::string Impossible(const TGameRecord &r) {
  auto n = [](uint64_t v) { return std::to_string(v); };
  // The gun reloads for ReloadTicks ticks after a shot (and before the
  // first): a shot every ReloadTicks ticks at most.
  const uint64_t maxShots = (r.Ticks + ReloadTicks - 1) / ReloadTicks;
  for (int s = 0; s < 2; ++s) {
    const TSideCounts &own = r.Sides[s], &other = r.Sides[1 - s];
    const std::string i = std::to_string(s), o = std::to_string(1 - s);
    if (own.Hits > own.Shots) return "hits" + i + " " + n(own.Hits) + " > shots" + i + " " + n(own.Shots) + ": more hits than shots";
    if (own.Shots > maxShots)
      return "shots" + i + " " + n(own.Shots) + ": more than " + Counted(maxShots, "shot") + " in " +
             Counted(r.Ticks, "tick") + " (one every " + n(ReloadTicks) + " ticks at most)";
    if (own.Hits > uint64_t{own.WoundsDealt} + own.Kills)
      return "hits" + i + " " + n(own.Hits) + " > wounds_dealt" + i + " + kills" + i + " " +
             n(uint64_t{own.WoundsDealt} + own.Kills) + ": more hits than wounds and kills";
    if (own.Kills > other.Deaths)
      return "kills" + i + " " + n(own.Kills) + " > deaths" + o + " " + n(other.Deaths) + ": more kills than the other died";
    if (own.WoundsDealt > other.WoundsTaken)
      return "wounds_dealt" + i + " " + n(own.WoundsDealt) + " > wounds_taken" + o + " " + n(other.WoundsTaken) +
             ": more wounds dealt than the other took";
    // Four lives: three wounds, then the kill, then four lives again.
    if (own.WoundsTaken < 3ull * own.Deaths || own.WoundsTaken > 3ull * own.Deaths + 3)
      return "wounds_taken" + i + " " + n(own.WoundsTaken) + " with deaths" + i + " " + n(own.Deaths) +
             ": a player of four lives is wounded three times between two deaths";
    // A life is lost to a missile, or to the bodies touching: twice a tick at
    // most (each player checks its contacts in its tick).
    const uint64_t losses = uint64_t{own.WoundsTaken} + own.Deaths;
    if (losses > 2 * r.Ticks + own.Shots + other.Shots)
      return "deaths" + i + " " + n(own.Deaths) + " and wounds_taken" + i + " " + n(own.WoundsTaken) +
             ": more lives lost than " + Counted(r.Ticks, "tick") + (r.Ticks == 1 ? " allows" : " allow");
  }
  if (r.Contact) {
    const uint64_t deaths = uint64_t{r.Sides[0].Deaths} + r.Sides[1].Deaths;
    const uint64_t wounds = uint64_t{r.Sides[0].WoundsTaken} + r.Sides[1].WoundsTaken;
    if (!*r.Contact && (deaths > 0 || wounds > 0 || r.Sides[0].Shots > 0 || r.Sides[1].Shots > 0))
      return "contact 0, but shots, wounds or deaths: a game without contact has none";
    if ((deaths > 0) != (r.FirstKill > 0))
      return deaths > 0 ? "first_kill is empty, but somebody died" : "first_kill " + n(r.FirstKill) + ", but nobody died";
    if ((wounds > 0) != (r.FirstWound > 0))
      return wounds > 0 ? "first_wound is empty, but somebody was wounded"
                        : "first_wound " + n(r.FirstWound) + ", but nobody was wounded";
    if (r.FirstKill > r.Ticks) return "first_kill " + n(r.FirstKill) + " after the game's last tick " + n(r.Ticks);
    // The first to die was wounded three times first (four lives), at the
    // latest in the tick of the kill.
    if (r.FirstKill > 0 && r.FirstKill < r.FirstWound)
      return "first_kill " + n(r.FirstKill) + " before first_wound " + n(r.FirstWound) +
             ": a player of four lives is wounded three times before it is killed";
    // In the first tick no gun has reloaded, and the bodies touching take two
    // lives a tick at most: four take two ticks.
    if (r.FirstKill == 1)
      return "first_kill 1: four lives are not lost in one tick (no gun has reloaded, the bodies touching take "
             "two a tick at most)";
    if (r.FirstWound > r.Ticks) return "first_wound " + n(r.FirstWound) + " after the game's last tick " + n(r.Ticks);
  }
  return "";
}

}  // namespace

std::string ShellWord(const std::string &name) {
  // A name that starts with a dash would be read as an option, so "-x" becomes "./-x", the same
  // file as a path.
  const std::string s = name.starts_with("-") ? "./" + name : name;
  // An empty name is not plain, because unquoted it would vanish from the command; it comes out as
  // two quotes.
  const bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           std::string_view("_-./+:,@%").find(ch) != std::string_view::npos;
  });
  if (plain) return s;
  // Inside single quotes the shell reads every byte as itself but the quote,
  // which ends the quotes, stands escaped, and opens them again.
  std::string out = "'";
  // "don't" becomes 'don'\''t', which the shell joins into one word again.
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

std::string WatchCommand(const TGameRecord &r, const std::string &program) {
  return program + " --versus " + ShellWord(r.Bots[0]) + " " + ShellWord(r.Bots[1]) + " --seed " + std::to_string(r.Seed) +
         " --ticks " + std::to_string(r.Ticks);
}

std::string ListLine(const TGameRecord &r, const std::string &program) {
  const int w = r.Winner();
  std::string line = "game " + std::to_string(r.Index) + ": seed " + std::to_string(r.Seed) + ", " + r.Bots[0] +
                     " (slot 0) " + std::to_string(r.Sides[0].Kills) + ":" + std::to_string(r.Sides[1].Kills) + " " +
                     r.Bots[1] + " (slot 1), ";
  line += w < 0 ? std::string("a draw") : r.Bots[w] + " wins";
  if (r.FirstKill > 0) line += ", first kill at tick " + std::to_string(r.FirstKill);
  if (r.Contact && !*r.Contact) line += ", no contact";
  return line + ": " + WatchCommand(r, program);
}

namespace {

// The winner column: the winning bot's name, but for a bot named draw, which
// is written ./draw (the same file), so that draw always means a draw.
std::string WinnerField(const std::string &name) { return name == "draw" ? "./draw" : name; }

}  // namespace

// The strings are built piece by piece: g++ 12 warns wrongly (-Wrestrict)
// on "," + std::string(...) at -O3.
std::string CsvHeader() { return Joined(Layouts[Current]) + "\n"; }

namespace {

// Appends a column's field of a game's row. winner: r.Winner().
void AppendField(std::string &out, const TGameRecord &r, int winner, TColumn c, const std::string &program) {
  if (c >= Kills0Column && c < WinnerColumn) {
    const size_t k = c - Kills0Column;
    out += std::to_string(r.Sides[k / SideColumnCount].*SideColumns[k % SideColumnCount]);
    return;
  }
  switch (c) {
    case GameColumn: out += std::to_string(r.Index); break;
    case SeedColumn: out += std::to_string(r.Seed); break;
    case TicksColumn: out += std::to_string(r.Ticks); break;
    case Bot0Column:
    case Bot1Column: out += CsvField(r.Bots[c - Bot0Column]); break;
    case WinnerColumn: out += winner < 0 ? std::string("draw") : CsvField(WinnerField(r.Bots[winner])); break;
    case ContactColumn:
      if (r.Contact) out += *r.Contact ? '1' : '0';
      break;
    case FirstKillColumn:
      if (r.Contact && r.FirstKill > 0) out += std::to_string(r.FirstKill);
      break;
    case FirstWoundColumn:
      if (r.Contact && r.FirstWound > 0) out += std::to_string(r.FirstWound);
      break;
    case Hash0Column:
    case Hash1Column:
      if (const uint64_t hash = r.Hashes[c - Hash0Column]; hash != 0) out += HashText(hash);
      break;
    case CommandColumn: out += CsvField(WatchCommand(r, program)); break;
    default: break;
  }
}

}  // namespace

std::string CsvRow(const TGameRecord &r, const std::string &program) {
  const TColumnLayout &layout = Layouts[Current];
  const int w = r.Winner();
  std::string out;
  for (size_t i = 0; i < layout.Count; ++i) {
    if (i > 0) out += ',';
    AppendField(out, r, w, layout.Order[i], program);
  }
  out += '\n';
  return out;
}

uint64_t BotHash(const TBotRules &bot) {
  // FNV-1a, 64 bits; 0 stands for no hash.
  uint64_t h = 14695981039346656037ull;
  for (char ch : bot.Text) {
    h ^= static_cast<unsigned char>(ch);
    h *= 1099511628211ull;
  }
  return h == 0 ? 1 : h;
}

std::string HashText(uint64_t hash) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

std::vector<TGameRecord> ReadCsv(const std::string &text, const std::string &fileName,
                                 std::vector<size_t> *rowLines) {
  std::vector<TGameRecord> rows;
  TTextLines lines(text, CsvText, fileName);
  TCsvReader reader(lines);
  std::vector<std::string> f;
  size_t lineNo = 0;
  auto fail = [&](const std::string &why) { lines.Fail(lineNo, why); };
  // The layout of the header read: the current one, or an earlier or older one.
  const TColumnLayout *layout = nullptr;
  auto header = [&](const TColumnLayout &l) {
    if (f.size() != l.Count) return false;
    for (size_t i = 0; i < l.Count; ++i)
      if (f[i] != Columns[l.Order[i]].Name) return false;
    return true;
  };
  while (reader.Next(f, lineNo)) {
    // A header: the first record, and any record that repeats it (files
    // joined).
    if (!layout || (!f.empty() && f[0] == Columns[GameColumn].Name)) {
      const TColumnLayout *was = layout;
      layout = nullptr;
      for (TLayout l : {Current, Earlier, Older})
        if (header(Layouts[l])) {
          layout = &Layouts[l];
          break;
        }
      if (!layout) fail("not the header of a tournament's games (expected " + Joined(Layouts[Current]) + ")");
      if (was && was != layout) fail("a header of other columns than the first one of the file");
      continue;
    }
    const TColumnLayout &l = *layout;
    if (f.size() != l.Count)
      fail(Counted(f.size(), "field") + " where a game has " + std::to_string(l.Count));
    auto field = [&](TColumn c) -> const std::string & { return f[l.At[c]]; };
    auto number = [&](TColumn c, uint64_t least, uint64_t limit) {
      const std::string &s = field(c);
      uint64_t v = 0;
      if (!s.empty() && s[0] == '-') fail(std::string(Columns[c].Name) + ": '" + ShownText(s) + "' is negative");
      if (ParseDecimal(s, limit, v) != TDecimal::Ok || v < least)
        fail(std::string(Columns[c].Name) + ": '" + ShownText(s) + "' is not a number in " + std::to_string(least) +
             ".." + std::to_string(limit));
      return v;
    };
    TGameRecord r;
    r.Index = number(GameColumn, 0, UINT64_MAX);
    r.Seed = static_cast<uint32_t>(number(SeedColumn, 0, 4294967295u));
    r.Ticks = number(TicksColumn, 1, MaxTicks);
    r.Bots[0] = field(Bot0Column);
    r.Bots[1] = field(Bot1Column);
    if (r.Bots[0].empty() || r.Bots[1].empty()) fail("a bot without a name");
    if (r.Bots[0] == r.Bots[1])
      fail("the same bot " + ShownText(r.Bots[0]) + " in both slots: a tournament never plays that");
    for (size_t k = 0; k < 2 * SideColumnCount; ++k)
      r.Sides[k / SideColumnCount].*SideColumns[k % SideColumnCount] =
          static_cast<uint32_t>(number(static_cast<TColumn>(Kills0Column + k), 0, UINT32_MAX));
    // A bot named draw that won is written ./draw (an older CSV wrote draw).
    const int w = r.Winner();
    const std::string &winner = field(WinnerColumn);
    if (w < 0 ? winner != "draw" : winner != WinnerField(r.Bots[w]) && winner != r.Bots[w])
      fail("the winner '" + ShownText(winner) + "' does not follow from the kills");
    // Empty contact: unknown (a row of an older CSV written again).
    if (l.Has(ContactColumn)) {
      const std::string &contact = field(ContactColumn);
      if (contact.empty() && (!field(FirstKillColumn).empty() || !field(FirstWoundColumn).empty()))
        fail("first_kill and first_wound without contact");
      if (!contact.empty()) {
        if (contact != "0" && contact != "1") fail("contact: '" + ShownText(contact) + "' is neither 0 nor 1");
        r.Contact = contact == "1";
        r.FirstKill = field(FirstKillColumn).empty() ? 0 : number(FirstKillColumn, 1, MaxTicks);
        r.FirstWound = field(FirstWoundColumn).empty() ? 0 : number(FirstWoundColumn, 1, MaxTicks);
      }
    }
    if (l.Has(Hash0Column))
      for (int side = 0; side < 2; ++side) {
        const TColumn c = static_cast<TColumn>(Hash0Column + side);
        const std::string &h = field(c);
        if (h.empty()) continue;
        uint64_t v = 0;
        const bool hex = h.size() == 16 && std::all_of(h.begin(), h.end(), [&](char ch) {
          const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
          v = v * 16 + static_cast<uint64_t>(d < 0 ? 0 : d);
          return d >= 0;
        });
        if (!hex || v == 0)
          fail(std::string(Columns[c].Name) + ": '" + ShownText(h) + "' is not a bot's hash (16 hexadecimal digits)");
        r.Hashes[side] = v;
      }
    if (const std::string why = Impossible(r); !why.empty()) fail("a game cannot have " + why);
    rows.push_back(std::move(r));
    if (rowLines) rowLines->push_back(lineNo);
  }
  // Not even a header: no tournament wrote it (one stopped before its first
  // game writes the header).
  if (!layout) lines.Fail(1, "an empty file, not a tournament's games (no header: " + Joined(Layouts[Current]) + ")");
  return rows;
}

// The path doubles as the name used in error messages, and id is passed on to ReadTextFile.
std::vector<TGameRecord> ReadCsvFile(const std::string &path, TFileId *id, std::vector<size_t> *rowLines) {
  return ReadCsv(ReadTextFile(path, CsvText, id), path, rowLines);
}
