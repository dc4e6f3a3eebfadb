#pragma once
// Numbers from outside (files, helpers, other processes) made integers.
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

}  // namespace tv
