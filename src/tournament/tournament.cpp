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
  return n < 2 ? 0 : n * (n - 1) / 2;
}

uint64_t GameCount(const TTournament &t) {
  const uint64_t matchups = MatchupCount(t);
  if (matchups != 0 && t.Games > UINT64_MAX / matchups)
    throw std::overflow_error("more games than a 64-bit count holds");
  return matchups * t.Games;
}

TPlannedGame PlannedGame(const TTournament &t, uint64_t index) {
  const uint64_t matchups = MatchupCount(t);
  const uint64_t round = index / (2 * matchups);
  uint64_t m = index % (2 * matchups) / 2;
  const bool swapped = index % 2 == 1;
  size_t first = 0, second = 1;
  for (size_t i = 0; i + 1 < t.Entrants.size(); ++i) {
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

// The columns of a game's row. Rows of an earlier CSV lack the bots'
// hashes; rows of an older one also contact, first_kill and first_wound.
const char *const Columns[] = {"game",          "seed",          "ticks",   "bot0",          "bot1",
                               "kills0",        "deaths0",       "wounds_dealt0",   "wounds_taken0", "shots0",
                               "hits0",         "kills1",        "deaths1", "wounds_dealt1", "wounds_taken1",
                               "shots1",        "hits1",         "winner",  "contact",       "first_kill",
                               "first_wound",   "hash0",         "hash1",   "command"};
constexpr size_t ColumnCount = std::size(Columns);
// An earlier CSV's columns: the same but hash0 and hash1.
const char *const EarlierColumns[] = {"game",          "seed",          "ticks",   "bot0",          "bot1",
                                      "kills0",        "deaths0",       "wounds_dealt0",   "wounds_taken0", "shots0",
                                      "hits0",         "kills1",        "deaths1", "wounds_dealt1", "wounds_taken1",
                                      "shots1",        "hits1",         "winner",  "contact",       "first_kill",
                                      "first_wound",   "command"};
constexpr size_t EarlierColumnCount = std::size(EarlierColumns);
const char *const OlderColumns[] = {"game",    "seed",          "ticks",         "bot0",   "bot1",
                                    "kills0",  "deaths0",       "wounds_dealt0", "wounds_taken0", "shots0",
                                    "hits0",   "kills1",        "deaths1",       "wounds_dealt1", "wounds_taken1",
                                    "shots1",  "hits1",         "winner",        "command"};
constexpr size_t OlderColumnCount = std::size(OlderColumns);

// The longest game a tournament plays (--ticks).
constexpr uint64_t MaxTicks = 1000000000;

std::string Joined(const char *const *columns, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += columns[i];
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
  const std::string s = name.starts_with("-") ? "./" + name : name;
  const bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           std::string_view("_-./+:,@%").find(ch) != std::string_view::npos;
  });
  if (plain) return s;
  // Inside single quotes the shell reads every byte as itself but the quote,
  // which ends the quotes, stands escaped, and opens them again.
  std::string out = "'";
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
std::string CsvHeader() { return Joined(Columns, ColumnCount) + "\n"; }

std::string CsvRow(const TGameRecord &r, const std::string &program) {
  std::string out = std::to_string(r.Index);
  for (const std::string &field : {std::to_string(r.Seed), std::to_string(r.Ticks), CsvField(r.Bots[0]),
                                   CsvField(r.Bots[1])}) {
    out += ',';
    out += field;
  }
  for (const TSideCounts &s : r.Sides)
    for (uint32_t v : {s.Kills, s.Deaths, s.WoundsDealt, s.WoundsTaken, s.Shots, s.Hits}) {
      out += ',';
      out += std::to_string(v);
    }
  const int w = r.Winner();
  out += ',';
  out += w < 0 ? std::string("draw") : CsvField(WinnerField(r.Bots[w]));
  out += ',';
  if (r.Contact) out += *r.Contact ? '1' : '0';
  out += ',';
  if (r.Contact && r.FirstKill > 0) out += std::to_string(r.FirstKill);
  out += ',';
  if (r.Contact && r.FirstWound > 0) out += std::to_string(r.FirstWound);
  for (uint64_t hash : r.Hashes) {
    out += ',';
    if (hash != 0) out += HashText(hash);
  }
  out += ',';
  out += CsvField(WatchCommand(r, program));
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
  // The columns of the header read, the current one or the older one.
  const char *const *columns = nullptr;
  size_t count = 0;
  auto header = [&](const char *const *c, size_t n) {
    if (f.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (f[i] != c[i]) return false;
    return true;
  };
  while (reader.Next(f, lineNo)) {
    // A header: the first record, and any record that repeats it (files
    // joined).
    if (!columns || (!f.empty() && f[0] == Columns[0])) {
      const char *const *was = columns;
      if (header(Columns, ColumnCount)) {
        columns = Columns;
        count = ColumnCount;
      } else if (header(EarlierColumns, EarlierColumnCount)) {
        columns = EarlierColumns;
        count = EarlierColumnCount;
      } else if (header(OlderColumns, OlderColumnCount)) {
        columns = OlderColumns;
        count = OlderColumnCount;
      } else {
        fail("not the header of a tournament's games (expected " + Joined(Columns, ColumnCount) + ")");
      }
      if (was && was != columns) fail("a header of other columns than the first one of the file");
      continue;
    }
    if (f.size() != count)
      fail(Counted(f.size(), "field") + " where a game has " + std::to_string(count));
    auto number = [&](size_t i, uint64_t least, uint64_t limit) {
      uint64_t v = 0;
      if (!f[i].empty() && f[i][0] == '-') fail(std::string(columns[i]) + ": '" + ShownText(f[i]) + "' is negative");
      if (ParseDecimal(f[i], limit, v) != TDecimal::Ok || v < least)
        fail(std::string(columns[i]) + ": '" + ShownText(f[i]) + "' is not a number in " + std::to_string(least) +
             ".." + std::to_string(limit));
      return v;
    };
    TGameRecord r;
    r.Index = number(0, 0, UINT64_MAX);
    r.Seed = static_cast<uint32_t>(number(1, 0, 4294967295u));
    r.Ticks = number(2, 1, MaxTicks);
    r.Bots[0] = f[3];
    r.Bots[1] = f[4];
    if (r.Bots[0].empty() || r.Bots[1].empty()) fail("a bot without a name");
    if (r.Bots[0] == r.Bots[1])
      fail("the same bot " + ShownText(r.Bots[0]) + " in both slots: a tournament never plays that");
    for (int side = 0; side < 2; ++side) {
      uint32_t *v[] = {&r.Sides[side].Kills, &r.Sides[side].Deaths, &r.Sides[side].WoundsDealt,
                       &r.Sides[side].WoundsTaken, &r.Sides[side].Shots, &r.Sides[side].Hits};
      for (size_t k = 0; k < 6; ++k) *v[k] = static_cast<uint32_t>(number(5 + 6 * side + k, 0, UINT32_MAX));
    }
    // A bot named draw that won is written ./draw (an older CSV wrote draw).
    const int w = r.Winner();
    if (w < 0 ? f[17] != "draw" : f[17] != WinnerField(r.Bots[w]) && f[17] != r.Bots[w])
      fail("the winner '" + ShownText(f[17]) + "' does not follow from the kills");
    // Empty contact: unknown (a row of an older CSV written again).
    const bool contact = columns != OlderColumns;
    if (contact && f[18].empty() && (!f[19].empty() || !f[20].empty()))
      fail("first_kill and first_wound without contact");
    if (contact && !f[18].empty()) {
      if (f[18] != "0" && f[18] != "1") fail("contact: '" + ShownText(f[18]) + "' is neither 0 nor 1");
      r.Contact = f[18] == "1";
      r.FirstKill = f[19].empty() ? 0 : number(19, 1, MaxTicks);
      r.FirstWound = f[20].empty() ? 0 : number(20, 1, MaxTicks);
    }
    if (count == ColumnCount)
      for (int side = 0; side < 2; ++side) {
        const std::string &h = f[21 + static_cast<size_t>(side)];
        if (h.empty()) continue;
        uint64_t v = 0;
        const bool hex = h.size() == 16 && std::all_of(h.begin(), h.end(), [&](char ch) {
          const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
          v = v * 16 + static_cast<uint64_t>(d < 0 ? 0 : d);
          return d >= 0;
        });
        if (!hex || v == 0)
          fail(std::string(Columns[21 + side]) + ": '" + ShownText(h) + "' is not a bot's hash (16 hexadecimal digits)");
        r.Hashes[side] = v;
      }
    if (const std::string why = Impossible(r); !why.empty()) fail("a game cannot have " + why);
    rows.push_back(std::move(r));
    if (rowLines) rowLines->push_back(lineNo);
  }
  // Not even a header: no tournament wrote it (one stopped before its first
  // game writes the header).
  if (!columns) lines.Fail(1, "an empty file, not a tournament's games (no header: " + Joined(Columns, ColumnCount) + ")");
  return rows;
}

std::vector<TGameRecord> ReadCsvFile(const std::string &path, TFileId *id, std::vector<size_t> *rowLines) {
  return ReadCsv(ReadTextFile(path, CsvText, id), path, rowLines);
}
