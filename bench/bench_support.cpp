#include "bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "log/writelog.h"
#include "replay/headless.h"
#include "world/keys.h"

TScript HeadlessScript() {
  // Walking and firing in every mix the keyboard allows; "-" rests.
  static constexpr std::array<unsigned, 10> Moves = {
      KeyUp | KeyFire, KeyUp, KeyLeft | KeyUp, KeyRight | KeyUp | KeyFire, KeyFire,
      KeyLeft | KeyFire, KeyRight, KeyUp | KeyFire, KeyLeft | KeyUp | KeyFire, 0};
  TScript script;
  script.Seed = 20240517;
  std::mt19937 gen(12345);  // the script's own generator, not the game's
  std::uniform_int_distribution<uint64_t> length(5, 40);
  std::uniform_int_distribution<size_t> move(0, Moves.size() - 1);
  uint64_t left = HeadlessTicks;
  while (left > 0) {
    const uint64_t n = std::min(left, length(gen));
    script.Runs.push_back({n, Moves[move(gen)]});
    left -= n;
  }
  return script;
}

namespace {

// The high-water mark of this process's resident set, in KiB. It is kept per
// address space, so unlike getrusage's ru_maxrss it does not include what the
// parent process had before the exec.
long VmHwmKiB() {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

}  // namespace

int RunHeadlessPeakChild() {
  THeadlessResult r;
  {
    TLogFile log("log.txt", true);  // as skirmo --headless writes log.txt
    r = RunHeadless(HeadlessScript(), &log);
    log.Flush();
  }
  if (r.Ticks != HeadlessTicks) return 1;
  std::printf("%ld\n", VmHwmKiB());
  return 0;
}

long HeadlessPeakKiB() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  std::string command = "'";
  command.append(self).append("' ").append(HeadlessPeakFlag);
  std::FILE *child = popen(command.c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (pclose(child) != 0) return -1;
  return kib;
}
