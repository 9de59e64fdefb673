/*
 * Turns stopping signals and an alarm clock into atomic flags that a run can poll, and into a pipe
 * byte for a loop that waits on descriptors. The handlers only store atomics and call write, which
 * is all they may safely do in the middle of other code.
 */
#include "base/printf.h"
#include "app/stop_signals.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>

// Only lock-free atomics: they are set in handlers.
std::atomic<bool> StopRequested{false};
std::atomic<bool> SignalRequested{false};
std::atomic<int> StopSignal{0};
std::atomic<bool> TimeUp{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

namespace {

// The pipe of StopSignalDescriptor: its ends, -1 until made.
std::atomic<int> WakeRead{-1}, WakeWrite{-1};

void OnStopSignal(int sig) {
  int none = 0;
  // Succeeds only while the value is 0, so SIGINT followed by SIGTERM stays SIGINT.
  StopSignal.compare_exchange_strong(none, sig);
  SignalRequested.store(true);
  // Set last, so a thread that sees it also finds the cause already stored.
  StopRequested.store(true);
  if (const int fd = WakeWrite.load(); fd >= 0) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    // A full pipe is readable already.
    [[maybe_unused]] const ssize_t n = write(fd, "", 1);
    errno = saved;
  }
}

void OnAlarm(int) {
  TimeUp.store(true);
  StopRequested.store(true);
}

}  // namespace

void CatchStopSignals(const std::optional<double> &seconds) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  if (!seconds) return;
  action.sa_handler = OnAlarm;
  sigaction(SIGALRM, &action, nullptr);
  itimerval timer{};
  const double whole = std::floor(*seconds);
  timer.it_value.tv_sec = static_cast<time_t>(whole);
  // 1.5 s becomes 1 s and 500000 us; with it_interval left at zero the alarm fires once.
  timer.it_value.tv_usec = static_cast<suseconds_t>((*seconds - whole) * 1e6);
  // An all-zero it_value would disarm the timer, so a tiny time is raised to 1 us.
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

int StopSignalDescriptor() {
  if (WakeRead.load() < 0) {
    int ends[2];
    // Non-blocking, so a full pipe cannot hang the handler.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    WakeRead.store(ends[0]);
    WakeWrite.store(ends[1]);
  }
  return WakeRead.load();
}

int SignalStatus() {
  const int sig = StopSignal.load();
  return sig ? 128 + sig : 0;
}

std::string SignalWords(int sig) {
  switch (sig) {
    case SIGINT: return "Ctrl+C (SIGINT)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "signal " + std::to_string(sig);
}

std::string SecondsText(double s) {
  return Printf("%g", s);
}
