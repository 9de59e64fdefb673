/*
 * Collects frame timings and prints them as one line of text. A frame is FrameBegin followed by
 * FrameDone, which subtracts the time FrameBegin stored, while FrameShown takes the start-up
 * times. The flag measureNext_ carries over from one frame to the next and decides whether the gap
 * between them counts.
 */
#include "base/printf.h"
#include "session/frame_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sstream>

void TFrameStats::FrameBegin(TClock::time_point t) {
  // The flag still speaks of the previous frame here, so it is tested before it is set anew. The
  // very first frame has no predecessor: three running frames give two intervals.
  if (measureNext_) intervalsMs_.push_back(std::chrono::duration<double, std::milli>(t - lastBegin_).count());
  measureNext_ = !paused_;
  lastBegin_ = t;
  begin_ = t;
}

void TFrameStats::SetPaused(bool paused) {
  paused_ = paused;
  // Cleared on going on as well, or the whole pause would be recorded as one long interval.
  measureNext_ = false;
}

void TFrameStats::FrameDone(TClock::time_point t) {
  const double work = std::chrono::duration<double, std::milli>(t - begin_).count();
  workSumMs_ += work;
  workMaxMs_ = std::max(workMaxMs_, work);
  ++frames_;
}

void TFrameStats::FrameShown() {
  // A negative value stands for "not known yet", so after a failed ProcessAgeMs the next frame
  // shown tries again.
  if (startupMs_ >= 0) return;
  startupMs_ = ProcessAgeMs();
  // The processor time of the process so far, its threads' included: what a
  // busy machine does not stretch.
  startupCpuMs_ = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The rank counts from 1: of 10 values, p 99 gives ceil(9.9) = 10, so index 9. The clamp lifts
  // the rank 0 that p 0 gives to 1.
  auto rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string TFrameStats::Report() const {
  if (frames_ == 0) return "skirmo: no frame was drawn\n";
  const double mean = intervalsMs_.empty()
                          ? 0
                          : std::accumulate(intervalsMs_.begin(), intervalsMs_.end(), 0.0) /
                                static_cast<double>(intervalsMs_.size());
  const double worst = intervalsMs_.empty() ? 0 : *std::max_element(intervalsMs_.begin(), intervalsMs_.end());
  return Printf(
                "skirmo: %llu frames; interval mean %.3f ms, p50 %.3f ms, p99 %.3f ms, worst %.3f ms; "
                "inside a frame mean %.3f ms, worst %.3f ms; first frame shown %.1f ms after process start "
                "(%.1f ms of CPU)\n",
                static_cast<unsigned long long>(frames_), mean, Percentile(intervalsMs_, 50),
                Percentile(intervalsMs_, 99), worst, workSumMs_ / static_cast<double>(frames_),
                workMaxMs_, startupMs_, startupCpuMs_);
}

std::string HeadlessStatsReport(uint64_t ticks, double seconds) {
  return Printf("skirmo: %llu ticks in %.3f s, %.0f ticks per second\n",
                static_cast<unsigned long long>(ticks), seconds,
                seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0);
}

double ProcessAgeMs() {
  // Field 22 of /proc/self/stat: start time in clock ticks after boot.
  std::ifstream in("/proc/self/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name, field 2, is in parentheses and may itself hold spaces or ')', so counting
  // starts after the last ')', at field 3.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long hz = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (field.empty() || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  // At 100 ticks per second a field of 12345 gives 123450 ms. CLOCK_BOOTTIME also counts from
  // boot, suspended time included, so the two can be subtracted.
  const double startMs = std::stod(field) * 1000.0 / static_cast<double>(hz);
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  return nowMs - startMs;
}
