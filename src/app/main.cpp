// Program entry: the command line, then the game in its windows or, with
// --headless, a scripted game without any; --dot, --bot-text and --check
// print and exit.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/cmdline.h"
#include "base/random.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "log/writelog.h"
#include "qt/windowed.h"
#include "replay/headless.h"
#include "replay/lineup.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "replay/trace.h"
#include "session/frame_stats.h"
#include "tournament/tournament.h"
#include "watch/automata_dot.h"
#include "watch/automaton_text.h"

namespace {

// A file or a command line that cannot be used: the message is said, and the
// program ends with status 2 before anything is written.
struct ERefused {
  std::string Message;
};

// A bot named on the command line: a bot file, or the word for the built-in one.
std::shared_ptr<const TBotRules> BotOf(const std::string &path) {
  if (path == BuiltinBotWord) return BuiltinBotShared();
  try {
    return LoadBot(path);
  } catch (const EBotError &e) {
    throw ERefused{e.what()};
  }
}

// The lineup of --versus A B.
TLineup VersusOf(const TOptions &o) { return TLineup{BotOf(o.Versus[0]), BotOf(o.Versus[1])}; }

// The script of a replay or a headless run, and who plays it: the bots it
// carries, or the one of --bot, which replaces the recording's and says so.
TScript ScriptOf(const std::string &path, const TOptions &o, TLineup &lineup) {
  TScript script;
  try {
    script = LoadScript(path);
    lineup = LineupOf(script, path);
  } catch (const EScriptError &e) {
    throw ERefused{e.what()};
  } catch (const EBotError &e) {
    throw ERefused{e.what()};
  }
  // Said only once the bots given instead have been read: a refused one
  // replaces nothing.
  if (!o.Bot.empty()) {
    lineup.Slot1 = BotOf(o.Bot);
    if (script.Bots[1])
      std::cerr << "skirmo: --bot " << o.Bot << " plays instead of the bot recorded in " << path << "\n";
  }
  if (!o.Versus.empty()) {
    lineup = VersusOf(o);
    if (script.Bots[0] || script.Bots[1])
      std::cerr << "skirmo: --versus " << o.Versus[0] << " " << o.Versus[1] << " play instead of the bots recorded in "
                << path << "\n";
  }
  return script;
}

// The files the run reads or appends to, which none of its outputs may
// replace.
std::vector<TRunFile> RunFiles(const TOptions &o) {
  std::vector<TRunFile> files;
  auto bot = [&files](const std::string &path) {
    if (path != BuiltinBotWord) files.push_back({path, "the bot file " + path + ", which the run reads"});
  };
  if (!o.Bot.empty()) bot(o.Bot);
  for (const std::string &path : o.Versus) bot(path);
  for (const std::string &path : o.Tournament) bot(path);
  for (const std::string &path : {o.Replay, o.Headless})
    if (!path.empty()) files.push_back({path, "the script " + path + ", which the run plays"});
  // A tournament writes no log.txt.
  if (o.Tournament.empty()) files.push_back({"log.txt", "log.txt, which the run appends to"});
  return files;
}

// A file that the run will write, tried before anything else is.
void CheckOutput(const char *option, const std::string &path, const TOptions &o) {
  if (path.empty()) return;
  if (const std::string reason = CheckOutputFile(path, RunFiles(o)); !reason.empty())
    throw ERefused{std::string("skirmo: ") + option + " " + path + ": " + reason};
}

int Headless(const TOptions &o) {
  TLineup lineup;
  const TScript script = ScriptOf(o.Headless, o, lineup);
  CheckOutput("--trace", o.Trace, o);
  const auto start = std::chrono::steady_clock::now();
  THeadlessResult result;
  std::string traceFailure;
  bool logIncomplete = false;
  try {
    // Nobody watches log.txt during a batch run: it is written in blocks, and
    // whatever is gathered is written before the program ends.
    TLogFile log("log.txt", true);
    log.Lost = "the run goes on, and the messages that miss the file are lost (the exit status will be 1)";
    std::optional<TTraceWriter> trace;
    if (!o.Trace.empty()) trace.emplace(o.Trace);
    result = RunHeadless(script, &log, trace ? &*trace : nullptr, lineup);
    log.Flush();
    logIncomplete = log.Incomplete();
    if (trace) traceFailure = trace->Close();
  } catch (const std::exception &e) {
    std::cerr << "skirmo: " << e.what() << "\n";
    return 1;
  }
  if (!traceFailure.empty()) std::cerr << "skirmo: " << traceFailure << "\n";
  if (o.Stats)
    std::cerr << HeadlessStatsReport(result.Ticks,
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // log.txt and the trace are what a headless run is for: lines they lack
  // (reported when they were lost) make the run a failure.
  return logIncomplete || !traceFailure.empty() ? 1 : 0;
}

int Windowed(const char *programName, const TOptions &o) {
  TWindowedRun run;
  std::optional<TScript> replay;
  if (!o.Replay.empty()) {
    replay = ScriptOf(o.Replay, o, run.Lineup);
    run.Seed = replay->Seed;
    run.Replay = &*replay;
    if (o.At) {
      try {
        run.At = AtTick(*o.At, replay->TickCount(), o.Replay);
      } catch (const ECommandLineError &e) {
        throw ERefused{std::string("skirmo: ") + e.what()};
      }
    }
  } else {
    if (!o.Bot.empty()) run.Lineup.Slot1 = BotOf(o.Bot);
    if (!o.Versus.empty()) run.Lineup = VersusOf(o);
    if (o.Seed) {
      run.Seed = *o.Seed;
    } else {
      run.Seed = ClockSeed();
      run.AnnounceSeed = true;
    }
  }
  // A game that could not be saved is found out before it is played.
  CheckOutput("--record", o.Record, o);
  std::optional<TScript> recording;
  run.Recording = &recording;
  TFrameStats stats;
  if (o.Stats) run.Stats = &stats;
  run.ShowAutomata = o.Automata;
  TLogFile log("log.txt");
  run.LogFile = &log;

  int status = RunWindowed(programName, run);
  // A game that never started (no display) leaves an earlier recording as it was.
  if (!o.Record.empty() && recording) {
    const std::string failure = SaveOrFallback(o.Record, FormatScript(*recording));
    if (!failure.empty()) {
      std::cerr << "skirmo: " << failure << "\n";
      if (status == 0) status = 1;
    }
  }
  if (o.Stats) std::cerr << stats.Report();
  return status;
}

// ---- tournaments ----------------------------------------------------------------

std::atomic<bool> Interrupted{false};

void OnInterrupt(int) { Interrupted.store(true); }

int Table(const TOptions &o) {
  std::vector<TGameRecord> games;
  for (const std::string &path : o.Table) {
    try {
      const std::vector<TGameRecord> rows = ReadCsvFile(path);
      games.insert(games.end(), rows.begin(), rows.end());
    } catch (const ETextError &e) {
      throw ERefused{e.what()};
    }
  }
  std::cout << ResultTable(games, false);
  return 0;
}

// Progress on stderr: a bar on a terminal, a line every tenth of the games
// otherwise.
class TProgress {
 public:
  explicit TProgress(uint64_t total) : total_(total), tty_(isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
  void Done(uint64_t done) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    if (tty_) {
      constexpr int Width = 30;
      const int filled = static_cast<int>(Width * done / std::max<uint64_t>(total_, 1));
      std::fprintf(stderr, "\r[%s%s] %llu/%llu games, %.1f games/s, %.0f s left ", std::string(filled, '#').c_str(),
                   std::string(Width - filled, '.').c_str(), static_cast<unsigned long long>(done),
                   static_cast<unsigned long long>(total_), rate, left);
      if (done == total_) std::fputc('\n', stderr);
    } else if (done * 10 / std::max<uint64_t>(total_, 1) > tenths_) {
      tenths_ = done * 10 / std::max<uint64_t>(total_, 1);
      std::fprintf(stderr, "skirmo: %llu of %llu games (%llu%%), %.1f games/s, %.0f s left\n",
                   static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                   static_cast<unsigned long long>(done * 100 / std::max<uint64_t>(total_, 1)), rate, left);
    }
  }
  void Stopped() {
    if (tty_) std::fputc('\n', stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  uint64_t total_;
  bool tty_;
  Clock::time_point start_;
  uint64_t tenths_ = 0;
};

int Tournament(const TOptions &o) {
  TTournament t;
  for (const std::string &name : o.Tournament) {
    for (const TEntrant &e : t.Entrants)
      if (e.Name == name) throw ERefused{"skirmo: --tournament: " + name + " is named twice"};
    t.Entrants.push_back({name, BotOf(name)});
  }
  t.Games = o.Games;
  t.Ticks = o.Ticks;
  t.Seed = o.Seed.value_or(1);
  if (static_cast<uint64_t>(t.Seed) + t.Games / 2 - 1 > 4294967295u)
    throw ERefused{"skirmo: --seed " + std::to_string(t.Seed) + ": " + std::to_string(t.Games / 2) +
                   " seeds from it run past 4294967295"};
  t.Jobs = o.Jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
  CheckOutput("--csv", o.Csv, o);

  const uint64_t total = PlanGames(t).size();
  std::signal(SIGINT, OnInterrupt);
  TProgress progress(total);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TGameRecord> games =
      RunTournament(t, Interrupted, [&progress](uint64_t done, uint64_t) { progress.Done(done); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::signal(SIGINT, SIG_DFL);
  const bool partial = games.size() < total;
  if (partial) progress.Stopped();

  if (o.List)
    for (const TGameRecord &r : games) {
      const int w = r.Winner();
      std::cout << "game " << r.Index << ": seed " << r.Seed << ", " << r.Bots[0] << " (slot 0) " << r.Sides[0].Kills
                << ":" << r.Sides[1].Kills << " " << r.Bots[1] << " (slot 1), "
                << (w < 0 ? std::string("a draw") : r.Bots[w] + " wins") << ": " << WatchCommand(r) << "\n";
    }
  if (o.List && !games.empty()) std::cout << "\n";
  if (partial)
    std::cout << "Stopped by the user after " << games.size() << " of " << total << " games: the table is partial.\n";
  std::cout << ResultTable(games, partial);
  std::printf("\n%llu games in %.2f s on %u %s: %.1f games per second\n",
              static_cast<unsigned long long>(games.size()), seconds, t.Jobs, t.Jobs == 1 ? "thread" : "threads",
              seconds > 0 ? static_cast<double>(games.size()) / seconds : 0.0);
  std::fflush(stdout);
  int status = partial ? 130 : 0;
  if (!o.Csv.empty()) {
    std::string csv = CsvHeader();
    for (const TGameRecord &r : games) csv += CsvRow(r);
    if (const std::string failure = SaveOrFallback(o.Csv, csv, CsvOutput); !failure.empty()) {
      std::cerr << "skirmo: " << failure << "\n";
      if (status == 0) status = 1;
    }
  }
  return status;
}

int Run(const char *programName, const TOptions &o) {
  if (o.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (o.Version) {
    std::cout << VersionText();
    return 0;
  }
  if (o.BotText) {
    std::cout << BuiltinBot.Text;
    return 0;
  }
  if (!o.Check.empty()) {
    std::cout << CheckReport(*BotOf(o.Check));
    return 0;
  }
  if (o.Dot) {
    std::cout << AutomataDot(o.Bot.empty() ? BuiltinBot : *BotOf(o.Bot));
    return 0;
  }
  if (!o.Table.empty()) return Table(o);
  if (!o.Tournament.empty()) return Tournament(o);
  if (!o.Headless.empty()) return Headless(o);
  return Windowed(programName, o);
}

}  // namespace

int main(int argc, char **argv) {
  TOptions options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const ECommandLineError &e) {
    std::cerr << "skirmo: " << e.what() << "\n";
    return 2;
  }
  try {
    return Run(argc > 0 ? argv[0] : "skirmo", options);
  } catch (const ERefused &e) {
    std::cerr << e.Message << "\n";
    return 2;
  }
}
