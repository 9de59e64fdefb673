#pragma once
// UTF-8 text to Windows-1251 bytes, the code page of log.txt, by the code
// page's own table (no system converter is needed, so this cannot fail).
// ASCII passes through; a character that Windows-1251 lacks becomes '?', and
// so does each sequence that is not UTF-8 (as long as its lead byte says).
#include <string>
#include <string_view>

std::string ToCp1251(std::string_view utf8);
// The same bytes, appended to out.
void AppendCp1251(std::string &out, std::string_view utf8);
// True when every character of the UTF-8 text has a byte in Windows-1251
// (and the text is UTF-8): it can be written to log.txt as it is.
bool WritableInCp1251(std::string_view utf8);
