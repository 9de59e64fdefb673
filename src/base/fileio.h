#pragma once
// Writing to a file descriptor.
#include <cstddef>

// Writes all size bytes, again and again until they are out (a write may take
// fewer, or be interrupted by a signal). Returns 0, or the errno of the
// failure; written then says how many bytes went out before it.
int WriteAll(int fd, const char *data, size_t size, size_t &written);
