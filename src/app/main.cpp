// Program entry: the command line, then the game in its windows or, with
// --headless, a scripted game without any; --dot prints the automata.
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "base/random.h"
#include "bot/builtin.h"
#include "log/writelog.h"
#include "qt/windowed.h"
#include "replay/headless.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "replay/trace.h"
#include "session/frame_stats.h"
#include "watch/automata_dot.h"

namespace {

int Headless(const TOptions &o) {
  TScript script;
  try {
    script = LoadScript(o.Headless);
  } catch (const EScriptError &e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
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
    result = RunHeadless(script, &log, trace ? &*trace : nullptr);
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
  // log.txt is what a headless run is for: lines it lacks (reported when
  // they were lost) make the run a failure.
  return logIncomplete || !traceFailure.empty() ? 1 : 0;
}

int Windowed(const char *programName, const TOptions &o) {
  TWindowedRun run;
  std::optional<TScript> replay;
  if (!o.Replay.empty()) {
    try {
      replay = LoadScript(o.Replay);
    } catch (const EScriptError &e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    run.Seed = replay->Seed;
    run.Replay = &*replay;
    if (o.At && *o.At > replay->TickCount()) {
      std::cerr << "skirmo: --at " << *o.At << ": " << o.Replay << " has only " << replay->TickCount() << " ticks\n";
      return 2;
    }
    run.At = o.At;
  } else if (o.Seed) {
    run.Seed = *o.Seed;
  } else {
    run.Seed = ClockSeed();
    run.AnnounceSeed = true;
  }
  // A game that could not be saved is found out before it is played.
  if (!o.Record.empty()) {
    if (const std::string reason = CheckWritable(o.Record); !reason.empty()) {
      std::cerr << "skirmo: --record " << o.Record << ": " << reason << "\n";
      return 2;
    }
  }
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

}  // namespace

int main(int argc, char **argv) {
  TOptions options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const ECommandLineError &e) {
    std::cerr << "skirmo: " << e.what() << "\n";
    return 2;
  }
  if (options.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.Version) {
    std::cout << VersionText();
    return 0;
  }
  if (options.Dot) {
    std::cout << AutomataDot(BuiltinBot);
    return 0;
  }
  if (!options.Headless.empty()) return Headless(options);
  return Windowed(argc > 0 ? argv[0] : "skirmo", options);
}
