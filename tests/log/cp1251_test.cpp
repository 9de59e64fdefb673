// The Windows-1251 table held against the system's converter: every byte of
// the code page, every character of the Basic Multilingual Plane, and text
// that is not UTF-8 come out as iconv makes them (iconv serves only as the
// reference here).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>

#include "log/cp1251.h"

namespace {

// The converter the game used before it had a table of its own: iconv, with
// each sequence it refuses skipped as far as its lead byte says and marked '?'.
class TIconvReference {
 public:
  TIconvReference() : cd_(iconv_open("WINDOWS-1251", "UTF-8")) {}
  ~TIconvReference() {
    if (Usable()) iconv_close(cd_);
  }
  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string operator()(const std::string &utf8) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(utf8.size(), '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
      if (iconv(cd_, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
      if (errno != EILSEQ && errno != EINVAL) break;
      const auto lead = static_cast<unsigned char>(*in);
      size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      *dst++ = '?';
      --outLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
  }

  // The UTF-8 text of one Windows-1251 byte; "" when iconv has none for it.
  static std::string Decode(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    char in = static_cast<char>(byte), out[8];
    char *src = &in, *dst = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(out, sizeof out - outLeft) : "";
  }

 private:
  iconv_t cd_;
};

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

class Cp1251 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!iconv_.Usable()) GTEST_SKIP() << "this system has no Windows-1251 converter to compare with";
  }
  TIconvReference iconv_;
};

TEST_F(Cp1251, EveryUpperByteComesBackFromItsCharacter) {
  int decoded = 0;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const std::string text = TIconvReference::Decode(static_cast<unsigned char>(b));
    if (text.empty()) continue;
    ++decoded;
    EXPECT_EQ(ToCp1251(text), std::string(1, static_cast<char>(b))) << std::hex << "byte 0x" << b;
  }
  EXPECT_EQ(decoded, 127);  // all but 0x98
}

TEST_F(Cp1251, EveryCharacterOfTheBasicPlaneAsIconvWritesIt) {
  std::string all;
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
    const std::string text = Utf8(cp);
    all += text;
    const std::string expected = iconv_(text);
    ASSERT_EQ(expected.size(), 1u) << std::hex << "U+" << static_cast<unsigned>(cp);
    ASSERT_EQ(ToCp1251(text), expected) << std::hex << "U+" << static_cast<unsigned>(cp);
  }
  // And all of them in one text.
  EXPECT_EQ(ToCp1251(all), iconv_(all));
}

TEST_F(Cp1251, TextThatIsNotUtf8AsIconvSkipsIt) {
  const std::string cases[] = {
      "\x80",               // a continuation byte alone
      "a\xBF" "b",          // another one, inside text
      "\xD0",               // a two-byte lead at the end
      "\xD0" "A" "b",       // a lead followed by ASCII: both go
      "\xE2\x82",           // a three-byte character cut short
      "\xE2\x82" "A" "bc",  // the same, followed by text
      "\xC0\x80",           // a NUL in two bytes (too long a form)
      "\xC1\xBF",           // the same for U+007F
      "\xE0\x80\x80",       // a NUL in three bytes
      "\xE0\x9F\xBF",       // U+07FF in three bytes
      "\xE0\x90\x81",       // Ё in three bytes
      "\xED\xA0\x80",       // a surrogate
      "\xED\xBF\xBF",       // the last surrogate
      "\xF0\x9F\x98\x80",   // a real character beyond the plane
      "\xF4\x90\x80\x80",   // beyond U+10FFFF
      "\xF0\x80\x80\x80",   // too long a form in four bytes
      "\xF8\x88\x80\x80\x80",  // five bytes
      "\xFE\xFF",
      "\xF0\x9F",           // four bytes cut short
      "\xD0\xB0\xE2\x80\x94\xD1",  // а, a dash, a cut lead
  };
  for (const std::string &text : cases) EXPECT_EQ(ToCp1251(text), iconv_(text)) << testing::PrintToString(text);
}

// Random byte strings weighted towards UTF-8's lead and continuation bytes.
TEST_F(Cp1251, RandomBytesAsIconvWritesThem) {
  std::mt19937 random(12);
  const unsigned char pool[] = {'a', ' ', 0x00, 0x7F, 0x80, 0x82, 0x94, 0xA0, 0xBF, 0xC0, 0xC2, 0xD0,
                                0xD1, 0xD2, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFF, 0x84};
  std::uniform_int_distribution<size_t> pick(0, sizeof pool - 1), length(1, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (size_t i = length(random); i > 0; --i) text += static_cast<char>(pool[pick(random)]);
    ASSERT_EQ(ToCp1251(text), iconv_(text)) << testing::PrintToString(text);
  }
}

TEST(Cp1251Append, AppendsToWhatIsThere) {
  std::string out = "x";
  AppendCp1251(out, "Ё\xCE\xA9");
  EXPECT_EQ(out, "x\xA8?");
}

}  // namespace
