#include "replay/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fileio.h"

std::string SaveOrFallback(const std::string &path, const std::string &text) {
  const std::string reason = WriteFileAtomically(path, text);
  if (reason.empty()) return "";
  std::string fallback;
  const std::string fallbackReason = WriteFallbackFile(text, fallback);
  if (fallbackReason.empty()) return "the recording was not saved to " + path + ": " + reason + "; it is in " + fallback;
  return "the recording was not saved to " + path + ": " + reason + "; nor to a file of its own: " + fallbackReason +
         "; the recording is lost";
}

namespace {

// Writes text to the open file fd (whose name is path) and closes it; on a
// failure removes the file. Returns "" or the reason.
std::string WriteAndClose(int fd, const std::string &path, const std::string &text) {
  std::string reason;
  size_t written = 0;
  if (const int error = WriteAll(fd, text.data(), text.size(), written); error != 0)
    reason = "cannot write " + path + ": " + std::strerror(error);
  if (reason.empty() && fsync(fd) != 0) reason = "cannot write " + path + ": " + std::strerror(errno);
  if (close(fd) != 0 && reason.empty()) reason = "cannot write " + path + ": " + std::strerror(errno);
  if (!reason.empty()) unlink(path.c_str());
  return reason;
}

}  // namespace

std::string WriteFileAtomically(const std::string &path, const std::string &text) {
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp + ": " + std::strerror(errno);
  std::string reason = WriteAndClose(fd, temp, text);
  if (reason.empty() && std::rename(temp.c_str(), path.c_str()) != 0) {
    reason = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
  }
  return reason;
}

std::string CheckWritable(const std::string &path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string probe = folder + "/.skirmo-check-XXXXXX";
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(name.data());
  return "";
}

std::string WriteFallbackFile(const std::string &text, std::string &path) {
  const char *tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  const std::string pattern = folder + "/skirmo-recording-XXXXXX.txt";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return "cannot create " + pattern + ": " + std::strerror(errno);
  const std::string created = name.data();
  std::string reason = WriteAndClose(fd, created, text);
  if (reason.empty()) path = created;
  return reason;
}
