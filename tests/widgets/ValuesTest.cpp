// The typed reads every widget model uses on a module's data.
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/shared/YRWidgetValues.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

using namespace YRWidgetValues;

YRDateComponents components(qint64 year, qint64 month) {
  YRDateComponents c;
  c.year = year;
  c.month = month;
  return c;
}

// One value and what each typed read must make of it; an empty optional means that the read
// refuses the value.
struct ReadCase {
  const char* name;
  QVariant value;
  std::optional<double> asDouble;
  std::optional<qint64> asInteger;
  std::optional<quint64> asUnsigned;
  std::optional<bool> asBool;
  std::optional<QString> asString;
  bool asComponents;
};

TEST(WidgetValues, EachReadTakesOnlyItsOwnKindOfValue) {
  const std::optional<double> noD;
  const std::optional<qint64> noI;
  const std::optional<quint64> noU;
  const std::optional<bool> noB;
  const std::optional<QString> noS;
  // Any number or bool reads as a double. The integer reads also need a whole number within their
  // range: 61.7 fails both and -1 fails the unsigned one. The bool read takes just 0 and 1,
  // whatever their number type. Text is never parsed, so "1" is a string and no number, and a
  // dictionary with a year is not taken for date components. The largest quint64 is beyond qint64,
  // so only the double and unsigned reads accept it.
  const ReadCase cases[] = {
      {"missing", QVariant(), noD, noI, noU, noB, noS, false},
      {"integer", QVariant(qint64(42)), 42.0, 42, 42u, noB, noS, false},
      {"zero", QVariant(qint64(0)), 0.0, 0, 0u, false, noS, false},
      {"one", QVariant(qint64(1)), 1.0, 1, 1u, true, noS, false},
      {"negative", QVariant(qint64(-1)), -1.0, -1, noU, noB, noS, false},
      {"integral real", QVariant(3.0), 3.0, 3, 3u, noB, noS, false},
      {"real one", QVariant(1.0), 1.0, 1, 1u, true, noS, false},
      {"fraction", QVariant(61.7), 61.7, noI, noU, noB, noS, false},
      {"negative real", QVariant(-2.0), -2.0, -2, noU, noB, noS, false},
      {"bool true", QVariant(true), 1.0, 1, 1u, true, noS, false},
      {"bool false", QVariant(false), 0.0, 0, 0u, false, noS, false},
      {"two", QVariant(qint64(2)), 2.0, 2, 2u, noB, noS, false},
      // Values handed over in process keep Qt's narrower number types.
      {"int", QVariant(int(7)), 7.0, 7, 7u, noB, noS, false},
      {"short", QVariant::fromValue(short(-3)), -3.0, -3, noU, noB, noS, false},
      {"float", QVariant(2.5f), 2.5, noI, noU, noB, noS, false},
      {"string of a number", QVariant(QStringLiteral("1")), noD, noI, noU, noB, QStringLiteral("1"), false},
      {"infinity", QVariant(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity(), noI,
       noU, noB, noS, false},
      {"large unsigned", QVariant(quint64(18446744073709551615ull)), 18446744073709551615.0, noI,
       18446744073709551615ull, noB, noS, false},
      {"date components", QVariant::fromValue(components(2, 3)), noD, noI, noU, noB, noS, true},
      {"date", QVariant(QDateTime::currentDateTime()), noD, noI, noU, noB, noS, false},
      {"dictionary", QVariant(QVariantMap{{QStringLiteral("year"), 2}}), noD, noI, noU, noB, noS, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doubleValue(c.value), c.asDouble);
    EXPECT_EQ(integerValue(c.value), c.asInteger);
    EXPECT_EQ(unsignedValue(c.value), c.asUnsigned);
    EXPECT_EQ(zeroOrOneValue(c.value), c.asBool);
    EXPECT_EQ(stringValue(c.value), c.asString);
    EXPECT_EQ(dateComponentsValue(c.value).has_value(), c.asComponents);
  }
  // Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ would fail even on
  // a correct read.
  EXPECT_TRUE(std::isnan(*doubleValue(QVariant(std::nan("")))));
  EXPECT_EQ(dateComponentsValue(QVariant::fromValue(components(2, 3)))->month, 3);
}

TEST(WidgetValues, PrintfFormatsIgnoreTheUsersLocale) {
  // A default-constructed QLocale holds the current default, which is restored at the end because
  // setDefault() affects the whole process. The checks between are EXPECTs, which don't leave the
  // test early, so the restore is reached when one fails. Under the German locale a localized
  // format would write "1,50".
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(cFormat("%0.2f", 1.5), QStringLiteral("1.50"));
  EXPECT_EQ(cFormat("%.0f", 1234.6), QStringLiteral("1235"));
  // Exact halves to even, as printf and the application's own texts round them.
  EXPECT_EQ(cFormat("%0.0f", 44.5), QStringLiteral("44"));
  // 44.5, 45.5 and 0.25 are exact in binary, so these are true ties: 45.5 goes up to 46 where 44.5
  // went down to 44.
  EXPECT_EQ(cFormat("%.0f", 45.5), QStringLiteral("46"));
  EXPECT_EQ(cFormat("%.1f", 0.25), QStringLiteral("0.2"));
  QLocale::setDefault(previous);
}

class WidgetFixtureModule : public tvtest::HomeTest {};

TEST_F(WidgetFixtureModule, PublishesItsFileWithDateComponentsAndKeepsValuesWhileBusy) {
  auto bridge = wt::makeBridge(QStringLiteral("vkmCPU"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  ASSERT_EQ(bridge->moduleBundleIdentifier(), QStringLiteral("com.brantholm.vkmCPU"));
  wt::setModelDataFile(*bridge, tvtest::fixture(QStringLiteral("widgets/vkmMEM.plist")));
  bridge->updateModel();
  const QVariantMap data = bridge->modelData();
  const std::optional<YRDateComponents> up = dateComponentsValue(data, QStringLiteral("upTime"));
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->day, 3);
  EXPECT_EQ(up->minute, 5);
  // A component the file leaves out reads as undefined, which keeps it apart from a real zero.
  EXPECT_EQ(up->year, YRDateComponents::undefined);
  EXPECT_EQ(doubleValue(data, QStringLiteral("memPressure")), 42.5);
  EXPECT_FALSE(doubleValue(data, QStringLiteral("memFree")).has_value());  // stored as a string

  // Held busy, the module skips refreshes and the data stays as it was.
  tvtest::settle();
  wt::setHeldBusy(*bridge, true);
  wt::setModelDataFile(*bridge, tvtest::fixture(QStringLiteral("widgets/missing.plist")));
  bridge->updateModel();
  // Still 1, from the first updateModel(): the call made while busy did not count as a refresh.
  EXPECT_EQ(wt::refreshes(*bridge), 1);
  EXPECT_EQ(bridge->modelData(), data);
  wt::setHeldBusy(*bridge, false);
  bridge->updateModel();
  // Once released, the module refreshes again and reads the new path. The missing file empties the
  // data instead of leaving the old values in place.
  EXPECT_EQ(wt::refreshes(*bridge), 2);
  EXPECT_TRUE(bridge->modelData().isEmpty());
}

}  // namespace
