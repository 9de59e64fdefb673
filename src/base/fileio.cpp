/*
 * Resumes each write where the last one stopped, so a short or interrupted write neither skips nor
 * repeats bytes.
 */
#include "base/fileio.h"

#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, const char *data, size_t size, size_t &written) {
  written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}
