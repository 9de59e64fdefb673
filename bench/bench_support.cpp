#include "bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "game/compare.h"
#include "game/frame.h"
#include "game/start.h"
#include "log/writelog.h"
#include "replay/headless.h"
#include "replay/key_source.h"
#include "replay/recorder.h"
#include "session/session.h"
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

namespace {

// Plays a tick of the session with these keys held; an error ends its tick,
// as in any frame.
void PlayHeld(TSession &session, unsigned keys) { session.PlayTick(keys); }

}  // namespace

int WriteBranchRecording(const std::string &scriptPath, const std::string &outPath) {
  constexpr uint64_t Before = 600, Back = 250, After = 400, Later = 5000;
  TScript keys;
  try {
    keys = LoadScript(scriptPath);
  } catch (const EScriptError &e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  if (keys.TickCount() < Later + After || keys.Bots[0] || keys.Bots[1]) {
    std::cerr << scriptPath << ": needs at least " << Later + After << " ticks and no bot lines\n";
    return 2;
  }
  TScriptPlayer player(keys);
  std::vector<unsigned> expected;
  TSession::TSetup setup;
  setup.Seed = keys.Seed;
  setup.Log = nullptr;
  TSession session(setup);
  for (uint64_t t = 0; t < Before; ++t) {
    unsigned k = 0;
    player.Next(k);
    expected.push_back(k);
    PlayHeld(session, k);
  }
  session.Show(Back);
  expected.resize(Back);
  player.Seek(Later);
  for (uint64_t t = 0; t < After; ++t) {
    unsigned k = 0;
    player.Next(k);
    expected.push_back(k);
    PlayHeld(session, k);
  }
  const TScript recording = session.Recording();
  // The recording holds the keys of the branch, and replays the game the
  // session ended with.
  std::vector<unsigned> recorded;
  TScriptPlayer replay(recording);
  for (unsigned k = 0; replay.Next(k);) recorded.push_back(k);
  if (recorded != expected || session.Latest() != Back + After) {
    std::cerr << "the recording does not hold the keys of the branch\n";
    return 1;
  }
  TGame game;
  StartGame(game, recording.Seed);
  // Quietly; as in the session, an error ends its tick.
  size_t next = 0;
  PlayTicks(
      game, TGameSinks{}, recorded.size(),
      [&](unsigned &k) {
        k = recorded[next++];
        return true;
      },
      [](const TGame &, const TTickError *) {});
  if (Fingerprint(game) != Fingerprint(session.Game())) {
    std::cerr << "the recording replays another game than the session played: " << Differences(session.Game(), game)
              << "\n";
    return 1;
  }
  if (const std::string failure = WriteFileSafely(outPath, FormatScript(recording)); !failure.empty()) {
    std::cerr << failure << "\n";
    return 1;
  }
  return 0;
}
