#include "base/printf.h"
#include "app/tournament_mode.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/stop_signals.h"
#include "base/safe_write.h"
#include "base/textfile.h"
#include "bot/builtin.h"
#include "tournament/held_rows.h"
#include "tournament/statistics.h"
#include "tournament/table.h"
#include "tournament/tournament.h"

namespace {

// ---- progress ---------------------------------------------------------------------

// Progress on stderr: a bar on a terminal, a line every tenth of the games
// otherwise; more(), when given, adds to it.
class TProgress {
 public:
  TProgress(uint64_t total, std::function<std::string()> more = {})
      : total_(total), more_(std::move(more)), tty_(isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
  void Done(uint64_t done) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const uint64_t total = std::max<uint64_t>(total_, 1);
    if (tty_ && done < total_ && seconds - shown_ < 0.1) return;
    shown_ = seconds;
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    const std::string more = more_ ? ", " + more_() : "";
    if (tty_) {
      constexpr uint64_t Width = 30;
      const uint64_t filled = Width * done / total;
      std::fprintf(stderr, "\r[%s%s] %llu/%s, %.1f games/s, %.0f s left%s ", std::string(filled, '#').c_str(),
                   std::string(Width - filled, '.').c_str(), static_cast<unsigned long long>(done),
                   Counted(total_, "game").c_str(), rate, left, more.c_str());
      if (done == total_) std::fputc('\n', stderr);
      bar_ = done < total_;
    } else if (done * 10 / total > tenths_) {
      tenths_ = done * 10 / total;
      std::fprintf(stderr, "skirmo: %llu of %s (%llu%%), %.1f games/s, %.0f s left%s\n",
                   static_cast<unsigned long long>(done), Counted(total_, "game").c_str(),
                   static_cast<unsigned long long>(done * 100 / total), rate, left, more.c_str());
    }
  }
  // The bar's line is ended.
  void End() {
    if (tty_ && bar_) std::fputc('\n', stderr);
    bar_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  uint64_t total_;
  std::function<std::string()> more_;
  bool tty_;
  Clock::time_point start_;
  double shown_ = -1;
  uint64_t tenths_ = 0;
  bool bar_ = false;
};

// ---- a run ------------------------------------------------------------------------

// The tournament of these bots as the options set it up; refused (status 2)
// before any game when it cannot be played.
TTournament SetUp(const TOptions &o, const std::vector<std::string> &names, const char *option) {
  // Caught from the start: a signal while the bots are read stops the run
  // before its first game, as it would a moment later.
  CatchStopSignals(o.Time);
  TTournament t;
  for (const std::string &name : names) {
    for (const TEntrant &e : t.Entrants)
      if (e.Name == name) throw ERefused{std::string("skirmo: ") + option + ": " + name + " is named twice"};
    const std::shared_ptr<const TBotRules> bot = BotOf(name);
    // A bot is what its file is, not how the file is named: the same file
    // by two paths is one bot (a copy of it is another).
    for (const TEntrant &e : t.Entrants) {
      std::error_code failed;
      if (e.Name != BuiltinBotWord && name != BuiltinBotWord && std::filesystem::equivalent(e.Name, name, failed))
        throw ERefused{std::string("skirmo: ") + option + ": " + e.Name + " and " + name +
                       " are the same file: one bot named twice"};
    }
    t.Entrants.push_back({name, bot, BotHash(*bot)});
  }
  t.Games = o.Games;
  t.Ticks = o.Ticks;
  t.Seed = o.Seed.value_or(1);
  if (static_cast<uint64_t>(t.Seed) + t.Games / 2 - 1 > 4294967295u)
    throw ERefused{"skirmo: --seed " + std::to_string(t.Seed) + ": " + Counted(t.Games / 2, "seed") +
                   " from it run past 4294967295"};
  try {
    GameCount(t);
  } catch (const std::overflow_error &) {
    throw ERefused{std::string("skirmo: ") + option + ": " + std::to_string(names.size()) + " bots of " +
                   Counted(t.Games, "game") + " a pair are more games than can be counted"};
  }
  t.Jobs = o.Jobs.value_or(DefaultJobs());
  t.Program = o.Program;
  CheckOutput("--csv", o.Csv, o);
  return t;
}

struct TRun {
  explicit TRun(const TTournament &t) : Csv(t) {}
  TTally Tally;
  TCsvRows Csv;  // --csv's rows, held a few bytes a game
  TTournamentEnd End;
  double Seconds = 0;
};

// Plays the tournament, every game reported to the tally, the CSV's text and
// (--list) stdout as it comes; decide(game, tally), when given, may end it.
TRun Play(const TOptions &o, const TTournament &t,
          const std::function<bool(const TGameRecord &, const TTally &)> &decide,
          const std::function<std::string()> &progressMore = {}) {
  TRun run(t);
  run.Tally.ExpectPerSeed(2 * MatchupCount(t));
  TProgress progress(GameCount(t), progressMore);
  // Said at once, so that whoever waits for the games to start knows.
  if (!isatty(STDERR_FILENO))
    std::fprintf(stderr, "skirmo: %s of %s on %s\n", Counted(GameCount(t), "game").c_str(),
                 Counted(t.Ticks, "tick").c_str(), Counted(t.Jobs, "thread").c_str());
  TRunHooks hooks;
  hooks.Stop = &StopRequested;
  hooks.Finished = [&](const TGameRecord &g) {
    // The CSV and the table hold the same games, also when memory runs
    // out in between.
    if (!o.Csv.empty()) run.Csv.Add(g);
    try {
      run.Tally.Add(g);
    } catch (const std::bad_alloc &) {
      if (!o.Csv.empty()) run.Csv.DropLast();
      throw;
    }
    if (o.List) std::cout << ListLine(g, t.Program) << "\n";
    const bool more = !decide || decide(g, run.Tally);
    progress.Done(run.Tally.Games());
    return more;
  };
  const auto start = std::chrono::steady_clock::now();
  run.End = RunTournament(t, hooks);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.End();
  if (o.List && run.Tally.Games() > 0) std::cout << "\n";
  std::cout.flush();
  return run;
}

// Why a run played fewer games than planned, with how far every matchup
// came: "stopped by Ctrl+C (SIGINT) after 20512 of 56000 games; ...".
std::string Shortfall(const TOptions &o, const TTournament &t, const TRun &run) {
  std::string why;
  if (run.End.Kind == TTournamentEnd::ThreadFailed)
    why = "stopped: " + run.End.Failure;
  else if (StopSignal.load())
    why = "stopped by " + SignalWords(StopSignal.load());
  else if (TimeUp.load())
    why = "stopped after --time " + SecondsText(*o.Time) + " s";
  else
    why = "stopped";
  const uint64_t played = run.End.Reported, total = GameCount(t), matchups = MatchupCount(t);
  why += " after " + std::to_string(played) + " of " + Counted(total, "game");
  // A prefix of the plan: every matchup has played `round` pairs, the first
  // `ahead` one more, and the next one may have played one game of it.
  const uint64_t round = played / (2 * matchups), ahead = played % (2 * matchups) / 2;
  why += "; pairs played per matchup: ";
  if (ahead == 0)
    why += std::to_string(round) + (matchups == 1 ? "" : " each");
  else
    why += std::to_string(round + 1) + " (" + Counted(ahead, "matchup") + "), " + std::to_string(round) + " (" +
           Counted(matchups - ahead, "matchup") + ")";
  if (played % 2 == 1) why += ", and one incomplete pair";
  return why;
}

// Writes the CSV (before the table: a reader of stdout that went away with
// Ctrl+C takes the table, not the rows, with it). Returns 1 when it could
// not be written where asked, else 0.
int WriteCsv(const std::string &path, const TTextSource &text) {
  if (const std::string failure = SaveOrFallback(path, text, CsvOutput); !failure.empty()) {
    std::cerr << "skirmo: " << failure << "\n";
    return 1;
  }
  return 0;
}

int WriteCsv(const std::string &path, const std::string &text) {
  return WriteCsv(path, TTextSource([&text](const std::function<void(std::string_view)> &out) { out(text); }));
}

int WriteCsv(const TOptions &o, const TRun &run) {
  if (o.Csv.empty()) return 0;
  return WriteCsv(o.Csv, TTextSource([&run](const std::function<void(std::string_view)> &out) { run.Csv.Write(out); }));
}

// The games of CSVs in one: by seed, the rows of a seed in the order they
// came, numbered from 0. A tournament plays round after round of seeds, so
// the CSVs of its seed ranges (scripts/tournament_parallel.sh's shards) make
// the CSV of the tournament played at once.
std::string MergedCsv(std::vector<TReadGame> games, const std::string &program) {
  std::stable_sort(games.begin(), games.end(),
                   [](const TReadGame &a, const TReadGame &b) { return a.Game.Seed < b.Game.Seed; });
  std::string csv = CsvHeader();
  uint64_t index = 0;
  for (TReadGame &g : games) {
    g.Game.Index = index++;
    csv += CsvRow(g.Game, program);
  }
  return csv;
}

std::string TimeLine(const TRun &run, const TTournament &t) {
  const uint64_t games = run.Tally.Games();
  const std::string buf = Printf(" in %.2f s on %s: %.1f games per second\n", run.Seconds,
                Counted(t.Jobs, "thread").c_str(), run.Seconds > 0 ? static_cast<double>(games) / run.Seconds : 0.0);
  return Counted(games, "game") + buf;
}

}  // namespace

int TournamentMode(const TOptions &o) {
  const TTournament t = SetUp(o, o.Tournament, "--tournament");
  if (o.DryRun) return 0;
  const TRun run = Play(o, t, {});
  const bool partial = run.End.Kind != TTournamentEnd::Complete;
  int status = WriteCsv(o, run);
  const std::string shortfall = partial ? Shortfall(o, t, run) : "";
  if (partial) std::cout << "The table is partial: " << shortfall << ".\n";
  std::cout << run.Tally.Table(shortfall) << "\n" << TimeLine(run, t);
  std::cout.flush();
  if (run.End.Kind == TTournamentEnd::ThreadFailed) {
    std::cerr << "skirmo: " << run.End.Failure << "\n";
    status = 1;
  }
  if (const int signal = SignalStatus()) status = signal;
  return status;
}

int SprtMode(const TOptions &o) {
  const TTournament t = SetUp(o, o.SprtBots, "--sprt");
  if (o.DryRun) return 0;
  const std::string &a = o.SprtBots[0], &b = o.SprtBots[1];
  TSprt sprt;
  sprt.Elo0 = o.Elo0;
  sprt.Elo1 = o.Elo1;
  sprt.Alpha = o.Alpha;
  sprt.Beta = o.Beta;
  // Decided on whole pairs in seed order: the second game of each.
  TPentanomial pairs;
  double llr = 0;
  TSprt::TVerdict verdict = TSprt::Undecided;
  const TRun run = Play(
      o, t,
      [&](const TGameRecord &g, const TTally &tally) {
        if (g.Index % 2 == 0) return true;
        pairs = tally.PairsOf(a, b);
        llr = PentanomialLlr(pairs, sprt.Elo0, sprt.Elo1);
        verdict = sprt.Judge(llr);
        return verdict == TSprt::Undecided;
      },
      [&] {
        return Printf("LLR %.2f (%.2f, %.2f)", llr, sprt.Lower(), sprt.Upper());
      });
  const bool partial = run.End.Kind != TTournamentEnd::Complete && run.End.Kind != TTournamentEnd::Decided;
  int status = WriteCsv(o, run);
  const std::string shortfall = partial ? Shortfall(o, t, run) : "";
  const uint64_t games = run.Tally.Games();
  std::cout << run.Tally.Table(shortfall) << "\n";
  const TPairEstimate e = EstimatePairs(pairs);
  std::string buf = Printf("SPRT of %s against %s: ELO0 %g against ELO1 %g (logistic Elo), alpha %g, beta %g\n",
                a.c_str(), b.c_str(), sprt.Elo0, sprt.Elo1, sprt.Alpha, sprt.Beta);
  std::cout << buf << "Verdict: ";
  // An Elo as the command line gave it, signed: "+10", "0", "-2.5".
  auto signedElo = [](double v) { return v == 0 ? std::string("0") : Printf("%+g", v); };
  switch (verdict) {
    case TSprt::Stronger:
      std::cout << "ELO1 (" << signedElo(sprt.Elo1) << ") accepted against ELO0 (" << signedElo(sprt.Elo0)
                << "): " << a << " is likely the stronger";
      break;
    case TSprt::Weaker: std::cout << "ELO0 accepted: " << a << " is not shown to be stronger"; break;
    case TSprt::Undecided:
      std::cout << "undecided after " << Counted(games, "game") << " ("
                << (partial ? shortfall : std::string("--games ran out")) << ")";
      break;
  }
  std::cout << Printf("; alpha %g, beta %g\n", sprt.Alpha, sprt.Beta);
  std::cout << Printf("LLR %.3f, bounds %.3f and %.3f\n", llr, sprt.Lower(), sprt.Upper());
  if (e.Pairs > 0) {
    const TSequentialEstimate s = SequentialEstimate(pairs, sprt, verdict);
    // A test that stopped about as soon as its LLR can (no strength would
    // have stopped it much sooner) bounds the difference on one side only.
    const bool above = std::isinf(s.EloHigh) && !std::isinf(s.EloLow), below = std::isinf(s.EloLow) && !std::isinf(s.EloHigh);
    if (above || below)
      std::cout << Printf("Elo difference at %s %s (95%%), LOS %.1f%%: sequential estimates, the stopping rule "
                          "accounted for (the test stopped about as soon as its LLR can, so how much %s these games "
                          "cannot say; docs/statistics.md)\n",
                          above ? "least" : "most", EloText(above ? s.EloLow : s.EloHigh).c_str(), 100 * s.Los,
                          above ? "stronger" : "weaker");
    else
      std::cout << Printf("Elo difference %s [%s, %s] (95%%), LOS %.1f%%: sequential estimates, the stopping rule "
                          "accounted for (median-unbiased; docs/statistics.md)\n",
                          EloText(s.Elo).c_str(), EloText(s.EloLow).c_str(), EloText(s.EloHigh).c_str(), 100 * s.Los);
    std::cout << Printf("Fixed-sample figures, as if %s had been planned (read where the test stopped, they lean "
                        "toward its verdict): Elo %s [%s, %s], LOS %.1f%%\n",
                        Counted(e.Pairs, "pair").c_str(), EloText(e.Elo).c_str(), EloText(e.EloLow).c_str(),
                        EloText(e.EloHigh).c_str(), 100 * e.Los);
  }
  std::cout << "Pairs LL LD DD+WL WD WW (" << a << "'s points 0, 1/2, 1, 3/2, 2): " << pairs.Count[0] << " "
            << pairs.Count[1] << " " << pairs.Count[2] << " " << pairs.Count[3] << " " << pairs.Count[4] << "\n";
  std::cout << "Games played: " << games << " (" << Counted(pairs.Pairs(), "pair") << ")\n\n" << TimeLine(run, t);
  std::cout.flush();
  status = status ? status : verdict == TSprt::Stronger ? 0 : verdict == TSprt::Weaker ? 3 : 4;
  if (run.End.Kind == TTournamentEnd::ThreadFailed) {
    std::cerr << "skirmo: " << run.End.Failure << "\n";
    status = 1;
  }
  if (const int signal = SignalStatus()) status = signal;
  return status;
}

int TableMode(const TOptions &o) {
  CheckOutput("--csv", o.Csv, o);
  std::vector<TReadGame> games;
  for (const std::string &path : o.Table) {
    try {
      std::vector<size_t> lines;
      const std::vector<TGameRecord> rows = ReadCsvFile(path, nullptr, &lines);
      for (size_t i = 0; i < rows.size(); ++i) games.push_back({rows[i], path, lines[i]});
    } catch (const ETextError &e) {
      throw ERefused{e.what()};
    }
  }
  // The table names each bot by what it is; the merged CSV keeps the rows'
  // own names.
  std::vector<TReadGame> named = games;
  try {
    IdentifyBots(named);
    CheckMerge(named);
  } catch (const std::runtime_error &e) {
    throw ERefused{std::string("skirmo: --table: ") + e.what()};
  }
  TTally tally;
  for (const TReadGame &g : named) tally.Add(g.Game);
  named.clear();
  int status = 0;
  if (!o.Csv.empty()) status = WriteCsv(o.Csv, MergedCsv(std::move(games), o.Program));
  std::cout << tally.Table();
  return status;
}
