#include "tournament/tournament.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/csv.h"
#include "base/decimal.h"
#include "game/frame.h"
#include "game/start.h"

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
      break;
    case TPlayEvent::Killed:
      ++self.Deaths;
      if (other) ++other->Kills;
      break;
  }
  if (other && e.Kind != TPlayEvent::Shot && e.Missile >= 0) ++other->Hits;
}

TGameRecord PlayMatch(const TEntrant &slot0, const TEntrant &slot1, uint32_t seed, uint64_t ticks) {
  TGameRecord r;
  r.Seed = seed;
  r.Bots[0] = slot0.Name;
  r.Bots[1] = slot1.Name;
  TScoreKeeper keeper;
  const TGameSinks sinks{nullptr, &keeper};
  TGame game;
  StartGame(game, seed, TLineup{slot0.Bot, slot1.Bot}, sinks);
  // Nobody holds a key: two bots play. As in the window, an error ends its
  // tick and the game goes on.
  PlayTicks(
      game, sinks, ticks,
      [](unsigned &keys) {
        keys = 0;
        return true;
      },
      [](const TGame &, const TTickError *) {});
  r.Ticks = game.Ticks;
  r.Sides[0] = keeper.Sides[0];
  r.Sides[1] = keeper.Sides[1];
  return r;
}

// ---- many games -----------------------------------------------------------------

std::vector<TPlannedGame> PlanGames(const TTournament &t) {
  std::vector<TPlannedGame> plan;
  for (size_t i = 0; i < t.Entrants.size(); ++i)
    for (size_t j = i + 1; j < t.Entrants.size(); ++j)
      for (uint64_t g = 0; g < t.Games; ++g) {
        const auto seed = static_cast<uint32_t>(t.Seed + g / 2);
        const bool swapped = g % 2 == 1;
        plan.push_back({plan.size(), seed, swapped ? j : i, swapped ? i : j});
      }
  return plan;
}

std::vector<TGameRecord> RunTournament(const TTournament &t, const std::atomic<bool> &stop,
                                       const std::function<void(uint64_t, uint64_t)> &done) {
  const std::vector<TPlannedGame> plan = PlanGames(t);
  std::vector<std::optional<TGameRecord>> results(plan.size());
  std::atomic<uint64_t> next{0};
  std::mutex lock;
  uint64_t finished = 0;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        const uint64_t i = next.fetch_add(1);
        if (i >= plan.size()) return;
        const TPlannedGame &p = plan[i];
        TGameRecord r = PlayMatch(t.Entrants[p.Slot0], t.Entrants[p.Slot1], p.Seed, t.Ticks);
        r.Index = p.Index;
        results[i] = std::move(r);
        const std::lock_guard<std::mutex> guard(lock);
        ++finished;
        if (done) done(finished, plan.size());
      }
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
    }
  };
  const unsigned jobs = std::max(1u, t.Jobs);
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (std::thread &thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  std::vector<TGameRecord> out;
  for (auto &r : results)
    if (r) out.push_back(std::move(*r));
  return out;
}

// ---- the CSV --------------------------------------------------------------------

namespace {

const char *const Columns[] = {"game",          "seed",          "ticks",  "bot0",   "bot1",          "kills0",
                               "deaths0",       "wounds_dealt0", "wounds_taken0",     "shots0", "hits0",
                               "kills1",        "deaths1",       "wounds_dealt1",     "wounds_taken1", "shots1",
                               "hits1",         "winner",        "command"};
constexpr size_t ColumnCount = std::size(Columns);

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

std::string WatchCommand(const TGameRecord &r) {
  return "skirmo --versus " + ShellWord(r.Bots[0]) + " " + ShellWord(r.Bots[1]) + " --seed " + std::to_string(r.Seed);
}

// The strings are built piece by piece: g++ 12 warns wrongly (-Wrestrict)
// on "," + std::string(...) at -O3.
std::string CsvHeader() {
  std::string out;
  for (const char *c : Columns) {
    if (!out.empty()) out += ',';
    out += c;
  }
  return out + "\n";
}

std::string CsvRow(const TGameRecord &r) {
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
  out += w < 0 ? std::string("draw") : CsvField(r.Bots[w]);
  out += ',';
  out += CsvField(WatchCommand(r));
  out += '\n';
  return out;
}

std::vector<TGameRecord> ReadCsv(const std::string &text, const std::string &fileName) {
  std::vector<TGameRecord> rows;
  TTextLines lines(text, CsvText, fileName);
  TCsvReader reader(lines);
  std::vector<std::string> f;
  size_t lineNo = 0;
  auto fail = [&](const std::string &why) { lines.Fail(lineNo, why); };
  bool first = true;
  while (reader.Next(f, lineNo)) {
    if (first || (f.size() == ColumnCount && f[0] == Columns[0])) {
      first = false;
      for (size_t i = 0; i < ColumnCount; ++i)
        if (i >= f.size() || f[i] != Columns[i])
          fail("not the header of a tournament's games (expected " + CsvHeader().substr(0, CsvHeader().size() - 1) + ")");
      continue;
    }
    if (f.size() != ColumnCount)
      fail(std::to_string(f.size()) + " fields where a game has " + std::to_string(ColumnCount));
    auto number = [&](size_t i, uint64_t limit) {
      uint64_t v = 0;
      if (ParseDecimal(f[i], limit, v) != TDecimal::Ok)
        fail(std::string(Columns[i]) + ": '" + ShownText(f[i]) + "' is not a number in 0.." + std::to_string(limit));
      return v;
    };
    TGameRecord r;
    r.Index = number(0, UINT64_MAX);
    r.Seed = static_cast<uint32_t>(number(1, 4294967295u));
    r.Ticks = number(2, UINT64_MAX);
    r.Bots[0] = f[3];
    r.Bots[1] = f[4];
    for (int side = 0; side < 2; ++side) {
      uint32_t *v[] = {&r.Sides[side].Kills, &r.Sides[side].Deaths, &r.Sides[side].WoundsDealt,
                       &r.Sides[side].WoundsTaken, &r.Sides[side].Shots, &r.Sides[side].Hits};
      for (size_t k = 0; k < 6; ++k) *v[k] = static_cast<uint32_t>(number(5 + 6 * side + k, UINT32_MAX));
    }
    const int w = r.Winner();
    if (f[17] != (w < 0 ? std::string("draw") : r.Bots[w]))
      fail("the winner '" + ShownText(f[17]) + "' does not follow from the kills");
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<TGameRecord> ReadCsvFile(const std::string &path, TFileId *id) {
  return ReadCsv(ReadTextFile(path, CsvText, id), path);
}

// ---- the table ------------------------------------------------------------------

void WilsonInterval(double p, double n, double &low, double &high) {
  if (n <= 0) {
    low = 0;
    high = 1;
    return;
  }
  const double z = 1.959963984540054, z2 = z * z;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

namespace {

struct TTally {
  uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0;
  uint64_t Kills = 0, Deaths = 0, WoundsDealt = 0, WoundsTaken = 0, Shots = 0, Hits = 0;
  void Add(const TSideCounts &own, int result) {
    ++Games;
    (result > 0 ? Wins : result == 0 ? Draws : Losses)++;
    Kills += own.Kills;
    Deaths += own.Deaths;
    WoundsDealt += own.WoundsDealt;
    WoundsTaken += own.WoundsTaken;
    Shots += own.Shots;
    Hits += own.Hits;
  }
};

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

std::string Share(const TTally &t) {
  const double points = static_cast<double>(t.Wins) + static_cast<double>(t.Draws) / 2;
  const double n = static_cast<double>(t.Games);
  const double p = n > 0 ? points / n : 0;
  double low, high;
  WilsonInterval(p, n, low, high);
  return Format("%7.1f %6.1f%%  [%5.1f%%, %5.1f%%]", points, 100 * p, 100 * low, 100 * high);
}

std::string Name(const std::string &name, size_t width) {
  // Names are shown whole; the columns after a long one move right.
  return name.size() >= width ? name + " " : name + std::string(width - name.size(), ' ');
}

}  // namespace

std::string ResultTable(const std::vector<TGameRecord> &games, bool partial) {
  std::map<std::string, TTally> bots;
  std::map<std::pair<std::string, std::string>, TTally> pairs;
  uint64_t minTicks = UINT64_MAX, maxTicks = 0;
  uint32_t minSeed = UINT32_MAX, maxSeed = 0;
  for (const TGameRecord &r : games) {
    const int w = r.Winner();
    for (int side = 0; side < 2; ++side) {
      const int result = w < 0 ? 0 : w == side ? 1 : -1;
      bots[r.Bots[side]].Add(r.Sides[side], result);
      // Head to head, from the side of the name that sorts first.
      if (r.Bots[side] < r.Bots[1 - side] || (r.Bots[side] == r.Bots[1 - side] && side == 0))
        pairs[{r.Bots[side], r.Bots[1 - side]}].Add(r.Sides[side], result);
    }
    minTicks = std::min(minTicks, r.Ticks);
    maxTicks = std::max(maxTicks, r.Ticks);
    minSeed = std::min(minSeed, r.Seed);
    maxSeed = std::max(maxSeed, r.Seed);
  }
  size_t width = 12;
  for (const auto &[name, tally] : bots) width = std::max(width, name.size() + 2);
  std::string out;
  if (games.empty()) return std::string(partial ? "Partial: stopped before any game ended.\n" : "No games.\n");
  out += Format("%s%zu bots, %zu games of ", partial ? "PARTIAL (stopped early): " : "", bots.size(), games.size());
  out += minTicks == maxTicks ? std::to_string(maxTicks) : std::to_string(minTicks) + " to " + std::to_string(maxTicks);
  out += Format(" ticks, seeds %u to %u; a game is won by more kills, else drawn; points: a win 1, a draw 1/2\n\n",
                minSeed, maxSeed);
  const std::string head = Name("bot", width) +
                           "games  wins draws losses  points  share   95% interval     kills deaths  wounds dealt taken  "
                           "shots hits/shot\n";
  out += head;
  for (const auto &[name, t] : bots) {
    out += Name(name, width);
    out += Format("%5llu %5llu %5llu %6llu ", static_cast<unsigned long long>(t.Games),
                  static_cast<unsigned long long>(t.Wins), static_cast<unsigned long long>(t.Draws),
                  static_cast<unsigned long long>(t.Losses));
    out += Share(t);
    out += Format(" %7llu %6llu  %12llu %5llu %6llu %9s\n", static_cast<unsigned long long>(t.Kills),
                  static_cast<unsigned long long>(t.Deaths), static_cast<unsigned long long>(t.WoundsDealt),
                  static_cast<unsigned long long>(t.WoundsTaken), static_cast<unsigned long long>(t.Shots),
                  t.Shots ? Format("%.3f", static_cast<double>(t.Hits) / static_cast<double>(t.Shots)).c_str() : "-");
  }
  out += "\nhead to head (the first bot's games)\n";
  size_t pairWidth = 20;
  for (const auto &[pair, t] : pairs) pairWidth = std::max(pairWidth, pair.first.size() + pair.second.size() + 6);
  out += Name("", pairWidth) + "games  wins draws losses  points  share   95% interval     kills deaths\n";
  for (const auto &[pair, t] : pairs) {
    out += Name(pair.first + " vs " + pair.second, pairWidth);
    out += Format("%5llu %5llu %5llu %6llu ", static_cast<unsigned long long>(t.Games),
                  static_cast<unsigned long long>(t.Wins), static_cast<unsigned long long>(t.Draws),
                  static_cast<unsigned long long>(t.Losses));
    out += Share(t);
    out += Format(" %7llu %6llu\n", static_cast<unsigned long long>(t.Kills), static_cast<unsigned long long>(t.Deaths));
  }
  return out;
}
