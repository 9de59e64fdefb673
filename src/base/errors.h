#pragma once
// Run-time errors of the game. Integer overflow and out-of-bounds indices raise
// one of these; nothing inside the game rules catches them. The frame loop's
// handler ends, the error is shown, and the game goes on with the next tick.
#include <stdexcept>
#include <string>

struct EGameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An integer result that does not fit in its 32-bit type.
struct EIntOverflow : EGameError {
  EIntOverflow() : EGameError("Integer overflow") {}
};

// An index outside the declared bounds of an array, or a value outside the
// range of the integer type it is converted to.
struct ERangeError : EGameError {
  explicit ERangeError(const std::string &what = "Range check error") : EGameError(what) {}
};
