// Localisation tables in the .strings format.
#include "platform/bundle/StringsFile.h"
#include "tests/support/TestSupport.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  QByteArray text;
  QString key;
  QString value;  // expected; null when the key must be absent
};

TEST(StringsFile, ParsesEntries) {
  // Raw literals hand their backslashes to the parser untouched. So \U00fc reaches it as four hex
  // digits, giving U+00FC, and \101 as octal for 65, giving "A" before the plain "B". A key
  // without a value stands for itself. Whether the text as a whole was accepted is not checked
  // here, since some rows are cut short or malformed on purpose.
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
    // value() returns a null string for a missing key, and null equals empty in a comparison, so
    // absence is asked for with contains().
    if (c.value.isNull())
      EXPECT_FALSE(t.entries.contains(c.key)) << c.name;
    else
      EXPECT_EQ(t.entries.value(c.key), c.value) << c.name;
  }
}

TEST(StringsFile, ReportsMalformedText) {
  // One fault each: a string never closed, a comment never closed, two strings with no equals sign
  // between them, and a value with no key.
  for (const QByteArray& bad : {QByteArray(R"("a" = "unterminated)"), QByteArray("/* open comment"),
                                QByteArray(R"("a" "b";)"), QByteArray("= \"v\";")}) {
    const tv::strings::Table t = tv::strings::parse(bad);
    EXPECT_FALSE(t.ok) << bad.constData();
    EXPECT_FALSE(t.error.isEmpty());
  }
  // Empty text is a valid table with no entries, not an error.
  EXPECT_TRUE(tv::strings::parse("").ok);
  EXPECT_TRUE(tv::strings::parse("  /* only a comment */ ").entries.isEmpty());
}

TEST(StringsFile, ReadsUtf16AndPropertyListTables) {
  const tv::strings::Table utf16 = tv::strings::readFile(tvtest::fixture("runtime/strings/utf16le.strings"));
  EXPECT_TRUE(utf16.ok) << utf16.error.toStdString();
  EXPECT_EQ(utf16.entries.value("Greeting"), QStringLiteral("Grüß Gott"));
  // U+2603 lies outside Latin-1, so it comes out right only if both bytes of each unit are used.
  EXPECT_EQ(utf16.entries.value("Snowman"), QString(QChar(0x2603)));

  const tv::strings::Table xml = tv::strings::parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key><string>v</string>"
      "<key>n</key><integer>1</integer></dict></plist>");
  EXPECT_TRUE(xml.ok);
  EXPECT_EQ(xml.entries.value("k"), "v");
  EXPECT_FALSE(xml.entries.contains("n"));  // only strings make a table

  // A file that cannot be read is reported through ok, just as malformed text is.
  EXPECT_FALSE(tv::strings::readFile("/nonexistent/Localizable.strings").ok);
}

// `text` in `encoding`, after a byte-order mark or not.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
  // The Default flag writes no mark, so the bytes start with the text itself: "<" is 3C 00 in
  // little-endian and 00 3C in big-endian order, which is all there is to tell the two apart.
  QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encoder.encode(text);
}

// A property-list table with a byte-order mark, or in UTF-16, was read as
// old-style text and refused; only UTF-8 without a mark reached the
// property-list reader. Old-style text keeps its own reading in UTF-16.
TEST(StringsFile, EveryEncodingOfAPropertyListTableIsReadAsOne) {
  // The declaration says UTF-8 even in the rows encoded as UTF-16, so the bytes must decide and
  // not the declaration. The key and the value hold characters outside ASCII, which a wrong
  // decoding would change.
  const QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Gr\u00fc\u00df</key>"
      "<string>Gott \u2603</string></dict></plist>");
  // There is no XML declaration here, so a property list cannot be recognised by "<?xml" alone.
  const QString doctypeFirst = QStringLiteral(
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
      "<plist version=\"1.0\"><dict><key>Gr\u00fc\u00df</key><string>Gott \u2603</string></dict></plist>");
  const QString oldStyle = QStringLiteral("/* a comment */\n\"Gr\u00fc\u00df\" = \"Gott \u2603\";\n");
  using E = QStringConverter::Encoding;
  // Holds the input bytes of one row; the parsed result is the separate type tv::strings::Table.
  struct Table {
    const char* name;
    QByteArray bytes;
  };
  // XML permits a declaration only at the very start of a document, so the row with a newline
  // before it needs that newline dealt with before the XML is read.
  const Table tables[] = {
      {"XML, UTF-8 with a mark", encoded(xml, E::Utf8, true)},
      {"XML, UTF-16 little-endian with a mark", encoded(xml, E::Utf16LE, true)},
      {"XML, UTF-16 big-endian with a mark", encoded(xml, E::Utf16BE, true)},
      {"XML, UTF-16 little-endian without a mark", encoded(xml, E::Utf16LE, false)},
      {"XML, UTF-16 big-endian without a mark", encoded(xml, E::Utf16BE, false)},
      {"XML after a blank line, UTF-16 with a mark", encoded(u'\n' + xml, E::Utf16LE, true)},
      {"XML, its document type first", encoded(doctypeFirst, E::Utf8, false)},
      {"old-style, UTF-8 with a mark", encoded(oldStyle, E::Utf8, true)},
      {"old-style, UTF-16 little-endian with a mark", encoded(oldStyle, E::Utf16LE, true)},
      {"old-style, UTF-16 big-endian with a mark", encoded(oldStyle, E::Utf16BE, true)},
  };
  for (const Table& t : tables) {
    // Adds the row's name to each failure in this pass, as the checks do not print it themselves.
    SCOPED_TRACE(t.name);
    const tv::strings::Table read = tv::strings::parse(t.bytes);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
    // The whole table is compared, so a stray extra entry fails as well as a wrong or missing one.
    EXPECT_EQ(read.entries,
              (QHash<QString, QString>{{QStringLiteral("Gr\u00fc\u00df"), QStringLiteral("Gott \u2603")}}));
  }
}

}  // namespace
