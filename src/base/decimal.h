#pragma once
// Decimal numbers as the command line and input scripts write them: ASCII
// digits only, no sign, leading zeros allowed.
#include <cstdint>
#include <string>
#include <string_view>

enum class TDecimal { Ok, Empty, NotDigits, TooLarge };

// Reads text into value. The digits are read from the left, and the first
// fault found decides: a character that is not a digit, or a value above
// limit so far (so a long run of digits cannot overflow). value is set only
// when the result is Ok.
TDecimal ParseDecimal(std::string_view text, uint64_t limit, uint64_t &value);

// A double as text that reads back to the same double (%.17g).
std::string ExactText(double v);
