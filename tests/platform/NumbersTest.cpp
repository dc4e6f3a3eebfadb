#include "platform/core/Numbers.h"
#include "tests/support/TestSupport.h"

#include <QtGlobal>
#include <cmath>
#include <limits>

TEST(Numbers, AnIntegerOnlyFromAFiniteValueInRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    std::optional<int> asInt;
    std::optional<qint64> asInt64;
  };
  const Case cases[] = {
      {42.9, 42, 42},
      {-42.9, -42, -42},
      {0.0, 0, 0},
      {nan, std::nullopt, std::nullopt},
      {inf, std::nullopt, std::nullopt},
      {-inf, std::nullopt, std::nullopt},
      {2147483647.0, 2147483647, 2147483647},
      {2147483647.9, 2147483647, 2147483647},
      {2147483648.0, std::nullopt, 2147483648LL},
      {-2147483648.9, -2147483647 - 1, -2147483648LL},
      {-2147483649.0, std::nullopt, -2147483649LL},
      {1e300, std::nullopt, std::nullopt},
      {9223372036854775808.0, std::nullopt, std::nullopt},  // 2^63
      {-9223372036854775808.0, std::nullopt, std::numeric_limits<qint64>::min()},
      {9223372036854774784.0, std::nullopt, 9223372036854774784LL},  // the largest double below 2^63
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tv::finiteInteger<int>(c.value), c.asInt) << c.value;
    EXPECT_EQ(tv::finiteInteger<qint64>(c.value), c.asInt64) << c.value;
  }
}
