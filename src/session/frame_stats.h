#pragma once
// Frame statistics for --stats: the intervals between frames while the game
// runs, the time spent inside each frame (tick + draw + copy), and the time
// from process start to the first frame shown (and the processor time the
// process had taken by then).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class TFrameStats {
 public:
  using TClock = std::chrono::steady_clock;

  // Around each frame.
  void FrameBegin(TClock::time_point t);
  void FrameDone(TClock::time_point t);
  // The game paused or went on. Paused time is no frame interval: frames
  // stepped by hand during a pause count, but no interval is measured until
  // the second frame after the game goes on.
  void SetPaused(bool paused);
  // A frame that reached the screen: the first one marks the start-up time.
  void FrameShown();
  bool FirstFrameShown() const { return startupMs_ >= 0; }

  // One line; when no frame was drawn it says only that.
  std::string Report() const;

 private:
  uint64_t frames_ = 0;
  bool paused_ = false;
  bool measureNext_ = false;  // the next frame follows a running one
  TClock::time_point lastBegin_{}, begin_{};
  std::vector<double> intervalsMs_;
  double workSumMs_ = 0, workMaxMs_ = 0;
  double startupMs_ = -1;
  double startupCpuMs_ = -1;  // the process's processor time then
};

// The report of a run without windows.
std::string HeadlessStatsReport(uint64_t ticks, double seconds);

// Milliseconds since this process started, from the kernel's start time;
// < 0 when it cannot be read.
double ProcessAgeMs();

// The p-th percentile (0..100) of the values, nearest rank.
double Percentile(std::vector<double> values, double p);
