// WriteLog of one message into the game's log as the windowed game makes it
// (TGameLog): the memo line in the real log window (on Qt's offscreen
// platform, the window shown) and the line appended to log.txt, which is
// opened and closed for every message. log.txt lies in the benchmark
// program's working directory, a fresh folder under /tmp on the machine's
// ordinary disk.
//
// The memory of the log window over a long game: resident memory of the
// process between the 10,000th and the 100,000th message.
//
// Also the headless run: a scripted 100,000-tick game with both players
// active, log.txt written as in any game; ticks per second as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "log/writelog.h"
#include "qt/logform.h"
#include "qt/logmemo.h"
#include "replay/headless.h"

namespace {

// A message as the game writes it: Cyrillic text, a name, a number. The
// number counts up, so that no line of the log window is like an earlier one.
std::string Message(uint64_t number) {
  return "Снаряд \"Снаряд" + std::to_string(number) + "\" уничтожен: столкновение со стеной";
}

// The log window under a stand-in main window, shown, its memo at `lines`,
// and the game's log writing into its memo and log.txt.
class TLogWindow {
 public:
  explicit TLogWindow(int lines) : form_(&main_), log_(form_.LogMemo, &file_) {
    main_.resize(512, 384);
    main_.show();
    form_.show();
    QApplication::processEvents();
    while (form_.LogMemo->LineCount() < lines) form_.LogMemo->AddLine("earlier line");
    QApplication::processEvents();
  }
  TLogForm &Form() { return form_; }
  TLogSink &Log() { return log_; }

 private:
  QWidget main_;
  TLogForm form_;  // after main_: it sits under it
  TLogFile file_;  // log.txt
  TGameLog log_;   // after both: it writes into them
};

void Prepare() { unlink("log.txt"); }

void Finish() { unlink("log.txt"); }

void BM_WriteLogFileOnly(benchmark::State &state) {
  Prepare();
  {
    TLogFile file;  // log.txt
    TGameLog log(nullptr, &file);
    uint64_t n = 0;
    for (auto _ : state) log.WriteLog(Message(++n));
  }
  Finish();
}
BENCHMARK(BM_WriteLogFileOnly);

// A memo that is still filling: from "Program Log" up to 128 lines, then
// cleared again with the timer paused.
void BM_WriteLogMemoFilling(benchmark::State &state) {
  Prepare();
  {
    TLogWindow window(1);
    int lines = 1;
    uint64_t n = 0;
    for (auto _ : state) {
      if (lines == MemoLineLimit - 1) {
        state.PauseTiming();
        TLogMemo &memo = *window.Form().LogMemo;
        while (memo.LineCount() > 1) memo.DeleteFirstLine();
        QApplication::processEvents();
        lines = 1;
        state.ResumeTiming();
      }
      window.Log().WriteLog(Message(++n));
      ++lines;
    }
  }
  Finish();
}
BENCHMARK(BM_WriteLogMemoFilling);

// The memo at its 129 lines: every message deletes the first line.
void BM_WriteLogMemoFull(benchmark::State &state) {
  Prepare();
  {
    TLogWindow window(MemoLineLimit);
    uint64_t n = 0;
    for (auto _ : state) window.Log().WriteLog(Message(++n));
    if (window.Form().LogMemo->LineCount() != MemoLineLimit) state.SkipWithError("the memo is not at 129 lines");
  }
  Finish();
}
BENCHMARK(BM_WriteLogMemoFull);

// The same, with the log window brought up to date after each message, as the
// event loop does between two ticks when the game logs in every tick.
void BM_WriteLogMemoFullRepaint(benchmark::State &state) {
  Prepare();
  {
    TLogWindow window(MemoLineLimit);
    uint64_t n = 0;
    for (auto _ : state) {
      window.Log().WriteLog(Message(++n));
      QApplication::processEvents();
    }
  }
  Finish();
}
BENCHMARK(BM_WriteLogMemoFullRepaint)->Unit(benchmark::kMicrosecond);

// Resident memory of this process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// 100,000 messages into the shown log window, which is brought up to date
// after every fourth (a frame); the growth of resident memory from the
// 10,000th message to the last.
void BM_LogWindowMemory(benchmark::State &state) {
  constexpr int Messages = 100000, Settled = 10000;
  Prepare();
  double growth = 0;
  {
    TLogWindow window(1);
    for (auto _ : state) {
      double settled = 0;
      for (int i = 1; i <= Messages; ++i) {
        window.Log().WriteLog(Message(i));
        if (i % 4 == 0) QApplication::processEvents();
        if (i == Settled) settled = ResidentBytes();
      }
      growth = ResidentBytes() - settled;
    }
  }
  Finish();
  state.counters["rss_growth_bytes"] = growth;
}
BENCHMARK(BM_LogWindowMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// The headless run, without a memo, as `skirmo --headless` plays it.
void BM_Headless(benchmark::State &state) {
  const TScript script = HeadlessScript();
  uint64_t ticks = 0;
  int errors = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare();
    state.ResumeTiming();
    THeadlessResult r;
    {
      TLogFile log("log.txt", true);  // as skirmo --headless writes log.txt
      r = RunHeadless(script, &log);
      log.Flush();
    }
    ticks += r.Ticks;
    errors += r.Errors;
  }
  // The log of the last run, for the lines per tick.
  std::ifstream log("log.txt", std::ios::binary);
  uint64_t lines = 0;
  for (std::string line; std::getline(log, line);) ++lines;
  Finish();
  if (errors != 0) state.SkipWithError("ticks ended by an error");
  state.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
  state.counters["log_lines_per_tick"] = double(lines) / double(HeadlessTicks);
}
BENCHMARK(BM_Headless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
