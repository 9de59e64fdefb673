#include "replay/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/fileio.h"

void TRecorder::RecordTick(unsigned keys) {
  auto &runs = script_.Runs;
  if (!runs.empty() && runs.back().Keys == keys)
    ++runs.back().Count;
  else
    runs.push_back({1, keys});
}

void TRecorder::Truncate(uint64_t t) {
  auto &runs = script_.Runs;
  uint64_t kept = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (kept + runs[i].Count >= t) {
      runs[i].Count = t - kept;
      runs.resize(runs[i].Count > 0 ? i + 1 : i);
      return;
    }
    kept += runs[i].Count;
  }
}

std::string TRecorder::Save(const std::string &path) const { return WriteFileAtomically(path, FormatScript(script_)); }

std::string WriteFileAtomically(const std::string &path, const std::string &text) {
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp + ": " + std::strerror(errno);
  std::string reason;
  size_t written = 0;
  if (const int error = WriteAll(fd, text.data(), text.size(), written); error != 0)
    reason = "cannot write " + temp + ": " + std::strerror(error);
  if (reason.empty() && fsync(fd) != 0) reason = "cannot write " + temp + ": " + std::strerror(errno);
  if (close(fd) != 0 && reason.empty()) reason = "cannot write " + temp + ": " + std::strerror(errno);
  if (reason.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
    reason = "cannot replace " + path + ": " + std::strerror(errno);
  if (!reason.empty()) unlink(temp.c_str());
  return reason;
}
