/*
 * Checks number, date and template formatting by comparing whole output strings. Tables of cases
 * run twice, under the C locale and under German, so that the decimal sign is tested along with
 * units and rounding. The formatter takes its locale from the process-wide QLocale default and its
 * words from an installed localizer, so a test sets these before it formats and puts them back
 * before the next test runs. Single tests then cover digit grouping, ages and uptimes, faulty
 * translations, and the logging of templates that do not fit their arguments.
 */
#include "common/kit/YRFormat.h"
#include "tests/readings/ReadingsSupport.h"

#include <QHash>

namespace {

// Runs a test body under a locale, restoring the default afterwards.
class LocaleScope {
 public:
  // The default is shared by the whole process and is read when a text is formatted, so the scope
  // must exist before the call under test.
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  // Puts back the C locale, not whichever was set before, so scopes are not to be nested: after an
  // inner one ends, the rest of the outer one would run under C.
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

struct FormatCase {
  const char* name;
  // A call rather than a finished string: the table is built before any locale is set, and the
  // text has to be made inside the scope of the loop below.
  std::function<QString()> format;
  const char* c;      // under the C locale
  const char* comma;  // under a decimal-comma locale (German)
};

// The compact form returns its figure and unit apart; joined, one expected string covers both.
QString shortRate(quint64 bytes, bool bits = false) {
  const YRFormat::CompactRate r = YRFormat::compactBandwidth(bytes, bits);
  return r.figure + r.unit;
}

TEST(Format, CapacitiesRatesAndPercentagesFollowTheLocale) {
  // A rate of exactly 1024 keeps the smaller unit and 1025 takes the next. Kilo rates drop their
  // fraction: 1000 bytes are 8000 bits, 8000 / 1024 = 7.8, shown as "7 Kb/s". The short form
  // rounds: 200 bytes are 1600 bits, 1.56, shown as "1.6Kb". T is its last unit, so 5 PiB takes
  // four figures, "5120T".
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
      // The short form for a tray's square: three figures at most, then the next unit.
      {"short rate 0", [] { return shortRate(0); }, "0", "0"},
      {"short rate 999", [] { return shortRate(999); }, "999B", "999B"},
      {"short rate 1000", [] { return shortRate(1000); }, "1.0K", "1,0K"},
      {"short rate 992 KiB", [] { return shortRate(992 * 1024); }, "992K", "992K"},
      {"short rate 1017 KiB", [] { return shortRate(1017 * 1024); }, "1.0M", "1,0M"},
      {"short rate 12.4 MiB", [] { return shortRate(quint64(12.4 * 1048576)); }, "12M", "12M"},
      {"short rate 9.97 GiB", [] { return shortRate(quint64(9.97 * 1073741824.0)); }, "10G", "10G"},
      {"short rate 5 PiB", [] { return shortRate(5ULL << 50); }, "5120T", "5120T"},
      {"short bits 200", [] { return shortRate(200, true); }, "1.6Kb", "1,6Kb"},
      {"percent 42.6", [] { return YRFormat::floatToPercentageString(42.6f); }, "43%", "43%"},
      // Exact halves round to even, as printf does; anything above a half rounds up.
      {"percent 12.5", [] { return YRFormat::floatToPercentageString(12.5f); }, "12%", "12%"},
      {"percent 13.5", [] { return YRFormat::floatToPercentageString(13.5f); }, "14%", "14%"},
      {"percent 0.5", [] { return YRFormat::floatToPercentageString(0.5f); }, "0%", "0%"},
      {"1.25 GiB", [] { return YRFormat::doubleCapacityToString(1.25 * 1073741824.0); }, "1.2 GB", "1,2 GB"},
      {"1.75 GiB", [] { return YRFormat::doubleCapacityToString(1.75 * 1073741824.0); }, "1.8 GB", "1,8 GB"},
      {"500.5 MiB", [] { return YRFormat::doubleCapacityToString(500.5 * 1048576.0); }, "500 MB", "500 MB"},
      {"append percent", [] { return YRFormat::stringByAppendingPercentage(QStringLiteral("80")); }, "80%", "80%"},
  };
  // The number paired with a locale picks the column of expected text: 0 for C, 1 for German.
  for (const auto& [locale, column] : {std::pair{QLocale::c(), 0}, std::pair{QLocale(QLocale::German, QLocale::Germany), 1}}) {
    LocaleScope scope(locale);
    for (const FormatCase& c : cases)
      EXPECT_EQ(c.format(), QString::fromUtf8(column == 0 ? c.c : c.comma)) << c.name << " in " << qPrintable(locale.name());
  }
}

TEST(Format, DigitsAreNeverGrouped) {
  // American English groups thousands with a comma, so a plain QLocale conversion would give
  // "1,024 MB" here. The German rows above guard against a grouping dot in the same way.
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
  // Days are dropped as soon as there is a year or a month: 1 year and 5 days is " 1 year", 3
  // months and 9 days is " 3 months". The leading space belongs to the result.
  EXPECT_EQ(age(1, 0, 5).stringBatteryAge(), QStringLiteral(" 1 year"));
  EXPECT_EQ(age(2, 1, 0).stringBatteryAge(), QStringLiteral(" 2 years 1 month"));
  // An age of nothing still gives a text, unlike an uptime of nothing below.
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
  // Parts that are zero are left out, here the minutes. Day, hour and minute parts bring their own
  // leading space and the month part has none, so the result starts with a space only when there
  // is no month.
  EXPECT_EQ(up(0, 3, 4, 0).upTimeString(), QStringLiteral(" 3d 4h"));
  EXPECT_EQ(up(1, 2, 0, 0).upTimeString(), QStringLiteral("1 month 2d"));
  EXPECT_EQ(up(5, 0, 0, 7).upTimeString(), QStringLiteral("5 months 7m"));
  // QString compares null and empty as equal, so this accepts either.
  EXPECT_EQ(up(0, 0, 0, 0).upTimeString(), QString());
}

TEST(Format, TranslationsChangeWordsAndOrderButNeverCrash) {
  LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
  // Keys are the English texts, leading spaces included, and whole formats where a number is
  // placed. Singular and plural are separate keys, so one can be broken while the other works.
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
  // The lambda holds its own copy of the table. For a key that is not in it, value() returns a
  // null string.
  YRFormat::setLocalizer([table](const QString& key) { return table.value(key); });
  EXPECT_EQ(YRFormat::doubleCapacityToString(2147483648.0), QStringLiteral("2,0 Go"));
  EXPECT_EQ(YRFormat::buildStringToDisplayForValueBandwith(4096), QStringLiteral("4 Ko/s"));
  YRDateComponents c;
  c.year = 2;
  c.month = 0;
  c.day = 0;
  EXPECT_EQ(c.stringBatteryAge(), QStringLiteral(" 2 Jahre"));
  // The year stays 2 from the age check, and the uptime texts below do not show it.
  c.month = 1;
  c.day = 2;
  c.hour = 3;
  c.minute = 0;
  // A translation that does not match its number is shown as written.
  EXPECT_EQ(c.upTimeString(), QStringLiteral("%s %n %@ Monat %ld %% T2 h"));
  // Four months select the plural key, whose translation fits its number and is filled. The day's
  // numbered "%1$ld" is filled too, while the hour's " h" has no place for its 3 and stays as
  // written.
  c.month = 4;
  EXPECT_EQ(c.upTimeString(), QStringLiteral("4 Monate T2 h"));
  // The localizer outlives the test, so without this later tests would get these words. The checks
  // above are EXPECTs, which carry on after a failure, so this line is still reached.
  YRFormat::setLocalizer({});
  EXPECT_EQ(YRFormat::VKMLoc(QStringLiteral("GB")), QStringLiteral("GB"));
}

struct FillCase {
  const char* format;
  // The argument's type counts as well as its position: an integer may fill %f or %@, but 1.5 is
  // refused for %d and a text for %.0f.
  std::vector<YRFormatArgument> args;
  const char* c;       // under the C locale
  const char* german;  // under German
};

TEST(Format, FillerFillsEveryConversionInOrder) {
  // Filling is all or nothing. On a mismatch even "%%" stays doubled, as in "%d%%" with 1.5. Too
  // many arguments are a mismatch like too few, and so are numbered and plain conversions mixed,
  // or a numbered one that leaves an argument unused. The width counts the sign: -3 in "%03d" is
  // "-03".
  const std::vector<FillCase> cases = {
      {"%d", {42}, "42", "42"},
      {"%ld month", {qint64(1)}, "1 month", "1 month"},
      {"%02d", {7}, "07", "07"},
      {"%d:%02d", {3, 5}, "3:05", "3:05"},
      {"%dh%02dm ago", {2, 9}, "2h09m ago", "2h09m ago"},
      {"%03d|%-4d|%+d|%4d", {-3, 7, 5, 12}, "-03|7   |+5|  12", "-03|7   |+5|  12"},
      {"%.1llu %@", {quint64(18446744073709551615ULL), "KB/s"}, "18446744073709551615 KB/s",
       "18446744073709551615 KB/s"},
      {"%.1f", {1.25}, "1.2", "1,2"},
      {"%.1f", {1.35}, "1.4", "1,4"},  // 1.35 is stored a little above the half
      {"%.2f", {0.125}, "0.12", "0,12"},
      {"%.0f%%", {12.5}, "12%", "12%"},
      {"%.0f%%", {13.5}, "14%", "14%"},
      {"%0.0f%%", {41.6}, "42%", "42%"},
      {"%.0f", {-0.4}, "-0", "-0"},
      {"%6.2f|%f", {3.14159, 2}, "  3.14|2.000000", "  3,14|2,000000"},
      {"%@", {"CPU"}, "CPU", "CPU"},
      {"%@: %@", {"CPU", "42%"}, "CPU: 42%", "CPU: 42%"},
      {"%@ of %@", {"1 GB", "2 GB"}, "1 GB of 2 GB", "1 GB of 2 GB"},
      {"%2$@ von %1$@", {"2 GB", "1 GB"}, "1 GB von 2 GB", "1 GB von 2 GB"},
      {"%@ [%@]", {"top", qint64(12)}, "top [12]", "top [12]"},
      {"50%%", {}, "50%", "50%"},
      {"no conversion", {}, "no conversion", "no conversion"},
      // Conversions that do not match the arguments: the text as written.
      {"%d %d", {1}, "%d %d", "%d %d"},
      {"%d", {1, 2}, "%d", "%d"},
      {" h", {3}, " h", " h"},
      {"%d%%", {1.5}, "%d%%", "%d%%"},
      {"%.0f", {"text"}, "%.0f", "%.0f"},
      {"%s %n", {"a", 1}, "%s %n", "%s %n"},
      {"%*d", {1}, "%*d", "%*d"},
      {"100%", {}, "100%", "100%"},
      {"%1$@ %@", {"a", "b"}, "%1$@ %@", "%1$@ %@"},
      {"%2$@", {"a", "b"}, "%2$@", "%2$@"},
      {"%3$@", {"a", "b"}, "%3$@", "%3$@"},
  };
  for (const auto& [locale, column] : {std::pair{QLocale::c(), 0}, std::pair{QLocale(QLocale::German, QLocale::Germany), 1}}) {
    // fillFormat is called without a locale below, so it is this default that decides the decimal
    // sign.
    LocaleScope scope(locale);
    for (const FillCase& c : cases)
      EXPECT_EQ(YRFormat::fillFormat(QString::fromUtf8(c.format), c.args), QString::fromUtf8(column == 0 ? c.c : c.german))
          << c.format << " in " << qPrintable(locale.name());
  }
}

TEST(Format, FillerUsesTheLocalesDigitsAndLogsAMismatchOnce) {
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  // The padding must use the locale's own zero as well, not an ASCII "0" before a local 7. The
  // expected text is built from QLocale, and the locale is passed in, so the default stays
  // untouched.
  EXPECT_EQ(YRFormat::fillFormat(arabic, QStringLiteral("%02d"), {7}),
            arabic.zeroDigit() + arabic.toString(7));
  // Capturing starts before the first bad call, since that is the one expected to log.
  tvtest::LogCapture log;
  // The text has to be unique: a format that had already failed elsewhere in the process might
  // have used up its one log line before the capture began.
  const QString bad = QStringLiteral("%d and %d, a format nobody else uses");
  EXPECT_EQ(YRFormat::fillFormat(bad, {1}), bad);
  // The same call again must give the same text but add no second line.
  EXPECT_EQ(YRFormat::fillFormat(bad, {1}), bad);
  EXPECT_EQ(log.lines().filter(bad).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
