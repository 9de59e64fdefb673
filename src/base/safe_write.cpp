#include "base/safe_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fileio.h"
#include "base/textfile.h"

namespace {

// Buffered bytes go out once there are this many.
constexpr size_t BlockBytes = 64 * 1024;

// A path cut into the folder part (up to and with its last '/', "" for none)
// and the name after it.
struct TPathParts {
  std::string Prefix, Name;
};

TPathParts PartsOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The folder a prefix names, to open and to show: "." for none, "/" for the
// root, else the prefix without its last '/'.
std::string FolderOf(const std::string &prefix) {
  if (prefix.empty()) return ".";
  const size_t end = prefix.find_last_not_of('/');
  return end == std::string::npos ? "/" : prefix.substr(0, end + 1);
}

// The folder as a message names it: the current one by its full path.
std::string FolderWords(const std::string &folder) {
  if (folder != ".") return folder;
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  if (error) return "the current folder";
  return "the current folder (" + cwd.string() + ")";
}

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == gid) return true;
  return false;
}

// Whether the mode bits of a file grant the user all of bits (2 write, 1
// search), by the class the user falls in: owner, group or other. Root is
// held to them as well, as if it had no override.
bool ModeGrants(const struct stat &st, unsigned bits) {
  unsigned granted;
  if (st.st_uid == geteuid())
    granted = (st.st_mode >> 6) & 7u;
  else if (InGroup(st.st_gid))
    granted = (st.st_mode >> 3) & 7u;
  else
    granted = st.st_mode & 7u;
  return (granted & bits) == bits;
}

// Whether the user may write the existing file at path: the system's answer
// (ACLs included), but for root its mode bits.
bool MayWrite(const std::string &path, const struct stat &st) {
  if (geteuid() == 0) return ModeGrants(st, 2);
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string RandomLetters() {
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet: the clock and the process give a name that O_EXCL
    // still keeps from clashing.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid()) << 32 ^
                   static_cast<uint64_t>(now.tv_sec);
    for (unsigned char &b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (unsigned char b : bytes) out += Letters[b % 36];
  return out;
}

namespace {

// Creates a new temporary file in the folder of prefix, exclusively and never
// through a link at its name: ".skirmo-XXXXXXXX.tmp", short enough for any
// folder whatever the target's name, its letters from letters. Returns the
// descriptor and sets name, or -1 with errno set.
int CreateTemporary(const std::string &prefix, std::string &name, const TNameLetters &letters = RandomLetters) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + ".skirmo-" + letters() + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::string CannotCreateIn(const std::string &folder, int error) {
  return "cannot create a file in " + FolderWords(folder) + ": " + std::strerror(error);
}

// The target alone: what it is, whether it may be written, whether its folder
// takes a new file.
std::string CheckTarget(const std::string &path) {
  if (path.empty()) return std::strerror(ENOENT);
  const TPathParts parts = PartsOf(path);
  // "dir/", "." and ".." name folders.
  if (parts.Name.empty() || parts.Name == "." || parts.Name == "..") return std::strerror(EISDIR);
  const std::string folder = FolderOf(parts.Prefix);
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) {
    // Permission denied on the way to the folder: the one that refuses is named.
    const int error = errno;
    const std::string refusing = error == EACCES ? FolderThatRefuses(folder + "/") : "";
    return CannotCreateIn(refusing.empty() ? folder : refusing, error);
  }
  if (!S_ISDIR(dir.st_mode)) return CannotCreateIn(folder, ENOTDIR);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      return "a symbolic link; name the file it points to (an output is never written through a link)";
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return FileTypeWords(st.st_mode) + ", not a regular file";
    if (!MayWrite(path, st)) return std::string(std::strerror(EACCES)) + " (the file is not writable)";
    // In a folder with the sticky bit (/tmp) a file is replaced, as it is
    // removed, only by its owner or the folder's (and root).
    if ((dir.st_mode & S_ISVTX) != 0 && geteuid() != 0 && st.st_uid != geteuid() && dir.st_uid != geteuid())
      return std::string(std::strerror(EPERM)) +
             " (another user's file in a folder with the sticky bit: only its owner may replace it)";
  } else if (errno == EACCES) {
    return CannotCreateIn(folder, EACCES);
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  // The folder must take the temporary file: root is held to its mode bits
  // too, and a file is made and removed again to be sure.
  if (geteuid() == 0 && !ModeGrants(dir, 3)) return CannotCreateIn(folder, EACCES);
  std::string probe;
  const int fd = CreateTemporary(parts.Prefix, probe);
  if (fd < 0) return CannotCreateIn(folder, errno);
  close(fd);
  unlink(probe.c_str());
  return "";
}

// Whether two paths name the same file: the same device and inode, or, when
// neither exists yet, the same name in the same folder.
bool SameFile(const std::string &a, const std::string &b) {
  struct stat sa {}, sb {};
  const bool hasA = stat(a.c_str(), &sa) == 0, hasB = stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA || hasB) return false;
  const TPathParts pa = PartsOf(a), pb = PartsOf(b);
  if (pa.Name != pb.Name) return false;
  return stat(FolderOf(pa.Prefix).c_str(), &sa) == 0 && stat(FolderOf(pb.Prefix).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes text to the open file fd (whose name is path), syncs and closes it;
// on a failure removes the file. Returns "" or the reason.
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

std::string CheckOutputFile(const std::string &path, const std::vector<TRunFile> &others) {
  if (std::string reason = CheckTarget(path); !reason.empty()) return reason;
  for (const TRunFile &other : others)
    if (SameFile(path, other.Path)) return "the same file as " + other.Words;
  return "";
}

TSafeFile::~TSafeFile() { Discard(); }

void TSafeFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

std::string TSafeFile::Open(const std::string &path) {
  Discard();
  path_ = path;
  error_ = 0;
  if (std::string reason = CheckTarget(path); !reason.empty()) return reason;
  const TPathParts parts = PartsOf(path);
  fd_ = CreateTemporary(parts.Prefix, temp_, letters_);
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    return CannotCreateIn(FolderOf(parts.Prefix), error);
  }
  // A file replaced keeps its permissions.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd_, st.st_mode & 07777);
  return "";
}

void TSafeFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return;
  buffer_.append(bytes);
  if (buffer_.size() >= BlockBytes) Flush();
}

void TSafeFile::Flush() {
  if (fd_ < 0 || error_ != 0 || buffer_.empty()) return;
  size_t written = 0;
  error_ = WriteAll(fd_, buffer_.data(), buffer_.size(), written);
  buffer_.clear();
}

std::string TSafeFile::Commit() {
  // Never opened, or committed already.
  if (fd_ < 0) return "";
  Flush();
  if (error_ == 0 && fsync(fd_) != 0) error_ = errno;
  if (close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  std::string reason;
  if (error_ != 0) reason = "cannot write: " + std::string(std::strerror(error_));
  // What the target is may have changed while the file was written.
  if (reason.empty()) reason = CheckTarget(path_);
  if (reason.empty() && rename(temp_.c_str(), path_.c_str()) != 0)
    reason = "cannot replace it: " + std::string(std::strerror(errno));
  if (!reason.empty()) {
    Discard();
    return reason;
  }
  temp_.clear();
  // The new name is made to last too.
  const int dir = open(FolderOf(PartsOf(path_).Prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return "";
}

std::string WriteFileSafely(const std::string &path, const std::string &text) {
  TSafeFile file;
  if (std::string reason = file.Open(path); !reason.empty()) return reason;
  file.Write(text);
  return file.Commit();
}

std::string WriteFallbackFile(const std::string &text, const TOutputKind &kind, std::string &path) {
  const char *tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  const std::string name = kind.FallbackName ? kind.FallbackName : "skirmo-XXXXXX";
  const std::string pattern = folder + "/" + name;
  const size_t xs = pattern.rfind("XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemps(buffer.data(), static_cast<int>(pattern.size() - xs - 6));
  if (fd < 0) return "cannot create " + pattern + ": " + std::strerror(errno);
  const std::string created = buffer.data();
  std::string reason = WriteAndClose(fd, created, text);
  if (reason.empty()) path = created;
  return reason;
}

std::string NotSaved(const TOutputKind &kind, const std::string &path, const std::string &reason) {
  return std::string("the ") + kind.Noun + " was not saved to " + path + ": " + reason;
}

std::string SaveOrFallback(const std::string &path, const std::string &text, const TOutputKind &kind) {
  const std::string reason = WriteFileSafely(path, text);
  if (reason.empty()) return "";
  const std::string failed = NotSaved(kind, path, reason);
  if (!kind.FallbackName) return failed;
  std::string fallback;
  const std::string fallbackReason = WriteFallbackFile(text, kind, fallback);
  if (fallbackReason.empty()) return failed + "; it is in " + fallback;
  return failed + "; nor to a file of its own: " + fallbackReason + "; the " + kind.Noun + " is lost";
}

std::string WriteFileSafely(const std::string &path, const TTextSource &text) {
  TSafeFile file;
  if (std::string reason = file.Open(path); !reason.empty()) return reason;
  text([&file](std::string_view bytes) { file.Write(bytes); });
  return file.Commit();
}

std::string SaveOrFallback(const std::string &path, const TTextSource &text, const TOutputKind &kind,
                           std::string *fallback) {
  const std::string reason = WriteFileSafely(path, text);
  if (reason.empty()) return "";
  const std::string failed = NotSaved(kind, path, reason);
  if (!kind.FallbackName) return failed;
  const char *tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  const std::string pattern = folder + "/" + kind.FallbackName;
  const size_t xs = pattern.rfind("XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  std::string fallbackReason;
  const int fd = mkstemps(buffer.data(), static_cast<int>(pattern.size() - xs - 6));
  if (fd < 0) {
    fallbackReason = "cannot create " + pattern + ": " + std::strerror(errno);
  } else {
    const std::string created = buffer.data();
    int error = 0;
    text([&](std::string_view bytes) {
      size_t written = 0;
      if (error == 0) error = WriteAll(fd, bytes.data(), bytes.size(), written);
    });
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      fallbackReason = "cannot write " + created + ": " + std::strerror(error);
      unlink(created.c_str());
    } else {
      if (fallback) *fallback = created;
      return failed + "; it is in " + created;
    }
  }
  return failed + "; nor to a file of its own: " + fallbackReason + "; the " + kind.Noun + " is lost";
}
