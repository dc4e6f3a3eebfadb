#include "common/kit/YRFormat.h"
#include "tests/readings/ReadingsSupport.h"

#include <QHash>

namespace {

// Runs a test body under a locale, restoring the default afterwards.
class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

struct FormatCase {
  const char* name;
  std::function<QString()> format;
  const char* c;      // under the C locale
  const char* comma;  // under a decimal-comma locale (German)
};

TEST(Format, CapacitiesRatesAndPercentagesFollowTheLocale) {
  const std::vector<FormatCase> cases = {
      {"1 GiB", [] { return YRFormat::doubleCapacityToString(1073741824.0); }, "1.0 GB", "1,0 GB"},
      {"just below 1 GiB", [] { return YRFormat::doubleCapacityToString(1073741823.0); }, "1024 MB", "1024 MB"},
      {"500 MiB", [] { return YRFormat::doubleCapacityToString(524288000.0); }, "500 MB", "500 MB"},
      {"2 GiB", [] { return YRFormat::doubleCapacityToString(2147483648.0); }, "2.0 GB", "2,0 GB"},
      {"short 900 MiB", [] { return YRFormat::doubleCapacityToShortString(900.0 * 1048576); }, "0.9 GB", "0,9 GB"},
      {"short 899 MiB", [] { return YRFormat::doubleCapacityToShortString(899.0 * 1048576); }, "899 MB", "899 MB"},
      {"disk 999,999,999", [] { return YRFormat::doubleCapacityDiskToString(999999999.0); }, "1000 MB", "1000 MB"},
      {"disk 10^9", [] { return YRFormat::doubleCapacityDiskToString(1e9); }, "1.0 GB", "1,0 GB"},
      {"disk 10^12", [] { return YRFormat::doubleCapacityDiskToString(1e12); }, "1.0 TB", "1,0 TB"},
      {"disk 2.5 TB", [] { return YRFormat::doubleCapacityDiskToString(2.5e12); }, "2.5 TB", "2,5 TB"},
      {"rate 0", [] { return YRFormat::buildStringToDisplayForValueBandwith(0); }, "0 B/s", "0 B/s"},
      {"rate 1024", [] { return YRFormat::buildStringToDisplayForValueBandwith(1024); }, "1024 B/s", "1024 B/s"},
      {"rate 1025", [] { return YRFormat::buildStringToDisplayForValueBandwith(1025); }, "1 KB/s", "1 KB/s"},
      {"rate 1 MiB", [] { return YRFormat::buildStringToDisplayForValueBandwith(1048576); }, "1024 KB/s", "1024 KB/s"},
      {"rate 1 MiB + 1", [] { return YRFormat::buildStringToDisplayForValueBandwith(1048577); }, "1.0 MB/s", "1,0 MB/s"},
      {"rate 100 MiB", [] { return YRFormat::buildStringToDisplayForValueBandwith(104857600); }, "100 MB/s", "100 MB/s"},
      {"rate 1 GiB", [] { return YRFormat::buildStringToDisplayForValueBandwith(1073741824ULL); }, "1024 MB/s", "1024 MB/s"},
      {"rate 3 GiB", [] { return YRFormat::buildStringToDisplayForValueBandwith(3ULL << 30); }, "3 GB/s", "3 GB/s"},
      {"rate 2 TiB", [] { return YRFormat::buildStringToDisplayForValueBandwith(2ULL << 40); }, "2 TB/s", "2 TB/s"},
      {"bits 1000", [] { return YRFormat::buildStringToDisplayForValueBandwith(1000, true); }, "7 Kb/s", "7 Kb/s"},
      {"bits 0", [] { return YRFormat::buildStringToDisplayForValueBandwith(0, true); }, "0 b/s", "0 b/s"},
      {"percent 42.6", [] { return YRFormat::floatToPercentageString(42.6f); }, "43%", "43%"},
      {"append percent", [] { return YRFormat::stringByAppendingPercentage(QStringLiteral("80")); }, "80%", "80%"},
  };
  for (const auto& [locale, column] : {std::pair{QLocale::c(), 0}, std::pair{QLocale(QLocale::German, QLocale::Germany), 1}}) {
    LocaleScope scope(locale);
    for (const FormatCase& c : cases)
      EXPECT_EQ(c.format(), QString::fromUtf8(column == 0 ? c.c : c.comma)) << c.name << " in " << qPrintable(locale.name());
  }
}

TEST(Format, DigitsAreNeverGrouped) {
  LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(YRFormat::doubleCapacityToString(1073741823.0), QStringLiteral("1024 MB"));
  EXPECT_EQ(YRFormat::buildStringToDisplayForValueBandwith(1000), QStringLiteral("1000 B/s"));
}

TEST(Format, AgesAndUptime) {
  LocaleScope scope(QLocale::c());
  auto age = [](qint64 y, qint64 m, qint64 d) {
    YRDateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    return c;
  };
  EXPECT_EQ(age(1, 0, 5).stringBatteryAge(), QStringLiteral(" 1 year"));
  EXPECT_EQ(age(2, 1, 0).stringBatteryAge(), QStringLiteral(" 2 years 1 month"));
  EXPECT_EQ(age(0, 0, 0).stringBatteryAge(), QStringLiteral(" 0 days"));
  EXPECT_EQ(age(0, 0, 1).stringBatteryAge(), QStringLiteral(" 1 day"));
  EXPECT_EQ(age(0, 3, 9).stringBatteryAge(), QStringLiteral(" 3 months"));
  EXPECT_EQ(age(1, 3, 0).stringShortBatteryAge(), QStringLiteral(" 1 y 3 m"));
  EXPECT_EQ(age(0, 0, 4).stringShortBatteryAge(), QStringLiteral(" 4 d"));

  auto up = [](qint64 mo, qint64 d, qint64 h, qint64 mi) {
    YRDateComponents c;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    return c;
  };
  EXPECT_EQ(up(0, 3, 4, 0).upTimeString(), QStringLiteral(" 3d 4h"));
  EXPECT_EQ(up(1, 2, 0, 0).upTimeString(), QStringLiteral("1 month 2d"));
  EXPECT_EQ(up(5, 0, 0, 7).upTimeString(), QStringLiteral("5 months 7m"));
  EXPECT_EQ(up(0, 0, 0, 0).upTimeString(), QString());
}

TEST(Format, TranslationsChangeWordsAndOrderButNeverCrash) {
  LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
  const QHash<QString, QString> table = {
      {QStringLiteral("GB"), QStringLiteral("Go")},
      {QStringLiteral("KB/s"), QStringLiteral("Ko/s")},
      {QStringLiteral("years"), QStringLiteral("Jahre")},
      {QStringLiteral("%ld months"), QStringLiteral("%ld Monate")},
      // Broken tables: a format that would read missing or wrong arguments.
      {QStringLiteral("%ld month"), QStringLiteral("%s %n %@ Monat %ld %%")},
      {QStringLiteral(" %ldd"), QStringLiteral(" T%1$ld")},
      {QStringLiteral(" %ldh"), QStringLiteral(" h")},
  };
  YRFormat::setLocalizer([table](const QString& key) { return table.value(key); });
  EXPECT_EQ(YRFormat::doubleCapacityToString(2147483648.0), QStringLiteral("2,0 Go"));
  EXPECT_EQ(YRFormat::buildStringToDisplayForValueBandwith(4096), QStringLiteral("4 Ko/s"));
  YRDateComponents c;
  c.year = 2;
  c.month = 0;
  c.day = 0;
  EXPECT_EQ(c.stringBatteryAge(), QStringLiteral(" 2 Jahre"));
  c.month = 1;
  c.day = 2;
  c.hour = 3;
  c.minute = 0;
  // "%s" and "%n" stay as written; the first integer conversion gets the value.
  EXPECT_EQ(c.upTimeString(), QStringLiteral("%s %n 1 Monat %ld % T2 h"));
  c.month = 4;
  EXPECT_EQ(c.upTimeString(), QStringLiteral("4 Monate T2 h"));
  YRFormat::setLocalizer({});
  EXPECT_EQ(YRFormat::VKMLoc(QStringLiteral("GB")), QStringLiteral("GB"));
}

}  // namespace
