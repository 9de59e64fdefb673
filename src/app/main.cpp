// Program entry: the command line, then the game in its windows or, with
// --headless, a scripted game without any; --dot, --bot-text and --check
// print and exit; tournaments, --sprt and --table are in tournament_mode,
// --evolve in evolve_mode.
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "app/program.h"
#include "app/standard_streams.h"
#include "app/stop_signals.h"
#include "app/evolve_mode.h"
#include "app/tournament_mode.h"
#include "base/decimal.h"
#include "base/random.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/draft.h"
#include "bot/simplify.h"
#include "log/writelog.h"
#include "qt/windowed.h"
#include "replay/headless.h"
#include "replay/lineup.h"
#include "tournament/tournament.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "replay/trace.h"
#include "session/frame_stats.h"
#include "watch/automata_dot.h"
#include "watch/automaton_text.h"

namespace {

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

int Headless(const TOptions &o) {
  TLineup lineup;
  const TScript script = ScriptOf(o.Headless, o, lineup);
  CheckOutput("--trace", o.Trace, o);
  // From here on a signal ends the game after its tick, and what was played
  // is kept: log.txt's lines, the trace's rows.
  CatchStopSignals(std::nullopt);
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
    result = RunHeadless(script, &log, trace ? &*trace : nullptr, lineup, nullptr, {}, &StopRequested);
    log.Flush();
    logIncomplete = log.Incomplete();
    if (trace) traceFailure = trace->Close();
  } catch (const std::exception &e) {
    std::cerr << "skirmo: " << e.what() << "\n";
    return 1;
  }
  if (!traceFailure.empty()) std::cerr << "skirmo: " << traceFailure << "\n";
  if (result.Stopped)
    std::cerr << "skirmo: stopped by " << SignalWords(StopSignal.load()) << " after tick " << result.Ticks << " of "
              << script.TickCount() << ": log.txt has the messages of the ticks played"
              << (o.Trace.empty() || !traceFailure.empty() ? "" : ", and the trace " + o.Trace + " their rows") << "\n";
  if (o.Stats)
    std::cerr << HeadlessStatsReport(result.Ticks,
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // log.txt and the trace are what a headless run is for: lines they lack
  // (reported when they were lost) make the run a failure. A signal has its
  // own status.
  if (const int signal = SignalStatus()) return signal;
  return logIncomplete || !traceFailure.empty() ? 1 : 0;
}

int Windowed(const char *programName, const TOptions &o) {
  TWindowedRun run;
  run.Program = o.Program;
  if (!o.Replay.empty()) run.ReplayWord = ShellWord(o.Replay);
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
    if (!o.Edit.empty()) {
      // A file that does not read (yet) opens in the editor all the same,
      // the built-in bot playing until it does.
      try {
        run.Lineup.Slot1 = LoadBot(o.Edit);
      } catch (const EBotError &) {
      }
      run.Edit = o.Edit;
    }
    if (!o.Versus.empty()) run.Lineup = VersusOf(o);
    if (o.Seed) {
      run.Seed = *o.Seed;
    } else {
      run.Seed = ClockSeed();
      run.AnnounceSeed = true;
    }
    if (o.TicksGiven) {
      // A game of two bots as a tournament plays it: nobody holds a key, and
      // it stops at its last tick.
      replay.emplace();
      replay->Seed = run.Seed;
      replay->Runs.push_back({o.Ticks, 0});
      run.Replay = &*replay;
      run.Match = true;
    }
    if (o.At) {
      try {
        if (o.TicksGiven) {
          run.At = AtTick(*o.At, o.Ticks, "the game of --ticks " + std::to_string(o.Ticks));
        } else {
          uint64_t t = 0;
          if (ParseDecimal(*o.At, 1000000000, t) != TDecimal::Ok)
            throw ECommandLineError("--at: '" + *o.At + "' is not a tick in 0..1000000000");
          run.At = t;
        }
      } catch (const ECommandLineError &e) {
        throw ERefused{std::string("skirmo: ") + e.what()};
      }
    }
  }
  // A game that could not be saved is found out before it is played.
  CheckOutput("--record", o.Record, o);
  // Ctrl+C, SIGTERM and SIGHUP (a terminal closed) close the windows as
  // Escape does: the game as played is saved all the same.
  CatchStopSignals(std::nullopt);
  run.StopFd = StopSignalDescriptor();
  std::optional<TScript> recording;
  run.Recording = &recording;
  TFrameStats stats;
  if (o.Stats) run.Stats = &stats;
  run.ShowAutomata = o.Automata;
  TLogFile log("log.txt");
  run.LogFile = &log;

  int status = RunWindowed(programName, run);
  // A game that never started (no display) leaves an earlier recording as it was.
  bool saved = false;
  if (!o.Record.empty() && recording) {
    const std::string failure = SaveOrFallback(o.Record, FormatScript(*recording));
    saved = failure.empty();
    if (!failure.empty()) {
      std::cerr << "skirmo: " << failure << "\n";
      if (status == 0) status = 1;
    }
  }
  if (const int signal = SignalStatus()) {
    std::cerr << "skirmo: stopped by " << SignalWords(StopSignal.load())
              << (saved ? "; the game as played is saved to " + o.Record : "") << "\n";
    status = signal;
  }
  if (o.Stats) std::cerr << stats.Report();
  return status;
}

// The comments at the head of a bot file, without their "# ".
std::vector<std::string> HeadComments(std::string_view text) {
  std::vector<std::string> comments;
  while (!text.empty() && text[0] == '#') {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    line.remove_prefix(line.size() > 1 && line[1] == ' ' ? 2 : 1);
    comments.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return comments;
}

// --simplify BOT [--out FILE]: the bot with what can never happen taken out.
int SimplifyMode(const TOptions &o) {
  CheckOutput("--out", o.Out, o);
  const std::shared_ptr<const TBotRules> bot = BotOf(o.Simplify);
  std::vector<std::string> comments = HeadComments(bot->Text);
  comments.push_back("Simplified by skirmo --simplify: what can never happen is taken out.");
  const TBotDraft draft = SimplifiedDraft(*bot);
  const std::string text = BotTextOf(draft, comments);
  try {
    if (!SameBot(*ParseBot(text, o.Out), *CompileBot(draft, text, TBotOrigin::File, o.Out))) throw EBotError("it reads back as another bot");
  } catch (const EBotError &e) {
    std::cerr << "skirmo: the simplified bot's file does not read back as the bot: " << e.what() << "\n";
    return 1;
  }
  if (o.Out.empty()) {
    std::cout << text;
    return 0;
  }
  if (const std::string failure = WriteFileSafely(o.Out, text); !failure.empty())
    throw ERefused{"skirmo: --out " + o.Out + ": " + failure};
  return 0;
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
    if (o.Check == BuiltinBotWord) {
      std::cout << CheckReport(BuiltinBot);
      return 0;
    }
    // Every error of the file, each on a line of its own.
    const TBotCheck check = CheckBotFile(o.Check);
    if (!check.Errors.empty()) {
      std::string errors;
      for (const std::string &line : check.Lines(o.Check)) errors += (errors.empty() ? "" : "\n") + line;
      throw ERefused{errors};
    }
    std::cout << CheckReport(*check.Bot);
    return 0;
  }
  if (!o.Simplify.empty()) return SimplifyMode(o);
  if (o.Dot) {
    std::cout << AutomataDot(o.Bot.empty() ? BuiltinBot : *BotOf(o.Bot));
    return 0;
  }
  if (!o.Table.empty()) return TableMode(o);
  if (!o.Tournament.empty()) return TournamentMode(o);
  if (o.Sprt) return SprtMode(o);
  if (!o.Evolve.empty()) return EvolveMode(o);
  if (!o.Headless.empty()) return Headless(o);
  return Windowed(programName, o);
}

}  // namespace

namespace {

int Main(int argc, char **argv) {
  TOptions options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const ECommandLineError &e) {
    std::cerr << "skirmo: " << e.what() << "\n";
    return 2;
  }
  options.Program = ProgramWord(argc > 0 ? argv[0] : "");
  try {
    return Run(argc > 0 ? argv[0] : "skirmo", options);
  } catch (const ERefused &e) {
    std::cerr << e.Message << "\n";
    return 2;
  } catch (const std::bad_alloc &) {
    // Where a mode could not save what it had finished it says so itself;
    // here nothing was left to save. Said without making a string.
    std::cerr << "skirmo: memory ran out (std::bad_alloc); the run ends here\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char **argv) {
  GuardStandardStreams();
  int status = Main(argc, argv);
  // What was printed is part of the result: when it could not all be
  // written, the run failed (a refusal and a signal keep their own status).
  const std::string failure = StandardOutputFailure();
  if (!failure.empty()) std::cerr << "skirmo: " << failure << "\n";
  const bool failed = !failure.empty() || StandardErrorFailed();
  if (failed && (status == 0 || status == 3 || status == 4)) status = 1;
  return status;
}
