#include "platform/core/PropertyList.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/CollidingKeys.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using tv::plist::Kind;

namespace {

QVariantMap sample() {
  return {{"flag", true},
          {"count", qint64(-42)},
          {"ratio", 0.5},
          {"name", QStringLiteral("Tally Vane ü")},
          {"blob", QByteArray("\x00\x01\xff", 3)},
          {"when", QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC)},
          {"list", QVariantList{qint64(1), QStringLiteral("two"), false}},
          {"nested", QVariantMap{{"inner", qint64(7)}}}};
}

using PropertyListFiles = tvtest::HomeTest;

}  // namespace

TEST(PropertyList, ReadsXmlAndBinaryFilesAlike) {
  for (const char* name : {"platform/sample-binary.plist", "platform/sample-xml.plist"}) {
    SCOPED_TRACE(name);
    const auto r = tv::plist::readFile(tvtest::fixture(name));
    ASSERT_EQ(r.status, tv::plist::ReadStatus::Ok) << r.error.toStdString();
    const QVariantMap m = r.value.toMap();
    EXPECT_TRUE(tv::plist::equal(r.value, sample()));
    EXPECT_EQ(tv::plist::kindOf(m["flag"]), Kind::Bool);
    EXPECT_EQ(m["count"].toLongLong(), -42);
    EXPECT_EQ(m["when"].toDateTime().toSecsSinceEpoch(),
              QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC).toSecsSinceEpoch());
  }
}

TEST_F(PropertyListFiles, WriteThenReadKeepsEveryKind) {
  const QString path = home.path() + "/deep/folder/out.plist";
  ASSERT_TRUE(tv::plist::writeFile(path, sample()));
  const auto r = tv::plist::readFile(path);
  ASSERT_EQ(r.status, tv::plist::ReadStatus::Ok);
  EXPECT_TRUE(tv::plist::equal(r.value, sample()));
  EXPECT_EQ(r.value.toMap()["ratio"].typeId(), QMetaType::Double);
  EXPECT_EQ(r.value.toMap()["count"].typeId(), QMetaType::LongLong);
  EXPECT_TRUE(tvtest::readFile(path).startsWith("<?xml"));
}

// A write replaces the file a link names, keeps the file's permissions and
// leaves nothing beside it.
TEST_F(PropertyListFiles, AWriteKeepsLinksAndPermissions) {
  const QString real = home.path() + "/real.plist";
  const QString link = home.path() + "/link.plist";
  ASSERT_TRUE(tv::plist::writeFile(real, QVariantMap{{"n", qint64(1)}}));
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  ASSERT_TRUE(tv::plist::writeFile(link, QVariantMap{{"n", qint64(2)}}));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(tv::plist::readFile(real).value.toMap().value("n"), QVariant(qint64(2)));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST_F(PropertyListFiles, FailuresAreValuesNotCrashes) {
  EXPECT_EQ(tv::plist::readFile(home.path() + "/missing.plist").status, tv::plist::ReadStatus::Missing);
  EXPECT_EQ(tv::plist::readFile(tvtest::fixture("platform/truncated.plist")).status, tv::plist::ReadStatus::Malformed);
  tvtest::writeFile(home.path() + "/garbage.plist", "bplist00\x01\x02garbage");
  EXPECT_EQ(tv::plist::readFile(home.path() + "/garbage.plist").status, tv::plist::ReadStatus::Malformed);
  tvtest::writeFile(home.path() + "/empty.plist", "");
  EXPECT_EQ(tv::plist::readFile(home.path() + "/empty.plist").status, tv::plist::ReadStatus::Malformed);
  // A value that is no property list is refused, and nothing is left behind.
  QString error;
  EXPECT_FALSE(
      tv::plist::writeFile(home.path() + "/bad.plist", QVariantMap{{"p", QVariant::fromValue(QPoint(1, 2))}}, &error));
  EXPECT_FALSE(QFile::exists(home.path() + "/bad.plist"));
}

// A write once produced a file that every later read refused: what is
// written is held to the limits of what is read.
TEST_F(PropertyListFiles, AWriteThatAReadWouldRefuseLeavesTheFileAlone) {
  const QString path = home.path() + "/suite.plist";
  ASSERT_TRUE(tv::plist::writeFile(path, sample()));
  const QByteArray before = tvtest::readFile(path);
  QVariant deep = QVariantList{};
  for (int i = 0; i < tv::plist::kMaxDepth; ++i) deep = QVariantList{deep};
  struct Case {
    const char* name;
    QVariant value;
  };
  const Case cases[] = {
      // 2 MiB in memory, five bytes a character in XML.
      {"escaped past the size limit", QVariantMap{{"s", QString(2 * 1024 * 1024, QLatin1Char('&'))}}},
      {"nested past the depth limit", QVariantMap{{"d", deep}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    EXPECT_FALSE(tv::plist::writeFile(path, c.value, &error));
    EXPECT_TRUE(error.startsWith("the property list would be")) << error.toStdString();
    EXPECT_EQ(tvtest::readFile(path), before);
  }
  // Just within both limits: written, and read back. The dictionary at the
  // top is the first level, the empty array the last.
  QVariant atLimit = QVariantList{};
  for (int i = 2; i < tv::plist::kMaxDepth; ++i) atLimit = QVariantList{atLimit};
  const QVariantMap large{{"s", QString(7 * 1024 * 1024, QLatin1Char('a'))}, {"d", atLimit}};
  ASSERT_TRUE(tv::plist::writeFile(path, large));
  const auto r = tv::plist::readFile(path);
  ASSERT_EQ(r.status, tv::plist::ReadStatus::Ok) << r.error.toStdString();
  EXPECT_TRUE(tv::plist::equal(r.value, large));
}

TEST(PropertyList, EqualityIsDeepAndKeepsBoolsApartFromNumbers) {
  struct Row {
    QVariant a, b;
    bool equal;
  } rows[] = {
      {QVariant(qint64(1)), QVariant(1.0), true},
      {QVariant(true), QVariant(qint64(1)), false},
      {QVariant(true), QVariant(true), true},
      {QVariant(2), QVariant(qint64(2)), true},
      {QVariant(QStringLiteral("a")), QVariant(QStringLiteral("a")), true},
      {QVariant(QStringLiteral("1")), QVariant(qint64(1)), false},
      {QVariant(), QVariant(), true},
      {QVariant(), QVariant(qint64(0)), false},
      {QVariantList{1, QVariantMap{{"k", true}}}, QVariantList{1.0, QVariantMap{{"k", true}}}, true},
      {QVariantList{1, QVariantMap{{"k", true}}}, QVariantList{1, QVariantMap{{"k", 1}}}, false},
      {QVariantMap{{"a", 1}}, QVariantMap{{"a", 1}, {"b", 2}}, false},
      {QByteArray("x"), QByteArray("x"), true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tv::plist::equal(r.a, r.b), r.equal)
        << r.a.toString().toStdString() << " vs " << r.b.toString().toStdString();
    EXPECT_EQ(tv::plist::equal(r.b, r.a), r.equal);
  }
  EXPECT_TRUE(tv::plist::isPropertyList(sample()));
  EXPECT_FALSE(tv::plist::isPropertyList(QVariantList{QVariant::fromValue(QPoint())}));
}

namespace {

QByteArray xmlNest(int depth, const QByteArray& open, const QByteArray& close, const QByteArray& inner = {}) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + open.repeated(depth) + inner + close.repeated(depth) +
         "</plist>";
}

// References 3 bytes wide, offsets 4.
const tvtest::BinaryPlist bin;

QByteArray arrayOf(const QList<quint64>& to) { return bin.arrayOf(to); }
QByteArray dictOf(const QList<quint64>& keys, const QList<quint64>& values) { return bin.dictOf(keys, values); }
QByteArray ascii(const QByteArray& s) { return tvtest::BinaryPlist::ascii(s); }

struct ParseCase {
  const char* name;
  QByteArray bytes;
  bool ok;
};

// Parses each case: one refused is refused at once, with a log line, and its
// error holds `why`.
void expectParsed(const std::vector<ParseCase>& cases, const char* why) {
  tvtest::MemoryCeiling ceiling;
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    tvtest::LogCapture log;
    const qint64 start = tvtest::threadCpuMs();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
    if (!c.ok) {
      EXPECT_TRUE(error.contains(why)) << error.toStdString();
      EXPECT_LT(tvtest::threadCpuMs() - start, 1000);
      EXPECT_TRUE(log.contains("Refused a property list"));
    }
  }
}

}  // namespace

// libplist built its trees recursively: input nested far enough overflowed the
// stack (or, in the binary format, took minutes) at every start. Then a count
// of tags before the reader missed levels: a closing tag in a quoted value or
// a processing instruction, a quoted "/>"; 50,000 such levels (1.8 MB) ended
// every reader with SIGSEGV. The reader counts what it opens, whatever the
// form, and empty containers count like any other.
TEST(PropertyList, NestingIsBounded) {
  const int deep = 50000;
  const int limit = tv::plist::kMaxDepth;
  const ParseCase cases[] = {
      {"arrays at the limit", xmlNest(limit, "<array>", "</array>"), true},
      {"at the limit, the last one empty", xmlNest(limit - 1, "<array>", "</array>", "<array/>"), true},
      {"at the limit, with attributes, comments and instructions",
       xmlNest(limit, "<array a=\"/>\"><!-- </array> --><?p </array>?>", "</array>"), true},
      {"empty containers side by side", xmlNest(1, "<array>", "</array>", QByteArray("<dict/><array/>").repeated(deep)),
       true},
      {"deep arrays", xmlNest(deep, "<array>", "</array>"), false},
      {"deep dictionaries", xmlNest(deep, "<dict><key>k</key>", "</dict>"), false},
      {"one past the limit", xmlNest(limit + 1, "<array>", "</array>"), false},
      {"one past the limit, the last one empty", xmlNest(limit, "<array>", "</array>", "<dict/>"), false},
      {"closings hidden in text count for nothing",
       xmlNest(deep, "<array>", "</array>", "<string><![CDATA[" + QByteArray("</array>").repeated(deep) + "]]></string>"),
       false},
      {"levels that look empty", xmlNest(deep, "<array a=\"/>\">", "</array>"), false},
      {"closings in quoted values", xmlNest(deep, "<array a='&lt;/array>'>", "</array>"), false},
      {"closings in processing instructions", xmlNest(deep, "<array><?p </array></array>?>", "</array>"), false},
      {"closings in comments", xmlNest(deep, "<array><!-- </array> -->", "</array>"), false},
      {"entities that open levels",
       "<!DOCTYPE plist [<!ENTITY a \"<array>\"><!ENTITY b \"</array>\">]><plist>" + QByteArray("&a;").repeated(deep) +
           QByteArray("&b;").repeated(deep) + "</plist>",
       false},
      {"binary chain at the limit", bin.chain(limit), true},
      {"binary chain one past it", bin.chain(limit + 1), false},
      {"deep binary chain", bin.chain(200000), false},
      {"binary cycle", bin.chain(3, true), false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 start = tvtest::threadCpuMs();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
    EXPECT_LT(tvtest::threadCpuMs() - start, 2000);
  }
}

// Values built in code can nest deeper than any read: writing, comparing or
// checking them recursed once a level, and overflowed a thread's stack.
TEST(PropertyList, WalksOfDeepValuesKeepTheStackShallow) {
  const auto nested = [](int depth) {
    QVariant v = QVariantMap{{"leaf", true}};
    for (int i = 0; i < depth; ++i) v = QVariantList{v};
    return v;
  };
  const QVariant a = nested(20000), b = nested(20000), c = nested(19999);
  QString error;
  QByteArray written, unchecked;
  bool same = false, different = true, isList = false;
  // 128 KiB of stack: a walk a frame a level needs megabytes.
  QThread* walker = QThread::create([&] {
    written = tv::plist::toWritableXml(a, &error);
    unchecked = tv::plist::toXml(a);
    same = tv::plist::equal(a, b);
    different = tv::plist::equal(a, c);
    isList = tv::plist::isPropertyList(a);
  });
  walker->setStackSize(128 * 1024);
  walker->start();
  ASSERT_TRUE(walker->wait(tvtest::kPatienceMs));
  delete walker;
  EXPECT_TRUE(written.isEmpty());
  EXPECT_TRUE(unchecked.isEmpty());
  EXPECT_TRUE(error.contains("nested deeper than 256 levels")) << error.toStdString();
  EXPECT_TRUE(same);
  EXPECT_FALSE(different);
  EXPECT_TRUE(isList);
}

// libplist copies an object for every reference to it: a few kilobytes of
// shared references grew into billions of nodes and ate all memory.
TEST(PropertyList, SharedReferencesAreCountedAsCopies) {
  const quint64 pairs = 600;
  QList<quint64> keys, values;
  QList<QByteArray> keyObjects;
  for (quint64 i = 0; i < pairs; ++i) {
    keys << 2 + i;
    values << 2 + pairs;
    keyObjects << ascii("k" + QByteArray::number(i));
  }
  // 1,000 references to one dictionary of 600 keys: 1.2 million objects,
  // half of them keys.
  const QByteArray sharedDictionaries =
      bin.build(QList<QByteArray>{arrayOf(QList<quint64>(1000, 1)), dictOf(keys, values)} + keyObjects +
                 QList<QByteArray>{QByteArray(1, char(0x09))});
  // One array of 1,024 references to one of 1,023 booleans: exactly the bound.
  QList<QByteArray> atBound{arrayOf(QList<quint64>(1023, 1)), arrayOf(QList<quint64>(1024, 2)),
                            QByteArray(1, char(0x09))};
  QList<QByteArray> pastBound = atBound;
  pastBound[0] = arrayOf(QList<quint64>(1024, 1));
  const std::vector<ParseCase> cases{
      {"three arrays of 1,000 references to the next", bin.fan(3, 1000), false},
      {"a 64 KiB string referenced 1,000 times", bin.fan(1, 1000, ascii(QByteArray(64 * 1024, 'a'))), false},
      {"dictionary keys count as objects", sharedDictionaries, false},
      // 10 MiB once written.
      {"as many objects as the bound", bin.build(atBound), false},
      {"one object past the bound", bin.build(pastBound), false},
      {"a shared string within the bound", bin.fan(2, 20, ascii(QByteArray(1000, 'a'))), true},
  };
  for (const ParseCase& c : cases) ASSERT_LT(c.bytes.size(), 300 * 1024) << c.name;
  expectParsed(cases, "expands to more than");
  const QVariantList shared = tv::plist::parse(bin.fan(2, 20, ascii("x"))).toList();
  ASSERT_EQ(shared.size(), 20);
  EXPECT_EQ(shared[19].toList().value(19), QVariant(QStringLiteral("x")));
}

// The walk once left what it could not read to libplist, which read it anyway
// (the low 8 bytes of a wider field): the bounds never applied, and a few
// hundred bytes took gigabytes or overflowed the stack.
TEST(PropertyList, WhatTheWalkCannotReadWholeIsRefused) {
  using tvtest::BinaryPlist;
  const QByteArray yes = BinaryPlist::boolean(true);
  // The offset of object 1 (4 bytes wide) set to `offset`.
  const auto withOffset = [](QByteArray bytes, quint32 offset) {
    const int at = int(bytes.size()) - 32 - 4;
    for (int b = 0; b < 4; ++b) bytes[at + b] = char(offset >> (8 * (3 - b)));
    return bytes;
  };
  const QByteArray twoObjects = bin.build({arrayOf({1}), yes});
  std::vector<ParseCase> cases{
      {"offset size 9", BinaryPlist(9, 3).fan(2, 3), false},
      {"reference size 9", BinaryPlist(4, 9).fan(2, 3), false},
      {"an offset into the offset table", withOffset(twoObjects, quint32(twoObjects.size() - 40)), false},
      {"an offset into the header", withOffset(twoObjects, 2), false},
      {"a reference to no object", bin.build({arrayOf({7}), yes}), false},
      {"a dictionary key that is no string", bin.build({dictOf({1}, {1}), yes}), false},
      {"a string longer than the file", bin.build({arrayOf({1}), BinaryPlist::marker(0x5, 1000) + "abc"}), false},
      {"a null", bin.build({arrayOf({1}), QByteArray(1, '\0')}), false},
      {"the widest sizes it reads", BinaryPlist(8, 8).fan(2, 20), true},
      {"lengths 8 bytes wide", BinaryPlist(4, 1).fan(2, 20, yes, 8), true},
  };
  expectParsed(cases, "malformed");
  EXPECT_EQ(tv::plist::parse(BinaryPlist(8, 8).fan(2, 20)).toList().value(19).toList().value(19), QVariant(true));
  // What every reader is tried with, each refused for its own reason.
  for (const tvtest::HostileList& h : tvtest::hostilePropertyLists())
    expectParsed({{h.name, h.bytes, *h.why == '\0'}}, h.why);
}

namespace {

// {"k": `value`} in the binary format.
QByteArray holding(const QByteArray& value) { return bin.build({dictOf({1}, {2}), ascii("k"), value}); }
QByteArray utf16(const QByteArray& units) {
  return tvtest::BinaryPlist::marker(0x6, quint64(units.size() / 2)) + units;
}
QByteArray xmlDict(const QByteArray& inner) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + inner + "</dict></plist>";
}
// `text` as UTF-16, little-endian, after a byte-order mark unless told not to.
QByteArray utf16Document(const QString& text, bool bigEndian = false, bool mark = true) {
  QByteArray out = mark ? (bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe")) : QByteArray();
  for (const QChar c : text) {
    const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
    out += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
  }
  return out;
}

struct Refused {
  const char* name;
  QByteArray bytes;
  const char* why;
};

// Each is refused at once with one log line whose reason holds `why`.
void expectRefused(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    tvtest::LogCapture log;
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_FALSE(v.isValid()) << tv::plist::toXml(v).toStdString();
    EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
    EXPECT_EQ(log.lines().filter("Refused a property list").size(), 1) << log.lines().join('\n').toStdString();
    // What the document says is quoted, never a line of its own.
    for (const QString& line : log.lines())
      EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(u'\x1b')) << line.toStdString();
  }
}

struct Read {
  const char* name;
  QByteArray bytes;
  QVariant value;
};

void expectRead(const std::vector<Read>& cases) {
  for (const Read& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    ASSERT_TRUE(v.isValid()) << error.toStdString();
    EXPECT_TRUE(tv::plist::equal(v, c.value)) << tv::plist::toXml(v).toStdString();
  }
}

QVariantMap keyed(const QString& key, const QVariant& value) { return {{key, value}}; }

}  // namespace

// A string is read with every character it holds, or refused: libplist
// aborted on U+0000; a leading U+FEFF was dropped, so "\uFEFFa" and "a" read
// as one key and a value was lost; two lone surrogates, or two runs of
// invalid UTF-8, read as the same U+FFFD; control characters were read,
// though no XML could hold them.
TEST(PropertyList, TextIsReadWithEveryCharacterOrRefused) {
  const QByteArray nul(1, '\0');
  expectRefused({
      {"U+0000 in a UTF-16 string", holding(utf16(QByteArray("\0v\0\0", 4))), "U+0000"},
      {"U+0000 alone", bin.build({utf16(QByteArray(2, '\0'))}), "U+0000"},
      {"a NUL in an ASCII string", holding(ascii("v" + nul + "w")), "U+0000"},
      {"a NUL in an ASCII key", bin.build({dictOf({1}, {2}), ascii("k" + nul), ascii("v")}), "U+0000"},
      {"U+0000 in a string shared 1,000 times", bin.fan(1, 1000, utf16(QByteArray("\0a\0\0", 4))), "U+0000"},
      {"U+0001 in UTF-16", holding(utf16(QByteArray("\0a\0\1", 4))), "U+0001, which XML cannot carry"},
      {"U+001F in ASCII", holding(ascii("a\x1f")), "U+001F, which XML cannot carry"},
      {"U+FFFE", holding(utf16(QByteArray("\xff\xfe", 2))), "U+FFFE"},
      {"U+FFFF in a key", bin.build({dictOf({1}, {2}), utf16(QByteArray("\xff\xff", 2)), ascii("v")}), "U+FFFF"},
      {"a low half alone", holding(utf16(QByteArray("\xdc\x00\0b", 4))), "U+DC00 without its other half"},
      {"a high half at the end", holding(utf16(QByteArray("\0b\xdb\xff", 4))), "U+DBFF without its other half"},
      {"halves the wrong way round", holding(utf16(QByteArray("\xdc\x00\xd8\x00", 4))), "U+DC00 without"},
      {"a byte past ASCII in an ASCII string", holding(ascii("caf\xe9")), "the byte 0xe9"},
      {"a raw NUL in an XML string", xmlDict("<key>k</key><string>a" + nul + "b</string>"), "malformed XML"},
      {"in CDATA", xmlDict("<key>k</key><string><![CDATA[a" + nul + "b]]></string>"), "malformed XML"},
      {"in an XML key", xmlDict("<key>k" + nul + "x</key><string>v</string>"), "malformed XML"},
      {"in a comment", xmlDict("<!-- " + nul + " --><key>k</key><string>v</string>"), "malformed XML"},
      {"U+0001 raw in XML", xmlDict("<key>k</key><string>a\x01</string>"), "malformed XML"},
      {"U+0001 by reference", xmlDict("<key>k</key><string>&#1;</string>"), "malformed XML"},
      {"U+FFFE by reference", xmlDict("<key>k</key><string>&#xFFFE;</string>"), "malformed XML"},
      {"a surrogate by reference", xmlDict("<key>k</key><string>&#xD800;</string>"), "malformed XML"},
      {"invalid UTF-8", xmlDict("<key>a\xff</key><string>v</string>"), "no text in UTF-8"},
      {"other invalid UTF-8", xmlDict("<key>a\xfe</key><string>v</string>"), "no text in UTF-8"},
      {"an overlong form", xmlDict("<key>\xc0\xaf</key><string>v</string>"), "no text in UTF-8"},
      {"a surrogate in UTF-8", xmlDict("<key>\xed\xa0\x80</key><string>v</string>"), "no text in UTF-8"},
      {"a lone surrogate in UTF-16 XML",
       utf16Document(QStringLiteral("<plist><string>a") + QChar(0xD800) + QStringLiteral("</string></plist>")),
       "U+D800 without its other half"},
  });
  const QString feffA = QString(QChar(0xFEFF)) + u'a';
  expectRead({
      // Zero bytes that are no U+0000: U+0100 then U+0101.
      {"zero bytes across UTF-16 units", holding(utf16(QByteArray("\1\0\1\1", 4))),
       keyed("k", QString::fromUtf16(u"\u0100\u0101"))},
      {"a surrogate pair", holding(utf16(QByteArray("\xd8\x3d\xde\x00", 4))), keyed("k", QString::fromUtf16(u"\U0001F600"))},
      {"UTF-8 XML", xmlDict("<key>k\xc3\xbc</key><string>Tally Vane \xc3\xbc</string>"),
       keyed(QString::fromUtf8("k\xc3\xbc"), QString::fromUtf8("Tally Vane \xc3\xbc"))},
      {"NULs after the XML", xmlDict("<key>k</key><string>v</string>") + QByteArray(3, '\0'), keyed("k", "v")},
      {"a leading U+FEFF by reference keeps its key apart",
       xmlDict("<key>&#xFEFF;a</key><string>1</string><key>a</key><string>2</string>"),
       QVariantMap{{feffA, "1"}, {"a", "2"}}},
      {"a raw leading U+FEFF", xmlDict("<key>\xef\xbb\xbf" "a</key><string>1</string><key>a</key><string>2</string>"),
       QVariantMap{{feffA, "1"}, {"a", "2"}}},
      {"a leading U+FEFF in a string", xmlDict("<key>k</key><string>&#xFEFF;a</string>"), keyed("k", feffA)},
      {"in a binary key", bin.build({dictOf({1, 2}, {3, 3}), utf16(QByteArray("\xfe\xff\0a", 4)), ascii("a"), ascii("v")}),
       QVariantMap{{feffA, "v"}, {"a", "v"}}},
      {"a carriage return by reference; a raw CR LF is a line feed", xmlDict("<key>k</key><string>a&#13;b\r\nc\rd</string>"),
       keyed("k", "a\rb\nc\nd")},
      {"a tab and astral characters", xmlDict("<key>k</key><string>\t&#x1F600;\xf0\x9f\x98\x80</string>"),
       keyed("k", QString::fromUtf16(u"\t\U0001F600\U0001F600"))},
  });
}

// The writer wrote control characters raw, which no XML reader takes, and a
// carriage return raw, which every conforming one reads as a line feed; it
// cut a string at U+0000. What XML cannot carry is now refused, and the file
// stays as it was.
TEST_F(PropertyListFiles, WhatXmlCannotCarryIsNeverWritten) {
  const QString path = home.path() + "/suite.plist";
  ASSERT_TRUE(tv::plist::writeFile(path, sample()));
  const QByteArray before = tvtest::readFile(path);
  struct Case {
    const char* name;
    QVariant value;
    const char* why;
  } refused[] = {
      {"U+0000", keyed("s", QString::fromUtf16(u"a\u0000b", 3)), "U+0000, which XML cannot carry"},
      {"U+0001 in an array", QVariantMap{{"l", QVariantList{QString(QChar(1))}}}, "U+0001"},
      {"U+0008 in a key", keyed(QString(QChar(8)), 1), "U+0008"},
      {"U+FFFF", keyed("s", QString(QChar(0xFFFF))), "U+FFFF"},
      {"a lone surrogate", keyed("s", QString(QChar(0xDC00))), "U+DC00 without its other half"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    QString error;
    EXPECT_FALSE(tv::plist::writeFile(path, c.value, &error));
    EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
    EXPECT_EQ(tvtest::readFile(path), before);
    bool ok = true;
    EXPECT_TRUE(tv::plist::toXml(c.value, &ok).isEmpty());
    EXPECT_FALSE(ok);
  }
  const QVariantMap kept{{"cr", "a\rb\r\nc"},
                         {QString(QChar(0xFEFF)) + u'x', "leading U+FEFF"},
                         {"markup", "]]> & <a b=\"c\"> '"},
                         {"astral", QString::fromUtf16(u"\U0001F600\U0010FFFF")},
                         {"tab and line feed", "\t\n"}};
  ASSERT_TRUE(tv::plist::writeFile(path, kept));
  const QByteArray xml = tvtest::readFile(path);
  EXPECT_FALSE(xml.contains('\r'));
  EXPECT_TRUE(xml.contains("a&#13;b&#13;\nc"));
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(path).value, kept));
}
// Integers went through strtoull and a cast: 2^64-1 read as -1, 2^63 as
// -2^63, a leading zero made octal (010 read 8), junk after digits was
// dropped (12abc read 12), and a binary integer of 16 bytes kept its low 8.
TEST(PropertyList, NumbersReadExactlyOrNotAtAll) {
  const auto integer = [](const QByteArray& text) { return xmlDict("<key>n</key><integer>" + text + "</integer>"); };
  const auto real = [](const QByteArray& text) { return xmlDict("<key>n</key><real>" + text + "</real>"); };
  // A 16-byte binary integer, high half then low half.
  const auto wide = [](quint64 high, quint64 low) {
    QByteArray bytes(1, char(0x14));
    for (quint64 half : {high, low})
      for (int b = 7; b >= 0; --b) bytes += char(half >> (8 * b));
    return holding(bytes);
  };
  const quint64 top = std::numeric_limits<quint64>::max();
  const qint64 least = std::numeric_limits<qint64>::min();
  expectRead({
      {"2^64-1", integer("18446744073709551615"), keyed("n", top)},
      {"2^63", integer("9223372036854775808"), keyed("n", quint64(1) << 63)},
      {"2^63-1", integer("9223372036854775807"), keyed("n", std::numeric_limits<qint64>::max())},
      {"-2^63", integer("-9223372036854775808"), keyed("n", least)},
      {"leading zeros are decimal", integer("010"), keyed("n", qint64(10))},
      {"0777", integer("0777"), keyed("n", qint64(777))},
      {"09", integer("09"), keyed("n", qint64(9))},
      {"white space around", integer(" \n42\t"), keyed("n", qint64(42))},
      {"a plus sign", integer("+5"), keyed("n", qint64(5))},
      {"hexadecimal", integer("0x1F"), keyed("n", qint64(31))},
      {"negative hexadecimal", integer("-0x10"), keyed("n", qint64(-16))},
      {"-0", integer("-0"), keyed("n", qint64(0))},
      {"binary 16 bytes, 2^64-1", wide(0, top), keyed("k", top)},
      {"binary 16 bytes, -5", wide(top, quint64(-5)), keyed("k", qint64(-5))},
      {"binary 16 bytes, 1", wide(0, 1), keyed("k", qint64(1))},
      {"binary 8 bytes, -1", holding(QByteArray("\x13\xff\xff\xff\xff\xff\xff\xff\xff", 9)), keyed("k", qint64(-1))},
      {"binary 4 bytes, unsigned", holding(QByteArray("\x12\xff\xff\xff\xff", 5)), keyed("k", qint64(4294967295))},
      {"-0.0", real("-0.0"), keyed("n", -0.0)},
      {"an exponent", real("1e-320"), keyed("n", 1e-320)},
      {"infinity", real("+infinity"), keyed("n", std::numeric_limits<double>::infinity())},
  });
  expectRefused({
      {"2^64", integer("18446744073709551616"), "an integer that is none"},
      {"-2^63-1", integer("-9223372036854775809"), "an integer that is none"},
      {"past 64 bits", integer("123456789012345678901234567890"), "an integer that is none"},
      {"junk after digits", integer("12abc"), "an integer that is none"},
      {"no digits", integer("abc"), "an integer that is none"},
      {"a real", integer("1.9"), "an integer that is none"},
      {"empty", integer(""), "an integer that is none"},
      {"a sign alone", integer("-"), "an integer that is none"},
      {"0x alone", integer("0x"), "an integer that is none"},
      {"binary 16 bytes past 64 bits", wide(1, 0), "an integer past 64 bits"},
      {"binary 16 bytes below -2^63", wide(top, 5), "an integer past 64 bits"},
      {"junk in a real", real("1.5junk"), "a real that is no number"},
      {"an empty real", real(""), "a real that is no number"},
      {"a decimal comma", real("1,5"), "a real that is no number"},
  });
  // Read as they came: the right type, and written back the same.
  const QVariantMap values = tv::plist::parse(integer("18446744073709551615")).toMap();
  EXPECT_EQ(values.value("n").typeId(), QMetaType::ULongLong);
  EXPECT_FALSE(tv::plist::equal(QVariant(top), QVariant(qint64(-1))));
  EXPECT_TRUE(tv::plist::equal(QVariant(quint64(5)), QVariant(qint64(5))));
  const QByteArray written = tv::plist::toXml(QVariantMap{{"u", top}, {"z", -0.0}, {"l", least}});
  EXPECT_TRUE(written.contains("<integer>18446744073709551615</integer>")) << written.toStdString();
  EXPECT_TRUE(written.contains("<integer>-9223372036854775808</integer>"));
  EXPECT_TRUE(written.contains("<real>-0.0</real>"));
  EXPECT_TRUE(std::signbit(tv::plist::parse(written).toMap().value("z").toDouble()));
}

// Data is base64 as writers write it: groups of four, the last padded with
// one or two '=', XML white space anywhere between. Missing padding was read
// (QUI as "AB"), though the rule and other readers refuse it.
TEST(PropertyList, DataIsBase64WithItsPadding) {
  const auto data = [](const QByteArray& text) { return xmlDict("<key>d</key><data>" + text + "</data>"); };
  expectRead({
      {"empty", data(""), keyed("d", QByteArray())},
      {"white space only", data("\n\t "), keyed("d", QByteArray())},
      {"whole groups", data("QUJD"), keyed("d", QByteArray("ABC"))},
      {"one '='", data("QUI="), keyed("d", QByteArray("AB"))},
      {"two '='", data("QQ=="), keyed("d", QByteArray("A"))},
      {"in lines, indented", data("\n\t\tQUJD\n\t\tQUI=\n\t"), keyed("d", QByteArray("ABCAB"))},
      {"white space inside a group and its padding", data("Q Q\r\n= ="), keyed("d", QByteArray("A"))},
  });
  expectRefused({
      {"one '=' missing", data("QQ="), "data that is no base64"},
      {"padding missing", data("QUI"), "data that is no base64"},
      {"two missing", data("QQ"), "data that is no base64"},
      {"six bits short of a byte", data("QUJDQ"), "data that is no base64"},
      {"three '='", data("Q==="), "data that is no base64"},
      {"padding in the middle", data("QQ==QUJD"), "data that is no base64"},
      {"padding past a whole group", data("QUJD===="), "data that is no base64"},
      {"a character of no base64", data("QU*D"), "data that is no base64"},
      {"the URL alphabet", data("__-_"), "data that is no base64"},
      {"a character past ASCII", data("QUJ\xc3\x84"), "data that is no base64"},
      {"white space other than XML's", data("QUJD\xc2\xa0"), "data that is no base64"},
  });
}

// <true/> and <false/> hold nothing but XML white space, as every other
// scalar reads over it; QString's wider idea of white space read a no-break
// or ideographic space inside them as nothing.
TEST(PropertyList, BooleansHoldNothingButXmlWhiteSpace) {
  const auto holdingTrue = [](const QByteArray& text) { return xmlDict("<key>b</key><true>" + text + "</true>"); };
  expectRead({
      {"empty", xmlDict("<key>b</key><true/>"), keyed("b", true)},
      {"false, empty", xmlDict("<key>b</key><false></false>"), keyed("b", false)},
      {"XML white space", holdingTrue(" \t\r\n"), keyed("b", true)},
  });
  expectRefused({
      {"a no-break space", holdingTrue("\xc2\xa0"), "text inside <true/>"},
      {"one by reference", holdingTrue("&#xA0;"), "text inside <true/>"},
      {"a line separator", xmlDict("<key>b</key><false>\xe2\x80\xa8</false>"), "text inside <false/>"},
      {"an ideographic space", holdingTrue("\xe3\x80\x80"), "text inside <true/>"},
      {"a word", holdingTrue("yes"), "text inside <true/>"},
  });
}

// Dates that are no dates read as assorted others (2020-13-45 as 2019-12-31,
// 23:59:60 as the next second, an offset ignored); the writer wrote years
// before 1000 or after 9999 in three or five digits, which no reader takes
// back; binary dates were cut toward 2001 at the millisecond, and written
// whole seconds toward 2001 too.
TEST(PropertyList, DatesAreOfTheYearsOneTo9999ReadAndWrittenExactly) {
  const auto date = [](const QByteArray& text) { return xmlDict("<key>d</key><date>" + text + "</date>"); };
  const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()));
  };
  // A binary date: seconds since 2001 as a double.
  const auto binaryDate = [](double seconds) {
    quint64 bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    QByteArray bytes(1, char(0x33));
    for (int b = 7; b >= 0; --b) bytes += char(bits >> (8 * b));
    return holding(bytes);
  };
  expectRead({
      {"the first second", date("0001-01-01T00:00:00Z"), keyed("d", utc(1, 1, 1))},
      {"the last second", date("9999-12-31T23:59:59Z"), keyed("d", utc(9999, 12, 31, 23, 59, 59))},
      {"a leap day", date("2024-02-29T12:00:00Z"), keyed("d", utc(2024, 2, 29, 12))},
      {"white space around", date("\n\t2020-01-02T03:04:05Z\n"), keyed("d", utc(2020, 1, 2, 3, 4, 5))},
      // 1.9999 s after 2001 is 2 s to the nearest millisecond; cut, 1.999.
      {"binary, to the nearest millisecond", binaryDate(1.9999), keyed("k", utc(2001, 1, 1, 0, 0, 2))},
      {"binary, before 2001", binaryDate(-1.9999), keyed("k", utc(2000, 12, 31, 23, 59, 58))},
      {"binary, the last moment of 9999", binaryDate(252423993599.9996), keyed("k", utc(9999, 12, 31, 23, 59, 59, 999))},
  });
  expectRefused({
      {"month 13", date("2020-13-45T00:00:00Z"), "a date that is no"},
      {"February 30th", date("2021-02-30T00:00:00Z"), "a date that is no"},
      {"a leap second", date("2016-12-31T23:59:60Z"), "a date that is no"},
      {"an offset", date("2020-01-01T00:00:00+02:00"), "a date that is no"},
      {"no Z", date("2020-01-01T00:00:00"), "a date that is no"},
      {"the year 0", date("0000-12-31T00:00:00Z"), "a date that is no"},
      {"five digits", date("10000-01-01T00:00:00Z"), "a date that is no"},
      {"three digits", date("999-01-01T00:00:00Z"), "a date that is no"},
      {"signs in a field", date("2020-+1-01T00:00:00Z"), "a date that is no"},
      {"empty", date(""), "a date that is no"},
      {"binary, the year 10000", binaryDate(252423993600.0), "a date outside the years 1 to 9999"},
      {"binary, before the year 1", binaryDate(-63113904001.0), "a date outside the years 1 to 9999"},
      {"binary, not a number", binaryDate(std::numeric_limits<double>::quiet_NaN()), "a date outside"},
  });
  // Written in four digits, the second each falls in.
  struct Written {
    QVariant date;
    const char* text;
  } written[] = {
      {utc(1, 1, 1), "<date>0001-01-01T00:00:00Z</date>"},
      {utc(999, 12, 31, 23, 59, 59), "<date>0999-12-31T23:59:59Z</date>"},
      {utc(2000, 12, 31, 23, 59, 59, 500), "<date>2000-12-31T23:59:59Z</date>"},
      {utc(1969, 12, 31, 23, 59, 59, 999), "<date>1969-12-31T23:59:59Z</date>"},
      {utc(9999, 12, 31, 23, 59, 59, 999), "<date>9999-12-31T23:59:59Z</date>"},
  };
  for (const Written& w : written) {
    const QByteArray xml = tv::plist::toXml(w.date);
    EXPECT_TRUE(xml.contains(w.text)) << xml.toStdString();
  }
  QString error;
  EXPECT_TRUE(tv::plist::toWritableXml(keyed("d", utc(10000, 1, 1)), &error).isEmpty());
  EXPECT_TRUE(error.contains("a date outside the years 1 to 9999")) << error.toStdString();
}

// A file written by another editor or writer was refused (a UTF-8
// byte-order mark, UTF-16) or misread (a declared Latin-1 read "caf\uFFFD").
TEST(PropertyList, FilesInEveryEncodingXmlAllowsReadAsMeant) {
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict>"
                                      "<key>caf\u00e9</key><string>\u00e9t\u00e9 \U0001F600</string></dict></plist>");
  const QVariantMap meant{{QStringLiteral("caf\u00e9"), QStringLiteral("\u00e9t\u00e9 \U0001F600")}};
  const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist version=\"1.0\"><dict>"
                            "<key>caf\xe9</key><string>\xe9t\xe9</string></dict></plist>";
  expectRead({
      {"a UTF-8 byte-order mark", "\xef\xbb\xbf" + xmlDict("<key>caf\xc3\xa9</key><string>v</string>"),
       keyed(QStringLiteral("caf\u00e9"), "v")},
      {"a blank line before the declaration", "\n\t\r\n" + xmlDict("<key>k</key><string>v</string>"), keyed("k", "v")},
      {"UTF-16, little-endian", utf16Document(text), meant},
      {"UTF-16, big-endian", utf16Document(text, true), meant},
      {"UTF-16 without a mark", utf16Document(text, false, false), meant},
      {"a declared Latin-1", latin1, QVariantMap{{QStringLiteral("caf\u00e9"), QStringLiteral("\u00e9t\u00e9")}}},
      {"a declared windows-1252", QByteArray(latin1).replace("ISO-8859-1", "windows-1252").replace("\xe9t\xe9", "\x80"),
       QVariantMap{{QStringLiteral("caf\u00e9"), QStringLiteral("\u20ac")}}},
  });
  expectRefused({
      {"an encoding no decoder knows", QByteArray(latin1).replace("ISO-8859-1", "x-unknown-8"), "x-unknown-8"},
      {"a declared UTF-8 that is not", QByteArray(latin1).replace("ISO-8859-1", "UTF-8"), "no text in UTF-8"},
      {"an encoding name across two lines", QByteArray(latin1).replace("ISO-8859-1", "x\nSECOND LINE"),
       "x\\nSECOND LINE"},
      {"an encoding name holding a carriage return", QByteArray(latin1).replace("ISO-8859-1", "x\rSECOND"),
       "x\\rSECOND"},
  });
}

// A file mended by hand is mended where the refusal says. A '>' deleted in
// the declaration, and bytes that are no UTF-8, were refused with no place,
// the first with Qt's period and another after it; blank lines before the
// declaration moved every place up. The reader notices a '>' missing at a
// line's end on the next line, so the place is "at or just before".
TEST(PropertyList, AnUnreadableDocumentSaysWhereItStopped) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
  const QByteArray body = "<plist version=\"1.0\">\n<dict>\n\t<key>k</key>\n\t<string>v</string>\n</dict>\n</plist>\n";
  const QByteArray good = head + body;  // the key's line is line 5
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* error;
  };
  const Case cases[] = {
      {"a '>' deleted in the declaration", QByteArray(good).replace("?>\n", "?\n"),
       "malformed XML: Expected '>', but got ' ' (at or just before line 2, column 1)"},
      {"so, after blank lines", "\n\r\n  " + QByteArray(good).replace("?>\n", "?\n"),
       "malformed XML: Expected '>', but got ' ' (at or just before line 4, column 1)"},
      {"a byte that is no UTF-8", QByteArray(good).replace("<key>k", "<key>caf\xe9"),
       "malformed: bytes that are no text in UTF-8 (at or just before line 5, column 10)"},
      {"so, on the first line", "<plist>\xff</plist>",
       "malformed: bytes that are no text in UTF-8 (at or just before line 1, column 8)"},
      {"a '>' deleted at a line's end", QByteArray(good).replace("</key>", "</key"),
       "malformed XML: Expected '>', but got '<' (at or just before line 6, column 2)"},
      {"so, after blank lines", "\n\n" + QByteArray(good).replace("</key>", "</key"),
       "malformed XML: Expected '>', but got '<' (at or just before line 8, column 2)"},
      {"a value the reader refuses", QByteArray(good).replace("<string>v", "<integer>v</integer><string>v"),
       "malformed: an integer that is none from -2^63 to 2^64-1, \"v\" (at or just before line 6, column 21)"},
      {"a document type of its own", "\n" + QByteArray(good).replace(".dtd\">", ".dtd\" [<!ENTITY e \"x\">]>"),
       "malformed: a document type with declarations of its own (at or just before line 3, column 1)"},
      {"a lone surrogate in UTF-16",
       utf16Document(QStringLiteral("<plist>\n<string>a") + QChar(0xD800) + QStringLiteral("</string></plist>")),
       "malformed: text holding U+D800 without its other half (at or just before line 2, column 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tvtest::LogCapture log;
    QString error;
    EXPECT_FALSE(tv::plist::parse(c.bytes, &error).isValid());
    EXPECT_EQ(error.toStdString(), c.error);
    // Taken apart for a window: the reader's words, and the place.
    const tv::plist::Refusal r = tv::plist::refusalOf(error);
    EXPECT_FALSE(r.what.startsWith("malformed")) << r.what.toStdString();
    EXPECT_GT(r.line, 0);
    EXPECT_GT(r.column, 0);
    EXPECT_TRUE(error.endsWith(r.what + QStringLiteral(" (at or just before line %1, column %2)").arg(r.line).arg(r.column)))
        << r.what.toStdString();
  }
  // A refusal with no place keeps its words whole.
  const tv::plist::Refusal none = tv::plist::refusalOf(QStringLiteral("larger than 8 bytes"));
  EXPECT_EQ(none.what, "larger than 8 bytes");
  EXPECT_EQ(none.line, 0);
}

// Before it was refused, an 8 MiB file nested 255 deep took 4.7 s and 363 MB
// (the whole value written once more to prove it could be), 30,000 hidden
// levels 6.9 s and 900 MB, and Qt's reader compares every attribute of an
// element with every earlier one. Whatever lies within the bounds costs
// little, read or refused.
TEST(PropertyList, NoListWithinTheBoundsCostsMuch) {
  const qsizetype cap = tv::plist::kMaxFileBytes - 1024;
  const auto upTo = [&](const QByteArray& head, const QByteArray& unit, const QByteArray& tail) {
    QByteArray body = unit.repeated((cap - head.size() - tail.size()) / unit.size());
    return head + body + tail;
  };
  const QByteArray plist = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  QByteArray manyAttributes;
  for (int i = 0; i < 64; ++i) manyAttributes += " a" + QByteArray::number(i) + "=\"\"";
  QString wide;
  for (int i = 0; i < 160000; ++i) wide += QStringLiteral("<string>\u00e9t\u00e9</string>");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
  } cases[] = {
      {"8 MiB at depth 255, a tab a level once written",
       upTo(plist + QByteArray("<array>").repeated(255), "<true/>", QByteArray("</array>").repeated(255) + "</plist>"),
       false},
      {"8 MiB of levels behind quoted values", upTo(plist, "<array a=\"/>\">", "</plist>"), false},
      {"8 MiB of elements with 64 attributes each", upTo(plist + "<array>", "<true" + manyAttributes + "/>", "</array></plist>"),
       true},
      {"8 MiB of empty dictionaries, a line each once written", upTo(plist + "<array>", "<dict/>", "</array></plist>"),
       false},
      {"8 MiB of entity references", upTo(plist + "<string>", "&amp;", "</string></plist>"), true},
      {"8 MiB of character references", upTo(plist + "<string>", "&#x1F600;", "</string></plist>"), true},
      {"8 MiB of CDATA", upTo(plist + "<string><![CDATA[", "abcdefgh", "]]></string></plist>"), true},
      {"8 MiB of comments", upTo(plist + "<array>", "<!-- a -->", "</array></plist>"), true},
      {"8 MiB of processing instructions", upTo(plist + "<array>", "<?a b?>", "</array></plist>"), true},
      {"8 MiB of data, in lines once written", upTo(plist + "<data>", "QUJD", "</data></plist>"), false},
      {"8 MiB of UTF-16", utf16Document(QStringLiteral("<plist><array>") + wide + QStringLiteral("</array></plist>")),
       true},
  };
  // The old check wrote the deep one whole once more: over 300 MB.
  tvtest::MemoryCeiling ceiling(quint64(256) << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.bytes.size(), tv::plist::kMaxFileBytes);
    const qint64 start = tvtest::threadCpuMs();
    QString error;
    EXPECT_EQ(tv::plist::parse(c.bytes, &error).isValid(), c.ok) << error.toStdString();
    EXPECT_LT(tvtest::threadCpuMs() - start, 3000);
  }
}

// libplist kept no index of an array it read from the binary format, and
// each item was looked up from the array's start: 200,000 items took minutes.
TEST(PropertyList, LongArraysAndDictionariesReadInOnePass) {
  const int n = 200000;
  QList<quint64> keys;
  QList<QByteArray> keyObjects;
  QByteArray xmlDict;
  for (int i = 0; i < n / 2; ++i) {
    keys << quint64(1 + i);
    keyObjects << ascii("k" + QByteArray::number(i));
    xmlDict += "<key>k" + QByteArray::number(i) + "</key><true/>";
  }
  const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  struct Case {
    const char* name;
    QByteArray bytes;
    qsizetype size;
  } cases[] = {
      {"a binary array", tvtest::BinaryPlist(4, 1).build({tvtest::BinaryPlist(4, 1).arrayOf(QList<quint64>(n, 1)),
                                                          tvtest::BinaryPlist::boolean(true)}),
       n},
      {"an XML array", head + "<array>" + QByteArray("<true/>").repeated(n) + "</array></plist>", n},
      {"a binary dictionary",
       bin.build(QList<QByteArray>{dictOf(keys, QList<quint64>(n / 2, quint64(1 + n / 2)))} + keyObjects +
                 QList<QByteArray>{tvtest::BinaryPlist::boolean(true)}),
       n / 2},
      {"an XML dictionary", head + "<dict>" + xmlDict + "</dict></plist>", n / 2},
  };
  // The quadratic read took a minute.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 start = tvtest::threadCpuMs();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_LT(tvtest::threadCpuMs() - start, 5000);
    ASSERT_TRUE(v.isValid()) << error.toStdString();
    EXPECT_EQ(v.typeId() == QMetaType::QVariantList ? v.toList().size() : v.toMap().size(), c.size);
  }
}

// Dictionaries were filed in a table of 4,096 buckets (djb2): keys of one
// bucket made every insertion walk the earlier ones, and one dictionary of
// 40,000 such keys took half a minute to read and as long to write, at every
// start.
TEST_F(PropertyListFiles, CollidingKeysReadAndWriteInLinearTime) {
  const int n = 40000;
  const QStringList keys = tvtest::collidingKeys(n);
  ASSERT_EQ(keys.size(), n);
  ASSERT_EQ(tvtest::djb2Bucket(keys.front().toLatin1()), tvtest::djb2Bucket(keys.back().toLatin1()));
  QVariantMap colliding;
  QList<quint64> refs;
  QList<QByteArray> keyObjects;
  for (int i = 0; i < n; ++i) {
    colliding.insert(keys[i], qint64(i));
    refs << quint64(1 + i);
    keyObjects << ascii(keys[i].toLatin1());
  }
  const QByteArray binary = tvtest::BinaryPlist(4, 3).build(
      QList<QByteArray>{dictOf(refs, QList<quint64>(n, quint64(1 + n)))} + keyObjects +
      QList<QByteArray>{tvtest::BinaryPlist::boolean(true)});
  const QString path = home.path() + "/colliding.plist";
  // The old reading and writing took 45 s.
  const qint64 start = tvtest::threadCpuMs();
  ASSERT_TRUE(tv::plist::writeFile(path, colliding));
  const auto xml = tv::plist::readFile(path);
  QString error;
  const QVariant fromBinary = tv::plist::parse(binary, &error);
  EXPECT_LT(tvtest::threadCpuMs() - start, 4000);
  ASSERT_EQ(xml.status, tv::plist::ReadStatus::Ok) << xml.error.toStdString();
  EXPECT_TRUE(tv::plist::equal(xml.value, colliding));
  ASSERT_TRUE(fromBinary.isValid()) << error.toStdString();
  EXPECT_EQ(fromBinary.toMap().size(), n);
  EXPECT_EQ(fromBinary.toMap().value(keys.back()), QVariant(true));
}

// A suite holding what no write could keep was read; every write after it
// failed, and every change the user made was lost.
TEST(PropertyList, WhatNoWriteCouldKeepReadsAsMalformed) {
  using tvtest::BinaryPlist;
  const QByteArray withUid = bin.build({dictOf({1}, {2}), ascii("k"), QByteArray("\x80\x01", 2)});
  // A string of ampersands is five bytes a character once written.
  const auto ampersands = [](int n) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>s</key><string><![CDATA[" +
           QByteArray(n, '&') + "]]></string></dict></plist>";
  };
  const ParseCase cases[] = {
      {"a UID", withUid, false},
      {"a string past the size limit once written", ampersands(2 * 1024 * 1024), false},
      {"a string within it", ampersands(1024 * 1024), true},
      {"a binary string just within it", bin.build({BinaryPlist::ascii(QByteArray(8 * 1024 * 1024 - 300, 'a'))}),
       true},
  };
  QTemporaryDir dir;
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
    if (c.ok) {
      EXPECT_TRUE(tv::plist::writeFile(dir.filePath("kept.plist"), v, &error)) << error.toStdString();
    }
  }
}

// A FIFO in a suite's place hung the start; a link to /dev/zero ate memory.
TEST_F(PropertyListFiles, OnlyRegularFilesOfBoundedSizeAreRead) {
  const QString fifo = home.path() + "/fifo.plist";
  const tvtest::StuckFifo stuck(fifo);
  const QString zero = home.path() + "/zero.plist";
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString big = home.path() + "/big.plist";
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>");
    ASSERT_TRUE(f.resize(tv::plist::kMaxFileBytes + 1));  // sparse
  }
  for (const QString& path : {fifo, zero, big, home.path()}) {
    SCOPED_TRACE(path.toStdString());
    const qint64 start = tvtest::threadCpuMs();
    const auto r = tv::plist::readFile(path);
    EXPECT_EQ(r.status, tv::plist::ReadStatus::Malformed);
    EXPECT_LT(tvtest::threadCpuMs() - start, 2000);
  }
  EXPECT_FALSE(stuck.rescued()) << "the read waited on the FIFO";
}

// Out of descriptors is no property of the file: the caller may retry.
TEST_F(PropertyListFiles, AFailedOpenIsUnreadableNotMalformed) {
  const QString path = home.path() + "/good.plist";
  ASSERT_TRUE(tv::plist::writeFile(path, sample()));
  tv::plist::ReadResult r;
  {
    tvtest::NoFreeDescriptors exhausted;
    r = tv::plist::readFile(path);
  }
  EXPECT_EQ(r.status, tv::plist::ReadStatus::Unreadable);
  EXPECT_EQ(tv::plist::readFile(path).status, tv::plist::ReadStatus::Ok);
}

// Only what a killed write of this file left is removed: its own names,
// regular files of this user that no writer holds. A name someone picked that
// merely looks like one (`.writing-backup`) went too.
TEST_F(PropertyListFiles, OnlyLeftoversOfKilledWritesAreRemoved) {
  const QString path = home.path() + "/suite.plist";
  ASSERT_TRUE(tv::plist::writeFile(path, sample()));
  const QString leftover = tv::plist::temporaryFileName(path);
  ASSERT_TRUE(QFileInfo(leftover).fileName().startsWith("suite.plist.writing-"));
  ASSERT_EQ(QFileInfo(leftover).path(), home.path());
  tvtest::writeFile(leftover, "partial");
  const QString made = tv::plist::temporaryFileName(path);
  QString otherCheck = made;
  otherCheck.back() = otherCheck.back() == u'a' ? u'b' : u'a';
  QStringList kept{path + ".writing-backup", path + ".writing-Ab3dE9", made.chopped(1), made + "x", otherCheck,
                   path + ".backup", path + ".Ab3dE9", tv::plist::temporaryFileName(home.path() + "/other.plist")};
  for (const QString& k : kept) tvtest::writeFile(k, "keep");
  // A write under way holds its file locked.
  const QString underWay = tv::plist::temporaryFileName(path);
  tvtest::writeFile(underWay, "keep");
  kept << underWay;
  const int live = ::open(QFile::encodeName(underWay).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  // Another user's file, a link out of the folder, a FIFO, a folder.
  if (::geteuid() == 0) {
    const QString theirs = tv::plist::temporaryFileName(path);
    tvtest::writeFile(theirs, "keep");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    kept << theirs;
  }
  const QString elsewhere = home.path() + "/elsewhere.txt";
  tvtest::writeFile(elsewhere, "keep");
  const QString link = tv::plist::temporaryFileName(path), fifo = tv::plist::temporaryFileName(path),
                folder = tv::plist::temporaryFileName(path);
  ASSERT_TRUE(QFile::link(elsewhere, link));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(folder));
  kept << elsewhere << link << fifo << folder << path;

  EXPECT_EQ(tv::plist::removeLeftoverTemporaryFiles(path), 1);
  EXPECT_FALSE(QFile::exists(leftover));
  for (const QString& k : kept) EXPECT_TRUE(QFileInfo(k).exists() || QFileInfo(k).isSymLink()) << k.toStdString();
  // Its writer gone, that file is a leftover too.
  ::close(live);
  EXPECT_EQ(tv::plist::removeLeftoverTemporaryFiles(path), 1);
  EXPECT_FALSE(QFile::exists(underWay));
  EXPECT_EQ(tv::plist::readFile(path).status, tv::plist::ReadStatus::Ok);
}
