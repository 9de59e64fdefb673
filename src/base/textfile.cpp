#include "base/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

const char *const LoneCrReason =
    "a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)";

namespace {

const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string TooLarge(const TTextKind &kind) {
  return std::string("too large for a ") + kind.Noun + " (more than " + std::to_string(kind.MaxBytes) + " bytes)";
}

// What the file at path is, when stat (which follows links) found it to be
// no regular file: "a FIFO", or "a symbolic link to a FIFO".
std::string NotRegularWords(const std::string &path, mode_t mode) {
  struct stat own {};
  const bool link = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  return (link ? "a symbolic link to " : "") + FileTypeWords(mode);
}

// The UTF-8 character at s[i]: its length and code point; 0 when the bytes
// there are no UTF-8 character (no overlong forms, no surrogates, nothing
// past U+10FFFF).
size_t Utf8At(std::string_view s, size_t i, char32_t &cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t length;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

std::string FolderThatRefuses(const std::string &path) {
  if (path.empty()) return "";
  if (path[0] != '/' && access(".", X_OK) != 0) return ".";
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (access(folder.c_str(), X_OK) != 0) return folder;
  }
  return "";
}

std::string FileTypeWords(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "a special file";
}

std::string ReadTextFile(const std::string &path, const TTextKind &kind, TFileId *id) {
  const auto cannotOpen = [&path](const std::string &why) { return ETextError(path + ": cannot open: " + why); };
  // Permission denied on the way to the file is the answer of a folder:
  // which one is said.
  const auto failed = [&](int error) {
    const std::string folder = error == EACCES ? FolderThatRefuses(path) : "";
    return cannotOpen((folder.empty() ? "" : "the folder " + folder + ": ") + std::strerror(error));
  };
  const auto notRegular = [&](mode_t mode) {
    return cannotOpen(NotRegularWords(path, mode) + "; a " + kind.Noun + " must be a regular file");
  };
  // Only a regular file is opened: opening a FIFO waits for a writer, and a
  // device may do anything when opened.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw failed(errno);
  if (S_ISDIR(st.st_mode)) throw cannotOpen(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw notRegular(st.st_mode);
  if (st.st_size > static_cast<off_t>(kind.MaxBytes)) throw ETextError(path + ": " + TooLarge(kind));
  // Non-blocking all the same: what is opened may have been swapped for a
  // FIFO since.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw failed(errno);
  std::string text;
  std::string failure;
  if (fstat(fd, &st) != 0) {
    failure = path + ": cannot read: " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    failure = path + ": cannot open: " + std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    failure = notRegular(st.st_mode).what();
  } else {
    if (id) *id = {st.st_dev, st.st_ino};
    // One byte more than the limit is enough to know a file is too large,
    // whatever its size said (it may grow while it is read).
    const size_t most = kind.MaxBytes + 1;
    text.resize(std::min(most, static_cast<size_t>(st.st_size) + 1));
    size_t got = 0;
    while (got < most) {
      if (got == text.size()) text.resize(std::min(most, text.size() * 2 + 4096));
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure = path + ": cannot read: " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (failure.empty() && got > kind.MaxBytes) failure = path + ": " + TooLarge(kind);
  }
  close(fd);
  if (!failure.empty()) throw ETextError(failure);
  return text;
}

TTextLines::TTextLines(std::string_view text, const TTextKind &kind, const std::string &file,
                       const std::vector<size_t> *numbers)
    : text_(text), kind_(kind), file_(file), numbers_(numbers) {
  // A byte-order mark, as Windows editors write one, is no part of the text.
  if (text_.substr(0, ByteOrderMark.size()) == ByteOrderMark) pos_ = ByteOrderMark.size();
}

size_t TTextLines::LastNumber() const { return last_; }

void TTextLines::Fail(size_t line, const std::string &reason) const {
  throw ETextError(file_ + ":" + std::to_string(line) + ": " + reason);
}

bool TTextLines::Next(TTextLine &line) {
  if (pos_ >= text_.size()) return false;
  const size_t lf = text_.find('\n', pos_);
  size_t stop = lf == std::string_view::npos ? text_.size() : lf;
  line.End = "";
  if (lf != std::string_view::npos) {
    // A CR before the LF belongs to the line end, not to the line.
    const bool crlf = lf > pos_ && text_[lf - 1] == '\r';
    if (crlf) --stop;
    line.End = text_.substr(stop, lf + 1 - stop);
  }
  line.Text = text_.substr(pos_, stop - pos_);
  line.Number = numbers_ && index_ < numbers_->size() ? (*numbers_)[index_] : index_ + 1;
  pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
  last_ = line.Number;
  // The size of the lines with LF ends, without the last one.
  size_ += (index_ > 0 ? 1 : 0) + line.Text.size();
  ++index_;
  const std::string_view s = line.Text;
  if (s.size() > kind_.MaxLine || (kind_.LineLimit && s.size() > kind_.LineLimit(s)))
    Fail(line.Number, "line too long (more than " +
                          std::to_string(kind_.LineLimit ? kind_.LineLimit(s) : kind_.MaxLine) + " bytes)");
  if (s.find('\0') != std::string_view::npos) Fail(line.Number, "binary data (a NUL byte)");
  if (kind_.Cr != TTextKind::CrData) {
    const size_t cr = s.find('\r');
    if (cr != std::string_view::npos &&
        (kind_.Cr == TTextKind::CrRefused || s.find_first_not_of('\r', cr) != std::string_view::npos))
      Fail(line.Number, LoneCrReason);
  }
  if (size_ > kind_.MaxBytes) Fail(line.Number, TooLarge(kind_));
  return true;
}

std::string ShownText(std::string_view text, size_t maxBytes) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const size_t length = Utf8At(text, i, cp);
    const size_t take = length == 0 ? 1 : length;
    if (i + take > maxBytes) break;
    const bool hidden = length == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xFEFF;
    if (hidden)
      out += '?';
    else
      out.append(text.substr(i, take));
    i += take;
  }
  if (i < text.size()) out += "...";
  return out;
}
