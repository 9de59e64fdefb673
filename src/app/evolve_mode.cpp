#include "base/printf.h"
#include "app/evolve_mode.h"

#include <malloc.h>
#include <sys/resource.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "evolve/climb.h"
#include "evolve/mutate.h"
#include "evolve/search.h"
#include "tournament/statistics.h"
#include "tournament/table.h"
#include "tournament/tournament.h"

namespace {

constexpr TOutputKind EvolvedOutput{"evolved bot", "skirmo-evolved-XXXXXX.bot"};
constexpr TOutputKind KeptOutput{"bot of a generation", "skirmo-generation-XXXXXX.bot"};
constexpr TOutputKind ClimbOutput{"climb", "skirmo-climb-XXXXXX.csv"};

// "61.5% (+80.4 Elo)".
std::string ShareText(const TScore &score) {
  return PercentText(score.Share()) + " (" + EloText(EloOfScore(score.Share())) + " Elo)";
}

// The command that makes the same bot again: every number given, whether
// the command line gave it or not (--jobs changes nothing, so it is left out).
std::string Command(const TOptions &o, const TEvolveSettings &s) {
  std::string c = o.Program + " --evolve";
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
// "55.0% (+34.9 Elo [-20.1, +90.2]) in 400 games against the opponents on
// seeds 3043031861 to 3043031960 (each twice, the sides swapped)".
std::string ValidationScore(const TPairEstimate &e, const TEvolveResult &r) {
  return PercentText(e.Score) + " (" + EloText(e.Elo) + " Elo [" + EloText(e.EloLow) + ", " + EloText(e.EloHigh) +
         "]) in " + Counted(e.Pairs * 2, "game") + " against the opponents on seeds " +
         std::to_string(r.ValidationFirst) + " to " + std::to_string(r.ValidationFirst + r.ValidationPairs - 1) +
         " (each twice, the sides swapped)";
}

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

// The folders of --keep DIR that are missing, the outermost first; refused
// (and nothing made) when one on the way is no folder, or when the folder
// that would hold them takes no new entry.
std::vector<std::string> MissingKeepFolders(const std::string &keep) {
  std::vector<std::string> missing;
  std::string existing = keep.starts_with("/") ? "/" : ".";
  for (size_t at = 0; at != std::string::npos;) {
    const size_t slash = keep.find('/', at + 1);
    const std::string path = keep.substr(0, slash);
    at = slash;
    if (path.empty() || path.ends_with("/")) continue;
    struct stat st {};
    if (!missing.empty() || stat(path.c_str(), &st) != 0) {
      if (missing.empty() && errno != ENOENT)
        throw ERefused{"skirmo: --keep " + keep + ": " + path + ": " + std::strerror(errno)};
      missing.push_back(path);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (slash == std::string::npos || keep.find_first_not_of('/', slash) == std::string::npos)
        throw ERefused{"skirmo: --keep " + keep + ": not a folder"};
      // The folder in it, as making it would say.
      const size_t next = keep.find('/', keep.find_first_not_of('/', slash));
      throw ERefused{"skirmo: --keep " + keep + ": cannot create the folder " + keep.substr(0, next) + ": " +
                     std::strerror(ENOTDIR)};
    }
    existing = path;
  }
  if (!missing.empty()) {
    // A name in the folder that would take the first new one, checked as an
    // output is (a file is made there and removed again).
    const std::string probe = existing + "/" + missing.front().substr(missing.front().rfind('/') + 1);
    if (const std::string reason = CheckOutputFile(probe); !reason.empty())
      throw ERefused{"skirmo: --keep " + keep + ": cannot create the folder " + missing.front() + ": " + reason};
  }
  return missing;
}

// No generation's file may be a bot file the run reads: a file of the --keep
// folder named as a generation of this search (1 to --generations), the
// same file as one of the bots, is refused before play, not when that
// generation comes.
void CheckKeptFiles(const TOptions &o) {
  DIR *dir = opendir(o.Keep.c_str());
  if (!dir) return;
  std::vector<std::pair<std::string, struct stat>> bots;
  std::vector<std::string> names = o.Evolve;
  names.push_back(o.From);
  for (const std::string &name : names) {
    struct stat st {};
    if (name != BuiltinBotWord && stat(name.c_str(), &st) == 0) bots.emplace_back(name, st);
  }
  std::string refused;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!name.starts_with("generation-") || !name.ends_with(".bot")) continue;
    const std::string digits = name.substr(11, name.size() - 15);
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const uint64_t g = std::stoull(digits);
    if (g < 1 || g > o.Generations) continue;
    const std::string path = KeptPath(o.Keep, g);
    if (path.substr(path.rfind('/') + 1) != name) continue;  // not how a generation's file is named
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;
    for (const auto &[bot, b] : bots)
      if (b.st_dev == st.st_dev && b.st_ino == st.st_ino && refused.empty())
        refused = "skirmo: --keep " + o.Keep + ": " + path + ", the file of generation " + std::to_string(g) +
                  ", is the bot file " + bot + ", which the run reads";
  }
  closedir(dir);
  if (!refused.empty()) throw ERefused{refused};
}

// --keep DIR, checked before play without making anything: its folder, or
// the folders to make, and the files of its generations.
std::vector<std::string> CheckKeep(const TOptions &o) {
  if (o.Keep.empty()) return {};
  std::vector<std::string> missing = MissingKeepFolders(o.Keep);
  if (missing.empty()) {
    CheckOutput("--keep", KeptPath(o.Keep, 1), o);
    CheckKeptFiles(o);
  }
  return missing;
}

// Makes the folders of --keep that are missing, once every check has passed;
// refused, with the folders made taken away again, when one cannot be.
void MakeKeep(const TOptions &o, const std::vector<std::string> &missing) {
  std::vector<std::string> made;
  for (const std::string &path : missing) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      const int error = errno;
      for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
      throw ERefused{"skirmo: --keep " + o.Keep + ": cannot create the folder " + path + ": " + std::strerror(error)};
    }
    made.push_back(path);
  }
}

// The memory the process may take, and what sets it: the smallest of
// ulimit -v, ulimit -d and the machine's memory.
uint64_t MemoryAllowed(std::string &what) {
  uint64_t allowed = UINT64_MAX;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) {
    allowed = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
    what = "the machine's memory";
  }
  const struct {
    int Resource;
    const char *Words;
  } limits[] = {{RLIMIT_AS, "ulimit -v"}, {RLIMIT_DATA, "ulimit -d"}};
  for (const auto &l : limits) {
    struct rlimit r {};
    if (getrlimit(l.Resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur < allowed) {
      allowed = r.rlim_cur;
      what = l.Words;
    }
  }
  return allowed;
}

// "2.5 MB".
std::string MegabytesText(uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return buf;
}

// A population that cannot fit is refused before play. A member holds its
// tables and its text; while the next generation is bred, the last one's
// ranking and the best bots so far hold their texts and tables too, so a
// search needs about P x (2 x tables + 4 x text) at its peak, and it may
// take seven eighths of what the process may use. The tables are
// measured as the bot it starts from is read again (the allocator's count);
// where that count is not kept (a sanitizer's allocator), they are taken as
// eight times the text, as a bot's tables are. Children that grow past the
// bot they came from can still run out later: that ends the search with the
// last generation played.
void CheckPopulation(const TOptions &o, const TEvolveSettings &s) {
  const std::string text = PlainText(*s.From.Bot);
  const size_t before = mallinfo2().uordblks;
  std::shared_ptr<const TBotRules> again = ParseBot(text, s.From.Name);
  const size_t after = mallinfo2().uordblks;
  uint64_t tables = after > before ? after - before : 0;
  if (tables == 0) tables = 8 * text.size();
  again.reset();
  const uint64_t bot = 2 * tables + 4 * text.size();
  std::string what;
  const uint64_t allowed = MemoryAllowed(what);
  // An eighth is left for the games, the threads and the allocator's own.
  const uint64_t fit = allowed / 8 * 7 / bot;
  if (bot == 0 || static_cast<uint64_t>(s.Population) <= fit) return;
  throw ERefused{"skirmo: --population " + std::to_string(s.Population) + ": a generation of bots like " + o.From +
                 " needs about " + MegabytesText(bot * s.Population) + " (some " + MegabytesText(bot) +
                 " a bot: its tables and its text, held twice over while the next generation is bred), more than the " +
                 MegabytesText(allowed) + " that " + what + " allows; at most " + std::to_string(fit) +
                 " such bots fit"};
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
  CheckOutput("--climb", o.Climb, o);
  if (!o.Climb.empty())
    if (const std::string reason = CheckOutputFile(o.Climb, {{o.Out, "--out " + o.Out + ", the evolved bot's file"}});
        !reason.empty())
      throw ERefused{"skirmo: --climb " + o.Climb + ": " + reason};
  CheckPopulation(o, s);
  const std::vector<std::string> missingKeep = CheckKeep(o);
  MakeKeep(o, missingKeep);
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
  // Every generation played, its ranking cut to its best; the candidates
  // for the answer, each generation's best the first time it was best, and
  // the candidate of each generation.
  std::vector<TGeneration> played;
  std::vector<TCandidate> candidates;
  std::vector<size_t> candidateOf;
  hooks.Played = [&](const TGeneration &g) {
    const TMember &best = g.Ranked.front();
    TGeneration cut = g;
    cut.Ranked.resize(1);
    played.push_back(cut);
    size_t c = 0;
    while (c < candidates.size() && candidates[c].Member.Id != best.Id) ++c;
    if (c == candidates.size()) candidates.push_back({g.Number, best, {}, {}});
    candidateOf.push_back(c);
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

  // The answer: the candidate that scores best on the validation seeds
  // (the last generation's best when they were not all played: a signal).
  TValidation validation;
  std::string unvalidated;
  if (SignalRequested.load() || result.End == TTournamentEnd::ThreadFailed) {
    unvalidated = stopped;
  } else {
    std::fprintf(stderr, "skirmo: the best bot of each generation (%s) against each opponent on validation seeds: %s\n",
                 Counted(candidates.size(), "bot").c_str(),
                 Counted(candidates.size() * result.ValidationPairs * 2 * s.Opponents.size(), "game").c_str());
    TEvolveHooks validationHooks;
    validationHooks.Stop = &SignalRequested;
    validation = Validate(candidates, s, result, validationHooks);
    if (!validation.Complete) {
      unvalidated = validation.End == TTournamentEnd::ThreadFailed ? "stopped: " + validation.Failure
                                                                  : "stopped by " + SignalWords(StopSignal.load());
      if (validation.End == TTournamentEnd::ThreadFailed) {
        std::cerr << "skirmo: " << validation.Failure << "\n";
        status = 1;
      }
    }
  }
  const size_t chosen = validation.Complete ? validation.Chosen : candidateOf.back();
  const TGeneration &last = validation.Complete ? played[candidates[chosen].Generation - 1] : played.back();
  const TMember &best = candidates[chosen].Member;

  // The climb of the generations played, whatever comes after.
  if (!o.Climb.empty()) {
    std::string climb = ClimbHeader();
    for (size_t g = 0; g < played.size(); ++g)
      climb += ClimbRow(played[g], validation.Complete ? &candidates[candidateOf[g]].Estimate : nullptr);
    if (const std::string failure = SaveOrFallback(o.Climb, climb, ClimbOutput); !failure.empty()) {
      std::cerr << "skirmo: " << failure << "\n";
      status = 1;
    }
  }
  const std::string validationText =
      validation.Complete
          ? ValidationScore(candidates[chosen].Estimate, result) + ", the best of " +
                Counted(candidates.size(), "candidate") + " (each generation's best)"
          : "not measured (" + unvalidated + "): the last generation's best";
  std::vector<std::string> comments = {
      "A bot evolved by skirmo --evolve to beat " + Opponents(o) + ", starting from " + o.From + ".",
      "Command: " + command,
      "The best of generation " + std::to_string(last.Number) + " of " + std::to_string(s.Generations) +
          (stopped.empty() ? "" : " (the search " + stopped + ")") + ".",
      "Score on the search's seeds: " + SearchScore(last) + ".",
      "Score on the validation seeds: " + validationText + "."};
  std::cout << "Evolved from " << o.From << " against " << Opponents(o) << ": the best of generation " << last.Number
            << " of " << s.Generations << (stopped.empty() ? "" : ", the search " + stopped) << "\n"
            << "Score on the search's seeds: " << SearchScore(last) << "\n"
            << "Score on the validation seeds: " << validationText << "\n\n";

  // The held-out measurement follows a search that ran out of generations
  // or of time; a signal skips it, also one while it is played.
  THeldOut held, from;  // the evolved bot's, the starting bot's
  std::string skipped;
  if (SignalRequested.load() || result.End == TTournamentEnd::ThreadFailed) {
    skipped = stopped;
  } else {
    std::fprintf(stderr, "skirmo: the evolved bot and the bot it started from against each opponent on held-out seeds: %s\n",
                 Counted(2 * result.HeldOutPairs * 2 * s.Opponents.size(), "game").c_str());
    TEvolveHooks heldHooks;
    heldHooks.Stop = &SignalRequested;
    held = MeasureHeldOut({"evolved", best.Bot}, s, result, heldHooks);
    if (held.Complete) {
      from = MeasureHeldOut(s.From, s, result, heldHooks);
      if (!from.Complete) held = from;
    }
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
    comments.push_back("The bot it started from, " + o.From + ", on the same seeds:");
    for (const THeldOutRow &row : from.Rows) comments.push_back("  " + HeldOutLine(row));
    std::cout << HeldOutTable(held) << "\nThe bot it started from, " << o.From << ", on the same seeds:\n\n"
              << HeldOutTable(from, false) << "\n";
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
  // The file that holds the bot: --out, or the file of its own that took it
  // when --out could not; none when both failed, and then no command names
  // a file (--out holds an older bot, or none).
  std::string savedAt = o.Out;
  const TTextSource source = [&text](const std::function<void(std::string_view)> &out) { out(text); };
  if (const std::string failure = SaveOrFallback(o.Out, source, EvolvedOutput, &savedAt); !failure.empty()) {
    std::cerr << "skirmo: " << failure << "\n";
    status = 1;
    if (savedAt == o.Out) savedAt.clear();
  } else {
    std::cout << "The evolved bot is in " << o.Out << " (" << o.Program << " --check " << ShellWord(o.Out)
              << " explains it).\n";
  }
  if (skipped.empty() && !savedAt.empty())
    for (const THeldOutRow &row : held.Rows)
      if (row.WonSlot >= 0) {
        const std::string me = ShellWord(savedAt), other = ShellWord(row.Opponent);
        // The win by the most kills, opened at its first kill.
        std::cout << "A held-out game it won against " << row.Opponent << ", " << Counted(row.WonKills[0], "kill") << " to "
                  << row.WonKills[1] << ", the first at tick " << row.WonFirstKill << ": " << o.Program << " --versus "
                  << (row.WonSlot == 0 ? me + " " + other : other + " " + me) << " --seed " << row.WonSeed
                  << " --ticks " << s.Ticks << " --at " << row.WonFirstKill << "\n";
      }
  std::cout.flush();
  if (const int signal = SignalStatus()) status = signal;
  return status;
}
