// Localisation tables in the .strings format.
#include "platform/bundle/StringsFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  QByteArray text;
  QString key;
  QString value;  // expected; null when the key must be absent
};

TEST(StringsFile, ParsesEntries) {
  const Case cases[] = {
      {"quoted", R"("Open Console..." = "Konsole öffnen...";)", "Open Console...", QStringLiteral("Konsole öffnen...")},
      {"comments around", "/* a\n comment */\n// line\n\"a\" = /* inline */ \"b\"; // after", "a", "b"},
      {"unquoted key and value", "cpu = CPU_1;", "cpu", "CPU_1"},
      {"escapes", R"("k" = "a\"b\\c\nd\te";)", "k", QStringLiteral("a\"b\\c\nd\te")},
      {"unicode escape", R"("k" = "Vorf\U00fchrung";)", "k", QStringLiteral("Vorführung")},
      {"octal escape", R"("k" = "\101B";)", "k", "AB"},
      {"key only", R"("Same";)", "Same", "Same"},
      {"last entry wins", R"("k" = "1"; "k" = "2";)", "k", "2"},
      {"utf-8 byte-order mark", "\xEF\xBB\xBF\"k\" = \"v\";", "k", "v"},
      {"no trailing semicolon keeps earlier entries", R"("a" = "1"; "b" = "2")", "a", "1"},
      {"entry after an error is lost", R"("a" = "1" "b" = "2";)", "b", QString()},
  };
  for (const Case& c : cases) {
    const tv::strings::Table t = tv::strings::parse(c.text);
    if (c.value.isNull())
      EXPECT_FALSE(t.entries.contains(c.key)) << c.name;
    else
      EXPECT_EQ(t.entries.value(c.key), c.value) << c.name;
  }
}

TEST(StringsFile, ReportsMalformedText) {
  for (const QByteArray& bad : {QByteArray(R"("a" = "unterminated)"), QByteArray("/* open comment"),
                                QByteArray(R"("a" "b";)"), QByteArray("= \"v\";")}) {
    const tv::strings::Table t = tv::strings::parse(bad);
    EXPECT_FALSE(t.ok) << bad.constData();
    EXPECT_FALSE(t.error.isEmpty());
  }
  EXPECT_TRUE(tv::strings::parse("").ok);
  EXPECT_TRUE(tv::strings::parse("  /* only a comment */ ").entries.isEmpty());
}

TEST(StringsFile, ReadsUtf16AndPropertyListTables) {
  const tv::strings::Table utf16 = tv::strings::readFile(tvtest::fixture("runtime/strings/utf16le.strings"));
  EXPECT_TRUE(utf16.ok) << utf16.error.toStdString();
  EXPECT_EQ(utf16.entries.value("Greeting"), QStringLiteral("Grüß Gott"));
  EXPECT_EQ(utf16.entries.value("Snowman"), QString(QChar(0x2603)));

  const tv::strings::Table xml = tv::strings::parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key><string>v</string>"
      "<key>n</key><integer>1</integer></dict></plist>");
  EXPECT_TRUE(xml.ok);
  EXPECT_EQ(xml.entries.value("k"), "v");
  EXPECT_FALSE(xml.entries.contains("n"));  // only strings make a table

  EXPECT_FALSE(tv::strings::readFile("/nonexistent/Localizable.strings").ok);
}

}  // namespace
