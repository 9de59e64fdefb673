// The benchmark program: runs on Qt's offscreen platform unless told otherwise,
// in a temporary working directory (log.txt goes there), and prints one table
// of the measured times and of the figures the goals are stated in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// The 40 ms frame in nanoseconds, the base of the goals stated as a share of a frame: 200,000 ns
// of CPU time is 0.5 % of it.
constexpr double FrameBudgetNs = 40e6;

// The library gives times in the unit a benchmark was registered with, so they are brought to
// nanoseconds before rows are compared or divided: 2.5 in milliseconds becomes 2,500,000.
double ToNs(double t, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return t;
    case benchmark::kMicrosecond: return t * 1e3;
    case benchmark::kMillisecond: return t * 1e6;
    case benchmark::kSecond: return t * 1e9;
  }
  // A value outside the four units passes through unchanged.
  return t;
}

// The unit is chosen by size, so 1,234,567 ns reads "1.23 ms". The limits are tested before
// rounding: 999.7 ns still takes the first branch and prints as "1000 ns".
std::string FormatNs(double ns) {
  char buf[64];
  if (ns < 1e3)
    std::snprintf(buf, sizeof buf, "%.0f ns", ns);
  else if (ns < 1e6)
    std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
  else if (ns < 1e9)
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.3f s", ns / 1e9);
  return buf;
}

// fmt must take exactly one double, and text beyond 63 characters is cut off.
std::string Format(const char *fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Rounds to a whole number and puts a comma wherever a multiple of three digits is left: in
// 1234567 that is before the 2 (six left) and before the 5 (three left). The test i > 0 keeps a
// comma from the front of 123456. It is meant for values of zero or more, as a minus sign would be
// counted as a digit.
std::string Thousands(double v) {
  std::string digits = Format("%.0f", v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// What the table keeps of one benchmark. Times are nanoseconds per iteration; when Error is not
// empty they are not shown and no goal is judged on them.
struct TMeasured {
  double RealNs = 0, CpuNs = 0;
  std::string Error;
  std::map<std::string, double> Counters;
};

// Rows of the table: the benchmark's name, and what it is called here.
const std::vector<std::pair<std::string, std::string>> Rows = {
    {"BM_Frame/missiles:0", "frame, 2 players, 0 missiles"},
    {"BM_Frame/missiles:8", "frame, 2 players, 8 missiles"},
    {"BM_Frame/missiles:32", "frame, 2 players, 32 missiles"},
    {"BM_DrawArena", "arena drawing (192 fills + 27 lines, flushed)"},
    {"BM_FillBuffer", "512x384 buffer filled with one colour"},
    {"BM_WriteLogFileOnly", "WriteLog, file only (no memo)"},
    {"BM_WriteLogMemoFilling", "WriteLog, memo filling (1..128 lines) + file"},
    {"BM_WriteLogMemoFull", "WriteLog, memo at 129 lines + file"},
    {"BM_WriteLogMemoFullRepaint", "  same + log window repaint"},
    {"BM_LogWindowMemory", "log window, 100,000 messages, a repaint every 4"},
    {"BM_Headless", "headless game, 100,000 ticks"},
    {"BM_ShowTickOfAnHourLongGame", "show tick 89,999 of a 90,000-tick game, and 90,000 again"},
    {"BM_TimelineInAGameOfHours/listed:0", "a tick after 400,000 (its timeline entries taken, not listed)"},
    {"BM_TimelineInAGameOfHours/listed:1", "  same, the timeline list (shown) taking and drawing them"},
    {"BM_BotFileHeadless", "headless game, 100,000 ticks, with the compiled bot and with the bot file"},
    {"BM_TournamentGame", "tournament game, two shipped bots, 3,000 ticks, one thread"},
    {"BM_PairGame/pair:0", "a game of 3,000 ticks, builtin against builtin"},
    {"BM_PairGame/pair:1", "  turret against turret"},
    {"BM_PairGame/pair:2", "  the README's evolved bot (bench/evolved.bot) against builtin"},
    {"BM_PairGame/pair:3", "  the largest bot against builtin"},
    {"BM_EveryNewInputAgainstTheProwler/asks:0", "the prowler against itself, 3,000 ticks"},
    {"BM_EveryNewInputAgainstTheProwler/asks:1", "  a bot asking every input on every event, against it"},
    {"BM_ReloadHourLongGame/other:0/shown:90000", "F5 at tick 90,000, the same bot file read again (no difference)"},
    {"BM_ReloadHourLongGame/other:1/shown:90000", "F5 at tick 90,000, hunter.bot instead (first difference found)"},
    {"BM_ReloadHourLongGame/other:0/shown:1000", "F5 in a 90,000-tick game at tick 1,000 shown, the same bot"},
    {"BM_ReloadHourLongGame/other:1/shown:1000", "F5 in a 90,000-tick game at tick 1,000 shown, hunter.bot"},
    {"BM_AutomataWindowOnF2/0", "F2 at tick 250: the Automata window made and painted, built-in bot"},
    {"BM_AutomataWindowOnF2/1", "  same, the largest bot (tests/data/largest.bot)"},
    {"BM_AutomataWindowFrame/0", "a frame with the Automata window shown: a tick played, the graphs painted, built-in bot"},
    {"BM_AutomataWindowFrame/1", "  same, a new user's bot of seven states (tests/data/newcomer.bot)"},
    {"BM_LoadLargestBot", "the largest bot file read"},
    {"BM_AnalyzeLargestBot", "what can never happen in the largest bot"},
    {"BM_EditorKeystrokeLargestBot", "the bot editor, the largest bot: a key stroke to its paint, checks under way (p99 <= 50 ms)"},
    {"BM_EditorCheckLargestBot", "the editor's check of the largest bot (read, and what can never happen)"},
};

// Qt's notes that say nothing about the figures: the offscreen platform says
// so whenever a window is shown or raised (the log window is, once per
// benchmark), and a root shell often has no XDG_RUNTIME_DIR.
void QuietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &text) {
  // Both the type and the start of the text must match, so other warnings still come through.
  if (type == QtWarningMsg && (text.startsWith(QStringLiteral("This plugin does not support")) ||
                               text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))))
    return;
  // Messages go to stderr, which keeps them out of the table on the reporter's output stream.
  std::cerr << text.toStdString() << "\n";
}

// Reads the first figure of /proc/loadavg, the average over one minute. The result is -1 when the
// file cannot be opened or read, and the heading then shows -1.00.
double LoadAverage() {
  double load = -1;
  if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

// Collects the runs (the median when there are repetitions) and prints the
// table at the end.
class TTableReporter : public benchmark::BenchmarkReporter {
 public:
  explicit TTableReporter(std::string workDir) : workDir_(std::move(workDir)) {}

  // The library calls this before the first benchmark, so the load is read before the benchmarks
  // add to it. Returning false would keep them from running.
  bool ReportContext(const Context &context) override {
    cpus_ = context.cpu_info.num_cpus;
    loadBefore_ = LoadAverage();
    return true;
  }

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // The key is built from the name and the arguments alone, to match Rows. The full name would
      // also carry settings such as the iterations and repetitions: BM_AutomataWindowOnF2 with
      // Arg(1) is kept as "BM_AutomataWindowOnF2/1".
      std::string key = run.run_name.function_name;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // Of the aggregates only the median is kept; the mean and the measures of spread would
      // otherwise overwrite it under the same key.
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // Once a median is in, a single run must not replace it. A median that comes after single
      // runs does replace them, and without repetitions the last run stays.
      if (run.run_type == Run::RT_Iteration && medians_.count(key)) continue;
      if (median) medians_.insert(key);
      // The entry may hold an earlier run, so every field is written again, and the counters are
      // cleared lest an old one survive.
      TMeasured &m = results_[key];
      m.Error = run.error_occurred ? run.error_message : "";
      // The adjusted times are already divided by the iterations, but are still in the run's own
      // unit.
      m.RealNs = ToNs(run.GetAdjustedRealTime(), run.time_unit);
      m.CpuNs = ToNs(run.GetAdjustedCPUTime(), run.time_unit);
      m.Counters.clear();
      for (const auto &[name, counter] : run.counters) m.Counters[name] = counter.value;
      // Progress is shown as it happens, since the table comes only at the end.
      std::cerr << "  measured " << key << "\n";
    }
  }

  // Called once after the last benchmark. It measures the peak memory if needed, gathers the
  // measured rows and then the goals, and prints only when the whole table is known, because the
  // column widths depend on every row.
  void Finalize() override {
    // Three cases are told apart below: empty when the headless benchmark did not run or failed,
    // -1 when the child failed, and otherwise its peak in KiB.
    std::optional<long> peakKiB;
    if (results_.count("BM_Headless") && results_["BM_Headless"].Error.empty()) {
      std::cerr << "  measuring the peak memory of one headless game\n";
      peakKiB = HeadlessPeakKiB();
    }
    // The heading sets the number of columns, so a row may not have more than these six cells:
    // widths has one entry for each of them.
    std::vector<std::vector<std::string>> table;
    table.push_back({"benchmark / figure", "wall time/iter", "CPU time/iter", "derived", "goal", "result"});
    // The order is that of Rows, not of the runs. A benchmark left out by a filter gets no row,
    // and one whose key is not in Rows is measured but not listed, so a new benchmark needs an
    // entry there.
    for (const auto &[key, label] : Rows) {
      auto it = results_.find(key);
      if (it == results_.end()) continue;
      const TMeasured &m = it->second;
      if (!m.Error.empty()) {
        table.push_back({label, "error: " + m.Error, "", "", "", ""});
        continue;
      }
      std::string derived;
      if (key == "BM_Headless") {
        // One iteration is a whole game of HeadlessTicks ticks: at 250 ms of CPU time, 100,000 /
        // 0.25 gives "400,000 ticks/s".
        derived = Thousands(double(HeadlessTicks) / (m.CpuNs / 1e9)) + " ticks/s";
        if (m.Counters.count("log_lines_per_tick"))
          derived += Format(", %.3f log lines/tick", m.Counters.at("log_lines_per_tick"));
      }
      // Only one of the two counters is tested, as BM_BotFileHeadless sets them together; at()
      // throws if the other is missing.
      if (key == "BM_BotFileHeadless" && m.Counters.count("file_ticks_per_s"))
        derived = "compiled " + Thousands(m.Counters.at("compiled_ticks_per_s")) + ", file " +
                  Thousands(m.Counters.at("file_ticks_per_s")) + " ticks/s";
      // The benchmark must set shots_per_game whenever it sets games_per_s, for the same reason.
      if (key.rfind("BM_EveryNewInputAgainstTheProwler/", 0) == 0 && m.Counters.count("games_per_s"))
        derived = Thousands(m.Counters.at("games_per_s")) + " games/s, " +
                  Format("%.1f shots a game", m.Counters.at("shots_per_game"));
      if (key == "BM_TournamentGame" && m.Counters.count("games_per_s"))
        derived = Thousands(m.Counters.at("games_per_s")) + " games/s, " + Thousands(m.Counters.at("ticks_per_s")) +
                  " ticks/s";
      // The counter is in seconds: 4.2e-7 is shown as "420.0 ns a tick".
      if (key.rfind("BM_PairGame/", 0) == 0 && m.Counters.count("s_per_tick"))
        derived = Format("%.1f ns a tick", m.Counters.at("s_per_tick") * 1e9);
      // BM_ReloadHourLongGame stores 0 when no tick differed, so 0 is read here as no difference
      // and not as a tick.
      if (key.rfind("BM_ReloadHourLongGame/", 0) == 0 && m.Counters.count("first_difference"))
        derived = m.Counters.at("first_difference") > 0
                      ? "first difference at tick " + Thousands(m.Counters.at("first_difference"))
                      : "no difference";
      if (key.rfind("BM_Frame/", 0) == 0 && m.Counters.count("bot_shots"))
        derived = (derived.empty() ? "" : derived + ", ") + Format("%.3f bot shots/frame", m.Counters.at("bot_shots"));
      table.push_back({label, FormatNs(m.RealNs), FormatNs(m.CpuNs), derived, "", ""});
    }
    // True only for a benchmark that ran without an error; a goal whose benchmarks are not ok gets
    // no row. The count comes first so that the lookup by [] does not add an empty entry.
    auto ok = [&](const std::string &key) { return results_.count(key) && results_[key].Error.empty(); };
    auto verdict = [](bool met) { return std::string(met ? "met" : "MISSED"); };
    if (ok("BM_Frame/missiles:32")) {
      const double pct = 100 * results_["BM_Frame/missiles:32"].CpuNs / FrameBudgetNs;
      table.push_back({"GOAL frame with 32 missiles / 40 ms budget", "", "", Format("%.3f %%", pct), "< 1 %",
                       verdict(pct < 1)});
    }
    if (ok("BM_DrawArena") && ok("BM_FillBuffer")) {
      // Both times come from the same run of the program, so the ratio depends less on the
      // machine's speed than either time does.
      const double ratio = results_["BM_DrawArena"].CpuNs / results_["BM_FillBuffer"].CpuNs;
      table.push_back({"GOAL arena drawing / single-colour fill", "", "", Format("%.2f x", ratio), "<= 4 x",
                       verdict(ratio <= 4)});
    }
    if (ok("BM_LogWindowMemory") && results_["BM_LogWindowMemory"].Counters.count("rss_growth_bytes")) {
      // The counter is in bytes, and a megabyte here is 1,000,000 of them.
      const double growth = results_["BM_LogWindowMemory"].Counters.at("rss_growth_bytes");
      table.push_back({"GOAL log window resident memory growth, message 10,000 to 100,000", "", "",
                       Format("%.3f MB", growth / 1e6), "< 1 MB", verdict(growth < 1e6)});
    }
    if (ok("BM_ShowTickOfAnHourLongGame")) {
      const double ms = results_["BM_ShowTickOfAnHourLongGame"].RealNs / 1e6;
      table.push_back({"GOAL any tick of a one-hour game shown", "", "", Format("%.1f ms", ms), "<= 100 ms",
                       verdict(ms <= 100)});
    }
    if (ok("BM_TimelineInAGameOfHours/listed:0") && ok("BM_TimelineInAGameOfHours/listed:1")) {
      // The list's cost is the difference of two separate measurements. With 50,000 ns unlisted
      // and 90,000 ns listed, 40,000 ns are added, which is 0.1 % of a frame.
      const double added =
          results_["BM_TimelineInAGameOfHours/listed:1"].CpuNs - results_["BM_TimelineInAGameOfHours/listed:0"].CpuNs;
      // Noise can make the listed run the faster one; such a negative difference counts as no
      // cost.
      const double pct = 100 * std::max(0.0, added) / FrameBudgetNs;
      table.push_back({"GOAL the timeline list's share of a 40 ms frame after 400,000 ticks", "", "",
                       Format("%.3f %%", pct), "< 0.5 %", verdict(pct < 0.5)});
    }
    if (ok("BM_BotFileHeadless") && results_["BM_BotFileHeadless"].Counters.count("file_to_compiled")) {
      // The benchmark works this out from games played in turn, as compiled seconds over file
      // seconds: 2.00 s against 2.05 s gives 0.976, which meets the goal.
      const double ratio = results_["BM_BotFileHeadless"].Counters.at("file_to_compiled");
      table.push_back({"GOAL bot file's headless ticks/s / compiled bot's, side by side", "", "",
                       Format("%.3f", ratio), ">= 0.95", verdict(ratio >= 0.95)});
    }
    for (const auto &[key, bot] :
         {std::pair<std::string, std::string>{"BM_ReloadHourLongGame/other:0/shown:90000", "the same bot"},
          {"BM_ReloadHourLongGame/other:1/shown:90000", "another bot"},
          {"BM_ReloadHourLongGame/other:0/shown:1000", "the same bot, tick 1,000 shown"},
          {"BM_ReloadHourLongGame/other:1/shown:1000", "another bot, tick 1,000 shown"}})
      if (ok(key)) {
        const double ms = results_[key].CpuNs / 1e6;
        table.push_back({"GOAL F5 in a one-hour game, " + bot + ", first difference included", "", "",
                         Format("%.1f ms", ms), "<= 200 ms", verdict(ms <= 200)});
      }
    if (ok("BM_AutomataWindowOnF2/1")) {
      // Only the largest bot is judged; the built-in bot's time is shown in its row alone. The
      // figure is the median of the benchmark's three repetitions.
      const double ms = results_["BM_AutomataWindowOnF2/1"].CpuNs / 1e6;
      table.push_back({"GOAL F2 with the largest bot, the Automata window painted", "", "", Format("%.1f ms", ms),
                       "<= 200 ms", verdict(ms <= 200)});
    }
    if (ok("BM_Headless")) {
      // The limit of 200,000 ticks a second amounts to 500 ms of CPU time for the 100,000 ticks.
      const double tps = double(HeadlessTicks) / (results_["BM_Headless"].CpuNs / 1e9);
      table.push_back({"GOAL headless ticks per second", "", "", Thousands(tps), ">= 200,000", verdict(tps >= 200000)});
      // VmHWM is in KiB but the goal is in megabytes of 1,000,000 bytes: 19,000 KiB is 19.5 MB and
      // meets it, while 20,000 KiB is 20.5 MB and does not.
      if (peakKiB && *peakKiB > 0)
        table.push_back({"GOAL headless peak memory (VmHWM, own process)", "", "",
                         Format("%.1f MB", double(*peakKiB) * 1024 / 1e6), "< 20 MB",
                         verdict(double(*peakKiB) * 1024 < 20e6)});
      else if (peakKiB)
        table.push_back({"GOAL headless peak memory", "", "", "not measured (child failed)", "< 20 MB", ""});
    }

    // Widths count bytes, so a character of several bytes in a cell would shift the columns after
    // it.
    std::vector<size_t> widths(table[0].size(), 0);
    for (const auto &row : table)
      for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    // The first column is set to the left and the others to the right. The subtraction cannot go
    // below zero, because widths was taken over the same rows that are printed.
    auto print = [&](const std::vector<std::string> &row) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) {
        std::string cell = row[i];
        if (i == 0)
          cell.resize(widths[i], ' ');
        else
          cell = std::string(widths[i] - cell.size(), ' ') + cell;
        line += (i ? "  " : "") + cell;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      GetOutputStream() << line << "\n";
    };
    GetOutputStream() << "Skirmo benchmarks: " << cpus_ << " CPUs, load average " << Format("%.2f", loadBefore_)
                      << " before / " << Format("%.2f", LoadAverage()) << " after, QT_QPA_PLATFORM="
                      << qEnvironmentVariable("QT_QPA_PLATFORM").toStdString() << ", log.txt in " << workDir_
                      << " (removed at the end).\n"
                      << "The goals are judged on CPU time (this process's own work, kernel included), which a "
                         "busy machine does not inflate; wall time is shown beside it.\n";
    print(table[0]);
    std::string rule;
    // Dashes with the same two-space gap that print puts between cells.
    for (size_t i = 0; i < widths.size(); ++i) rule += std::string(widths[i], '-') + (i + 1 < widths.size() ? "  " : "");
    GetOutputStream() << rule << "\n";
    for (size_t i = 1; i < table.size(); ++i) print(table[i]);
    GetOutputStream().flush();
  }

 private:
  std::string workDir_;
  int cpus_ = 0;
  // Stays -1 if /proc/loadavg could not be read.
  double loadBefore_ = -1;
  // Holds what was measured under the keys used in Rows.
  std::map<std::string, TMeasured> results_;
  // The keys whose entry in results_ is a median, which ReportRuns then protects from single runs.
  std::set<std::string> medians_;
};

}  // namespace

// The special modes come first and return before the benchmark library or Qt is started: the
// library would not know their flags, and the headless child's peak memory must not include a
// started QApplication. After them the order is platform, library flags, message handler,
// QApplication, working directory, and only then the benchmarks.
int main(int argc, char **argv) {
  // HeadlessPeakKiB starts this program again with the flag and reads the figure from the child's
  // standard output, so nothing else may be printed there before it.
  if (argc == 2 && std::strcmp(argv[1], HeadlessPeakFlag) == 0) return RunHeadlessPeakChild();
  // The headless benchmark's script as a file, for `skirmo --headless FILE`.
  if (argc == 3 && std::strcmp(argv[1], WriteScriptFlag) == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    out << FormatScript(HeadlessScript());
    // The flush makes a failed open or write show up in the exit status, which a buffered write
    // alone might not.
    return out.flush() ? 0 : 1;
  }

  // A recording made across a branch, for scripts/same_game.sh (bench_support.h).
  if (argc == 4 && std::strcmp(argv[1], BranchRecordingFlag) == 0) return WriteBranchRecording(argv[2], argv[3]);
  // What becomes of the bots' shots (bench/words_bench.cpp).
  if (argc >= 3 && std::strcmp(argv[1], ShotFatesFlag) == 0) return PrintShotFates(argc - 2, argv + 2);

  // Must be set before the QApplication is made, which chooses its platform then. A value already
  // in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Initialize takes the flags it knows out of argv; what remains is reported as unrecognized and
  // ends the program with 2.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // Installed before the QApplication so that messages from its start are filtered too.
  qInstallMessageHandler(QuietQtMessages);
  QApplication app(argc, argv);
  // Benchmarks open and close windows of their own, and closing the last of them must not ask the
  // application to quit.
  app.setQuitOnLastWindowClosed(false);

  // log.txt of every benchmark goes to a fresh directory, never the repository.
  char dir[] = "/tmp/skirmo-bench-XXXXXX";
  // mkdtemp writes the new name over the X's in dir, which is why dir is an array and not a
  // pointer to a literal. After the chdir a plain "log.txt" lands there, also for the headless
  // child, which inherits the directory.
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::cerr << "skirmo_bench: cannot make a working directory: " << std::strerror(errno) << "\n";
    return 1;
  }
  TTableReporter table(dir);
  // Given this reporter, the library calls ReportContext, then ReportRuns as benchmarks finish,
  // then Finalize. The child started in Finalize still needs the working directory, so it is
  // removed only afterwards.
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  std::error_code ec;
  // With an error code this overload reports a failed removal there instead of throwing, and the
  // result is ignored.
  std::filesystem::remove_all(dir, ec);
  // A missed goal does not change the exit status; it shows only in the table.
  return 0;
}
