/*
 * Checks two ways of getting an integer out of a looser value. The conversion from a double
 * answers nothing when the value is not finite or does not fit the type asked for. The one from a
 * QVariant always has an answer in these cases: 0 where it finds no number, and the nearest end of
 * the qint64 range where the number is too large.
 */
#include "platform/core/Numbers.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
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
  // The fraction goes before the range is judged: 2147483647.9 becomes 2147483647 and fits an int,
  // while 2147483648.0 is one too many. For qint64 the ends differ: -2^63 is a double and fits,
  // but the maximum, 2^63 - 1, is not and rounds up to 2^63. Comparing with "<= max" would thus
  // let 2^63 through, and converting that is undefined.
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

TEST(Numbers, TheIntegerValueOfAnObject) {
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  // setProperty() adds a dynamic property where the class declares none, so plain QObjects can
  // stand for controls. What the property holds is converted in turn: 40.9 gives 40 and "7 px"
  // gives 7.
  QObject control;
  control.setProperty("integerValue", 40.9);
  QObject slider;
  slider.setProperty("value", QStringLiteral("7 px"));
  QObject bare;
  struct Case {
    const char* name;
    QVariant value;
    qint64 expected;
  };
  // Text is read as blanks, one optional sign, then ASCII digits up to the first other character,
  // so "2.7" stops at the point and gives 2. Byte arrays and dates give 0 although QVariant's own
  // conversions could make a number of some of them.
  const Case cases[] = {
      {"none", QVariant(), 0},
      {"yes", QVariant(true), 1},
      {"no", QVariant(false), 0},
      {"an integer", QVariant(qint64(-42)), -42},
      {"an int", QVariant(int(7)), 7},
      {"past the signed range", QVariant(quint64(18446744073709551615ull)), max},
      {"a real drops its fraction", QVariant(2.7), 2},
      {"a negative real too", QVariant(-2.7), -2},
      {"a float", QVariant(0.7f), 0},
      {"not a number", QVariant(std::nan("")), 0},
      {"a real past the range", QVariant(1e300), max},
      {"and below it", QVariant(-1e300), min},
      {"a string's leading integer", QVariant(QStringLiteral("3abc")), 3},
      {"blanks and a sign", QVariant(QStringLiteral(" \t-12 apples")), -12},
      {"a plus sign", QVariant(QStringLiteral("+20230402")), 20230402},
      {"a real as text", QVariant(QStringLiteral("2.7")), 2},
      {"no digits", QVariant(QStringLiteral("abc")), 0},
      {"an empty string", QVariant(QString()), 0},
      {"a sign alone", QVariant(QStringLiteral("-")), 0},
      {"other scripts' digits", QVariant(QStringLiteral("\u0663")), 0},
      {"a string past the range", QVariant(QStringLiteral("99999999999999999999")), max},
      {"and below it", QVariant(QStringLiteral("-99999999999999999999")), min},
      {"the range's ends", QVariant(QStringLiteral("-9223372036854775808")), min},
      {"data", QVariant(QByteArray("5")), 0},
      {"a date", QVariant(QDateTime::currentDateTimeUtc()), 0},
      {"a list", QVariant(QVariantList{qint64(5)}), 0},
      {"a dictionary", QVariant(QVariantMap{{"a", qint64(5)}}), 0},
      {"a control's integer value", QVariant::fromValue<QObject*>(&control), 40},
      {"else its value", QVariant::fromValue<QObject*>(&slider), 7},
      {"an object with neither", QVariant::fromValue<QObject*>(&bare), 0},
      {"no object", QVariant::fromValue<QObject*>(nullptr), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::integerValue(c.value), c.expected) << c.name;
}
