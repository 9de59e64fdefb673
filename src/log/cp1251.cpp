#include "log/cp1251.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

std::string ToCp1251(const std::string &utf8) {
  static iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no Windows-1251 converter");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size(), '\0');  // never longer than the UTF-8 text
  char *in = const_cast<char *>(utf8.data());
  size_t inLeft = utf8.size();
  char *dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // Skip one undecodable or unmappable character and mark it.
    size_t skip = 1;
    auto lead = static_cast<unsigned char>(*in);
    if (lead >= 0xF0) skip = 4;
    else if (lead >= 0xE0) skip = 3;
    else if (lead >= 0xC0) skip = 2;
    if (skip > inLeft) skip = inLeft;
    in += skip;
    inLeft -= skip;
    *dst++ = '?';
    --outLeft;
  }
  out.resize(out.size() - outLeft);
  return out;
}
