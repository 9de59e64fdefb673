#pragma once
// UTF-8 text to Windows-1251 bytes, the code page of log.txt. A character that
// Windows-1251 lacks becomes '?'.
#include <string>

std::string ToCp1251(const std::string &utf8);
