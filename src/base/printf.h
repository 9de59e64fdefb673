#pragma once
// printf's formatting into a string as long as the text needs: a path or a
// name of any length is never cut.
#include <string>

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
