/*
 * Parses bounded decimal numbers without overflow and prints doubles through Printf.
 */
#include "base/decimal.h"

#include "base/printf.h"

TDecimal ParseDecimal(std::string_view text, uint64_t limit, uint64_t &value) {
  if (text.empty()) return TDecimal::Empty;
  uint64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return TDecimal::NotDigits;
    const auto digit = static_cast<uint64_t>(ch - '0');
    // Testing digit first keeps limit - digit from wrapping; with limit 255, "256" fails at 6,
    // since 25 > 249 / 10 = 24.
    if (digit > limit || v > (limit - digit) / 10) return TDecimal::TooLarge;  // v * 10 + digit > limit
    v = v * 10 + digit;
  }
  value = v;
  return TDecimal::Ok;
}

std::string ExactText(double v) {
  return Printf("%.17g", v);
}
