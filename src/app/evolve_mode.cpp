#include "base/printf.h"
#include "app/evolve_mode.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/stop_signals.h"
#include "base/safe_write.h"
#include "bot/botfile.h"
#include "bot/draft.h"
#include "evolve/search.h"
#include "tournament/statistics.h"
#include "tournament/table.h"
#include "tournament/tournament.h"

namespace {

constexpr TOutputKind EvolvedOutput{"evolved bot", "skirmo-evolved-XXXXXX.bot"};
constexpr TOutputKind KeptOutput{"bot of a generation", "skirmo-generation-XXXXXX.bot"};

// "61.5% (+80.4 Elo)".
std::string ShareText(const TScore &score) {
  return PercentText(score.Share()) + " (" + EloText(EloOfScore(score.Share())) + " Elo)";
}

// The command that makes the same bot again: every number given, whether
// the command line gave it or not (--jobs changes nothing, so it is left out).
std::string Command(const TOptions &o, const TEvolveSettings &s) {
  std::string c = "skirmo --evolve";
  // Piece by piece: g++ 12 warns wrongly (-Wrestrict) on " " + ... at -O3.
  for (const std::string &name : o.Evolve) {
    c += ' ';
    c += ShellWord(name);
  }
  c += " --from " + ShellWord(o.From) + " --generations " + std::to_string(s.Generations) + " --population " +
       std::to_string(s.Population) + " --games " + std::to_string(s.Games) + " --seed " + std::to_string(s.Seed) +
       " --ticks " + std::to_string(s.Ticks);
  if (o.Time) c += " --time " + SecondsText(*o.Time);
  c += " --out " + ShellWord(o.Out);
  if (!o.Keep.empty()) c += " --keep " + ShellWord(o.Keep);
  return c;
}

std::string Opponents(const TOptions &o) {
  std::string out;
  for (const std::string &name : o.Evolve) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// "62.0% (+85.0 Elo) in 200 games against the opponents on the seeds 1234 to
// 1333 of generation 12".
std::string SearchScore(const TGeneration &g) {
  const TScore &score = g.Ranked.front().Score;
  return ShareText(score) + " in " + Counted(score.Games, "game") + " against the opponents on seeds " +
         std::to_string(g.FirstSeed) + " to " + std::to_string(g.FirstSeed + g.Pairs - 1) + " (each twice, the sides swapped)";
}

// The file of a generation's best bot kept in DIR.
std::string KeptPath(const std::string &dir, uint64_t generation) {
  const std::string name = Printf("generation-%04llu.bot", static_cast<unsigned long long>(generation));
  return dir + (dir.ends_with("/") ? "" : "/") + name;
}

// --keep DIR: the folder, made when missing; refused when it cannot be, or
// when a file of it could not be written.
void PrepareKeep(const TOptions &o) {
  if (o.Keep.empty()) return;
  struct stat st {};
  if (stat(o.Keep.c_str(), &st) != 0) {
    // Made, with the folders on the way.
    std::string path;
    for (size_t at = 0; at != std::string::npos;) {
      const size_t slash = o.Keep.find('/', at + 1);
      path = o.Keep.substr(0, slash);
      at = slash;
      if (stat(path.c_str(), &st) == 0) continue;
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw ERefused{"skirmo: --keep " + o.Keep + ": cannot create the folder " + path + ": " + std::strerror(errno)};
    }
    stat(o.Keep.c_str(), &st);
  }
  if (!S_ISDIR(st.st_mode)) throw ERefused{"skirmo: --keep " + o.Keep + ": not a folder"};
  CheckOutput("--keep", KeptPath(o.Keep, 1), o);
}

}  // namespace

int EvolveMode(const TOptions &o) {
  // Caught from the start, as a tournament does.
  CatchStopSignals(o.Time);
  TEvolveSettings s;
  for (const std::string &name : o.Evolve) {
    for (const TEntrant &e : s.Opponents)
      if (e.Name == name) throw ERefused{"skirmo: --evolve: " + name + " is named twice"};
    s.Opponents.push_back({name, BotOf(name)});
  }
  s.From = {o.From, BotOf(o.From)};
  s.Generations = o.Generations;
  s.Population = static_cast<size_t>(o.Population);
  s.Games = o.Games;
  s.Seed = o.Seed.value_or(1);
  s.Ticks = o.Ticks;
  s.Jobs = o.Jobs.value_or(DefaultJobs());
  CheckOutput("--out", o.Out, o);
  PrepareKeep(o);
  const std::string command = Command(o, s);
  const uint64_t perGeneration = s.Population * s.Opponents.size() * s.Games;
  std::fprintf(stderr, "skirmo: evolving a bot from %s against %s: %s of %s, %s of %s a generation, on %s\n",
               o.From.c_str(), Opponents(o).c_str(), Counted(s.Generations, "generation").c_str(),
               Counted(s.Population, "bot").c_str(), Counted(perGeneration, "game").c_str(),
               Counted(s.Ticks, "tick").c_str(), Counted(s.Jobs, "thread").c_str());

  int status = 0;
  TEvolveHooks hooks;
  hooks.Stop = &StopRequested;
  TScore bestSoFar;
  uint64_t bestSoFarAt = 0;
  hooks.Played = [&](const TGeneration &g) {
    const TMember &best = g.Ranked.front();
    if (bestSoFarAt == 0 || best.Score.HalfPoints * bestSoFar.Games > bestSoFar.HalfPoints * best.Score.Games) {
      bestSoFar = best.Score;
      bestSoFarAt = g.Number;
    }
    std::fprintf(stderr, "skirmo: generation %llu of %llu: best %s of its %s, best so far %s in generation %llu; %.1f games per second\n",
                 static_cast<unsigned long long>(g.Number), static_cast<unsigned long long>(s.Generations),
                 ShareText(best.Score).c_str(), Counted(best.Score.Games, "game").c_str(), ShareText(bestSoFar).c_str(),
                 static_cast<unsigned long long>(bestSoFarAt), g.Seconds > 0 ? static_cast<double>(g.Games) / g.Seconds : 0.0);
    if (o.Keep.empty()) return;
    const std::string path = KeptPath(o.Keep, g.Number);
    const std::string text = BotTextOf(
        DraftOf(*best.Bot), {"The best bot of generation " + std::to_string(g.Number) + " of a search for a bot that beats " +
                                 Opponents(o) + ", from " + o.From + ".",
                             "Command: " + command, "Score on the search's seeds: " + SearchScore(g)});
    std::string failure;
    try {
      CheckOutput("--keep", path, o);
      failure = SaveOrFallback(path, text, KeptOutput);
      if (!failure.empty()) failure = "skirmo: " + failure;
    } catch (const ERefused &e) {
      failure = e.Message;
    }
    if (!failure.empty()) {
      std::cerr << failure << "\n";
      status = 1;
    }
  };
  const TEvolveResult result = Evolve(s, hooks);

  std::string stopped;
  if (result.End == TTournamentEnd::ThreadFailed) {
    std::cerr << "skirmo: " << result.Failure << "\n";
    stopped = "stopped: " + result.Failure;
    status = 1;
  } else if (StopSignal.load()) {
    stopped = "stopped by " + SignalWords(StopSignal.load());
  } else if (TimeUp.load() && result.End == TTournamentEnd::Stopped) {
    stopped = "stopped after --time " + SecondsText(*o.Time) + " s";
  }
  if (result.Complete == 0) {
    std::cerr << "skirmo: " << (stopped.empty() ? "stopped" : stopped)
              << " before the first generation was played to its end: no bot was evaluated, nothing written to "
              << o.Out << "\n";
    if (const int signal = SignalStatus()) return signal;
    return 1;
  }

  const TGeneration &last = result.Last;
  const TMember &best = last.Ranked.front();
  std::vector<std::string> comments = {
      "A bot evolved by skirmo --evolve to beat " + Opponents(o) + ", starting from " + o.From + ".",
      "Command: " + command,
      "The best of generation " + std::to_string(last.Number) + " of " + std::to_string(s.Generations) +
          (stopped.empty() ? "" : " (the search " + stopped + ")") + ".",
      "Score on the search's seeds: " + SearchScore(last) + "."};
  std::cout << "Evolved from " << o.From << " against " << Opponents(o) << ": the best of generation " << last.Number
            << " of " << s.Generations << (stopped.empty() ? "" : ", the search " + stopped) << "\n"
            << "Score on the search's seeds: " << SearchScore(last) << "\n\n";

  // The held-out measurement follows a search that ran out of generations
  // or of time; a signal skips it, also one while it is played.
  THeldOut held;
  std::string skipped;
  if (SignalRequested.load() || result.End == TTournamentEnd::ThreadFailed) {
    skipped = stopped;
  } else {
    std::fprintf(stderr, "skirmo: the best bot against each opponent on held-out seeds: %s\n",
                 Counted(result.HeldOutPairs * 2 * s.Opponents.size(), "game").c_str());
    TEvolveHooks heldHooks;
    heldHooks.Stop = &SignalRequested;
    held = MeasureHeldOut({"evolved", best.Bot}, s, result, heldHooks);
    if (!held.Complete) {
      skipped = held.End == TTournamentEnd::ThreadFailed ? "stopped: " + held.Failure
                                                        : "stopped by " + SignalWords(StopSignal.load());
      if (held.End == TTournamentEnd::ThreadFailed) {
        std::cerr << "skirmo: " << held.Failure << "\n";
        status = 1;
      }
    }
  }
  if (skipped.empty()) {
    comments.push_back("Held out: " + Counted(held.Pairs, "seed pair") + " against each opponent, seeds " +
                       std::to_string(held.FirstSeed) + " to " + std::to_string(held.FirstSeed + held.Pairs - 1) +
                       ", never played in the search:");
    for (const THeldOutRow &row : held.Rows) comments.push_back("  " + HeldOutLine(row));
    std::cout << HeldOutTable(held) << "\n";
  } else {
    comments.push_back("Held out: not measured (" + skipped + ").");
    std::cout << "The held-out measurement was skipped: " << skipped << ".\n\n";
  }

  const std::string text = BotTextOf(DraftOf(*best.Bot), comments);
  // What is written is the bot measured.
  try {
    if (!SameBot(*ParseBot(text, o.Out), *best.Bot)) throw EBotError("it reads back as another bot");
  } catch (const EBotError &e) {
    std::cerr << "skirmo: the evolved bot's file does not read back as the bot: " << e.what() << "\n";
    return 1;
  }
  if (const std::string failure = SaveOrFallback(o.Out, text, EvolvedOutput); !failure.empty()) {
    std::cerr << "skirmo: " << failure << "\n";
    status = 1;
  } else {
    std::cout << "The evolved bot is in " << o.Out << " (skirmo --check " << ShellWord(o.Out) << " explains it).\n";
  }
  if (skipped.empty())
    for (const THeldOutRow &row : held.Rows)
      if (row.WonSlot >= 0) {
        const std::string me = ShellWord(o.Out), other = ShellWord(row.Opponent);
        std::cout << "A held-out game it won against " << row.Opponent << ": skirmo --versus "
                  << (row.WonSlot == 0 ? me + " " + other : other + " " + me) << " --seed " << row.WonSeed
                  << " --ticks " << s.Ticks << "\n";
      }
  std::cout.flush();
  if (const int signal = SignalStatus()) status = signal;
  return status;
}
