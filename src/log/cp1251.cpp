#include "log/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The characters of the bytes 0x80..0xFF; 0x98 has none.
constexpr char16_t Upper[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    // C0..FF: А..я in alphabetical order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Every upper character lies below U+0800 (up to two UTF-8 bytes) or in
// U+2000..U+21FF (three): two reverse tables, 0 for no byte (also for ASCII,
// which a two-byte form must not carry).
constexpr char32_t LowEnd = 0x800, HighBegin = 0x2000, HighEnd = 0x2200;

struct TReverse {
  std::array<unsigned char, LowEnd> Low{};
  std::array<unsigned char, HighEnd - HighBegin> High{};
  // Low with '?' for no byte: what a two-byte form is written as.
  std::array<char, LowEnd> LowOrMark{};
  constexpr TReverse() {
    for (unsigned b = 0; b < 128; ++b) {
      const char32_t cp = Upper[b];
      if (cp == 0) continue;
      if (cp < LowEnd) Low[cp] = static_cast<unsigned char>(0x80 + b);
      else High[cp - HighBegin] = static_cast<unsigned char>(0x80 + b);
    }
    for (size_t cp = 0; cp < LowEnd; ++cp) LowOrMark[cp] = Low[cp] ? static_cast<char>(Low[cp]) : '?';
  }
};
constexpr TReverse Reverse;

static_assert(Reverse.Low[0x0410] == 0xC0 && Reverse.Low[0x044F] == 0xFF && Reverse.High[0x2122 - HighBegin] == 0x99);

char OrMark(unsigned char b) { return b ? static_cast<char>(b) : '?'; }

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void AppendCp1251(std::string &out, std::string_view utf8) {
  const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
  const size_t n = utf8.size();
  const size_t start = out.size();
  out.resize(start + n);  // never longer than the UTF-8 text
  char *dst = out.data() + start;
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    // Two bytes, the Cyrillic letters among them: the common case.
    if ((lead & 0xE0) == 0xC0 && i + 1 < n && Continuation(s[i + 1])) {
      *dst++ = Reverse.LowOrMark[((lead & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu)];
      i += 2;
      continue;
    }
    if (lead < 0x80) {
      // ASCII passes through, eight bytes at a time where eight are.
      if (i + 8 <= n) {
        uint64_t eight;
        std::memcpy(&eight, s + i, 8);
        if ((eight & 0x8080808080808080ull) == 0) {
          std::memcpy(dst, s + i, 8);
          dst += 8;
          i += 8;
          continue;
        }
      }
      *dst++ = static_cast<char>(lead);
      ++i;
      continue;
    }
    // A sequence that cannot be written takes as many bytes as its lead byte
    // announces (one for a stray continuation byte), and becomes one '?'.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const size_t left = n - i;
    char byte = '?';
    if (length == 3 && left >= 3 && Continuation(s[i + 1]) && Continuation(s[i + 2])) {
      const char32_t cp = ((lead & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      // Shorter forms are not UTF-8; surrogates have no byte.
      if (cp >= HighBegin && cp < HighEnd) byte = OrMark(Reverse.High[cp - HighBegin]);
    }
    // Four-byte characters lie beyond the code page, valid or not.
    *dst++ = byte;
    i += length < left ? length : left;
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

std::string ToCp1251(std::string_view utf8) {
  std::string out;
  AppendCp1251(out, utf8);
  return out;
}

bool WritableInCp1251(std::string_view utf8) {
  const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0 && i + 1 < n && Continuation(s[i + 1])) {
      if (Reverse.Low[((lead & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu)] == 0) return false;
      i += 2;
      continue;
    }
    if ((lead & 0xF0) == 0xE0 && i + 2 < n && Continuation(s[i + 1]) && Continuation(s[i + 2])) {
      const char32_t cp = ((lead & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      if (cp < HighBegin || cp >= HighEnd || Reverse.High[cp - HighBegin] == 0) return false;
      i += 3;
      continue;
    }
    return false;
  }
  return true;
}
