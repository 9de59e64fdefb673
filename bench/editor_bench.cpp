// The bot editor with the largest bot the limits allow (tests/data/largest.bot,
// 4,435 lines): how long a key stroke takes to be painted, while the text is
// being checked on the editor's thread (the goal: 50 ms at the 99th
// percentile), and what the check itself costs.
//
// A stroke: a key press sent to the text as the window system sends it, then
// the text's viewport painted (repaint, at once), timed from before the
// press to after the paint. Every 50 strokes the typing pauses for the check
// to start (a third of a second), and the strokes after it are typed while
// it runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <vector>

#include "base/textfile.h"
#include "bot/botfile.h"
#include "qt/bot_editor.h"
#include "watch/text_marks.h"

namespace {

constexpr const char *LargestBot = SKIRMO_DATA_DIR "/../tests/data/largest.bot";

void BM_EditorKeystrokeLargestBot(benchmark::State &state) {
  const std::string text = ReadTextFile(LargestBot, BotFileText);
  TBotEditor editor;
  editor.ShowText(QString::fromStdString(text), QStringLiteral("largest.bot"));
  editor.show();
  editor.CheckNow();
  QTextCursor cursor = editor.Text().textCursor();
  cursor.movePosition(QTextCursor::End);
  editor.Text().setTextCursor(cursor);
  std::vector<double> ms;
  using TClock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int stroke = 0; stroke < 200; ++stroke) {
      if (stroke % 50 == 0) {
        // A pause in typing: the check starts on its thread.
        const auto until = TClock::now() + std::chrono::milliseconds(320);
        while (TClock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
      }
      const int key = stroke % 10 == 9 ? Qt::Key_Return : Qt::Key_Space;
      const auto begin = TClock::now();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\n") : QStringLiteral(" "));
      QApplication::sendEvent(&editor.Text(), &press);
      editor.Text().viewport()->repaint();
      QApplication::processEvents();
      ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - begin).count());
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(&editor.Text(), &release);
    }
  }
  editor.CheckNow();
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(ms.size())))]; };
  state.counters["p50_ms"] = at(50);
  state.counters["p99_ms"] = at(99);
  state.counters["worst_ms"] = ms.back();
  state.counters["strokes"] = static_cast<double>(ms.size());
}
BENCHMARK(BM_EditorKeystrokeLargestBot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_EditorCheckLargestBot(benchmark::State &state) {
  const std::string text = ReadTextFile(LargestBot, BotFileText);
  for (auto _ : state) benchmark::DoNotOptimize(CheckBotText(text, "largest.bot"));
}
BENCHMARK(BM_EditorCheckLargestBot)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
