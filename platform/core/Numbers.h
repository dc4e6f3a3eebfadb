#pragma once
// Numbers from outside (files, helpers, other processes) made integers.
#include <QVariant>
#include <limits>
#include <optional>
#include <type_traits>

namespace tv {

// `value` truncated toward zero, or nothing for NaN, an infinity or a value
// outside T's range (where the plain conversion is undefined).
template <typename T>
std::optional<T> finiteInteger(double value) {
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "a signed integer type");
  // -2^(bits-1) and 2^(bits-1) are exact doubles; below the lowest value a
  // fraction still truncates into range unless the type is too wide for a
  // double to hold one. NaN fails every test.
  constexpr double low = double(std::numeric_limits<T>::min());
  constexpr double high = -low;
  constexpr bool fractionsBelow = low - 1.0 != low;
  const bool aboveLow = fractionsBelow ? value > low - 1.0 : value >= low;
  if (!(aboveLow && value < high)) return std::nullopt;
  return T(value);
}

// The integer value of an object, as the platform's numbers, strings and
// controls answer it: one rule for a setting read back, a notification's
// object and a sender that stands for a number, so every reader of one value
// gets the same answer. A bool is 0 or 1; an integer is itself (an unsigned
// one past the signed range stops at its end); a real drops its fraction (2.7
// is 2, -2.7 is -2; not a number is 0; past the range stops at its end); a
// string gives its leading integer: blanks, a sign, ASCII digits ("3abc" is
// 3, " -12" is -12, "abc" and "" are 0; past the range stops at its end); an
// object (a control handed on as a notification's object) gives the integer
// value of its `integerValue` property, else of its `value` property;
// anything else (none, data, a date, a list, a dictionary) is 0.
qint64 integerValue(const QVariant& value);

}  // namespace tv
