// --stats in the window: what the intervals leave out and what a run without
// frames prints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "session/frame_stats.h"

namespace {

using namespace std::chrono_literals;
using TClock = TFrameStats::TClock;

// The report up to the start-up time, which depends on the process.
std::string Figures(const TFrameStats &stats) {
  const std::string report = stats.Report();
  return report.substr(0, report.find("; first frame shown"));
}

// A frame beginning at `at` ms that takes 1 ms.
void Frame(TFrameStats &stats, int at) {
  const TClock::time_point t = TClock::time_point{} + std::chrono::milliseconds(at);
  stats.FrameBegin(t);
  stats.FrameDone(t + 1ms);
}

TEST(FrameStats, PausedTimeIsNoFrameInterval) {
  TFrameStats stats;
  Frame(stats, 0);
  Frame(stats, 10);
  Frame(stats, 30);  // intervals 10 and 20 so far
  stats.SetPaused(true);
  Frame(stats, 5000);  // stepped by hand while paused
  Frame(stats, 5200);
  stats.SetPaused(false);
  Frame(stats, 9000);  // the first frame after the pause starts a new stretch
  Frame(stats, 9030);  // interval 30
  EXPECT_EQ(Figures(stats),
            "skirmo: 7 frames; interval mean 20.000 ms, p50 20.000 ms, p99 30.000 ms, worst 30.000 ms; "
            "inside a frame mean 1.000 ms, worst 1.000 ms");
}

TEST(FrameStats, APauseWithoutFramesLeavesNoInterval) {
  TFrameStats stats;
  Frame(stats, 0);
  Frame(stats, 16);
  stats.SetPaused(true);
  stats.SetPaused(false);
  Frame(stats, 60000);
  Frame(stats, 60017);
  EXPECT_EQ(Figures(stats),
            "skirmo: 4 frames; interval mean 16.500 ms, p50 16.000 ms, p99 17.000 ms, worst 17.000 ms; "
            "inside a frame mean 1.000 ms, worst 1.000 ms");
}

TEST(FrameStats, TheFirstFrameShownSaysTheProcessAgeAndItsProcessorTimeThen) {
  TFrameStats stats;
  Frame(stats, 0);
  // Some work of this process before the frame is shown.
  volatile double sink = 0;
  for (int i = 0; i < 20000000; ++i) sink = sink + i;
  stats.FrameShown();
  const std::string report = stats.Report();
  const size_t at = report.find("; first frame shown ");
  ASSERT_NE(at, std::string::npos) << report;
  double age = -1, cpu = -1;
  ASSERT_EQ(std::sscanf(report.c_str() + at, "; first frame shown %lf ms after process start (%lf ms of CPU)\n", &age,
                        &cpu),
            2)
      << report;
  EXPECT_GT(cpu, 1.0) << "the loop took processor time";
  EXPECT_LE(cpu, age * 4 + 1) << "no more than its threads could take since it started";
  // Only the first frame shown counts.
  for (int i = 0; i < 20000000; ++i) sink = sink + i;
  stats.FrameShown();
  EXPECT_EQ(stats.Report(), report);
}

TEST(FrameStats, NoFrameDrawnSaysOnlyThat) {
  TFrameStats stats;
  EXPECT_EQ(stats.Report(), "skirmo: no frame was drawn\n");
  stats.SetPaused(true);
  EXPECT_EQ(stats.Report(), "skirmo: no frame was drawn\n");
}

}  // namespace
