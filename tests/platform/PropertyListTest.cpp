#include "platform/core/PropertyList.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/CollidingKeys.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QTemporaryDir>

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
  // Just within both limits: written, and read back.
  QVariant atLimit = QVariantList{};
  for (int i = 1; i < tv::plist::kMaxDepth; ++i) atLimit = QVariantList{atLimit};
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
    QElapsedTimer t;
    t.start();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
    if (!c.ok) {
      EXPECT_TRUE(error.contains(why)) << error.toStdString();
      EXPECT_LT(t.elapsed(), 1000);
      EXPECT_TRUE(log.contains("Refused a property list"));
    }
  }
}

}  // namespace

// libplist built its trees recursively: input nested far enough overflowed the
// stack (or, in the binary format, took minutes) at every start.
TEST(PropertyList, NestingIsBounded) {
  const int deep = 50000;
  const ParseCase cases[] = {
      {"arrays at the limit", xmlNest(tv::plist::kMaxDepth, "<array>", "</array>"), true},
      {"empty containers do not nest", xmlNest(1, "<array>", "</array>", QByteArray("<dict/><array/>").repeated(deep)), true},
      {"deep arrays", xmlNest(deep, "<array>", "</array>"), false},
      {"deep dictionaries", xmlNest(deep, "<dict><key>k</key>", "</dict>"), false},
      {"one past the limit", xmlNest(tv::plist::kMaxDepth + 1, "<array>", "</array>"), false},
      {"closings hidden in text count for nothing",
       xmlNest(deep, "<array>", "</array>", "<string><![CDATA[" + QByteArray("</array>").repeated(deep) + "]]></string>"),
       false},
      {"binary chain at the limit", bin.chain(tv::plist::kMaxDepth), true},
      {"deep binary chain", bin.chain(200000), false},
      {"binary cycle", bin.chain(3, true), false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
  }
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

// libplist aborted the process on a NUL in a string (U+0000 in the binary
// format, a raw NUL byte in XML), and cut a binary ASCII string or an XML key
// short at one: every reader of outside files died at every start.
TEST(PropertyList, AStringHoldingANulIsMalformed) {
  using tvtest::BinaryPlist;
  const auto holding = [](const QByteArray& value) { return bin.build({dictOf({1}, {2}), ascii("k"), value}); };
  const auto utf16 = [](const QByteArray& units) { return BinaryPlist::marker(0x6, quint64(units.size() / 2)) + units; };
  const QByteArray nul(1, '\0');
  const auto xml = [](const QByteArray& inner) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + inner + "</dict></plist>";
  };
  const std::vector<ParseCase> cases{
      {"U+0000 in a UTF-16 string", holding(utf16(QByteArray("\0v\0\0", 4))), false},
      {"U+0000 alone", bin.build({utf16(QByteArray(2, '\0'))}), false},
      {"a NUL in an ASCII string", holding(ascii("v" + nul + "w")), false},
      {"a NUL in an ASCII key", bin.build({dictOf({1}, {2}), ascii("k" + nul), ascii("v")}), false},
      {"U+0000 in a string shared 1,000 times", bin.fan(1, 1000, utf16(QByteArray("\0a\0\0", 4))), false},
      {"a raw NUL in an XML string", xml("<key>k</key><string>a" + nul + "b</string>"), false},
      {"in CDATA", xml("<key>k</key><string><![CDATA[a" + nul + "b]]></string>"), false},
      {"in an XML key", xml("<key>k" + nul + "x</key><string>v</string>"), false},
      {"in a comment", xml("<!-- " + nul + " --><key>k</key><string>v</string>"), false},
      // Zero bytes that are no U+0000: U+0100 then U+0001.
      {"zero bytes across UTF-16 units", holding(utf16(QByteArray("\1\0\0\1", 4))), true},
      {"an XML string of UTF-8", xml("<key>k\xc3\xbc</key><string>Tally Vane \xc3\xbc</string>"), true},
      {"NULs after the XML", xml("<key>k</key><string>v</string>") + QByteArray(3, '\0'), true},
  };
  expectParsed(cases, "NUL character");
  EXPECT_EQ(tv::plist::parse(cases[9].bytes).toMap().value("k"), QVariant(QString::fromUtf16(u"\u0100\u0001")));
  EXPECT_EQ(tv::plist::parse(cases[10].bytes).toMap().value(QString::fromUtf8("k\xc3\xbc")),
            QVariant(QString::fromUtf8("Tally Vane \xc3\xbc")));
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
  // The time this thread computed, not the wall clock: a busy machine does
  // not make it fail; the quadratic read took a minute.
  const auto cpuMs = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 start = cpuMs();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_LT(cpuMs() - start, 5000);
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
  // The time this thread computed: the old reading and writing took 45 s.
  const auto cpuMs = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  };
  const qint64 start = cpuMs();
  ASSERT_TRUE(tv::plist::writeFile(path, colliding));
  const auto xml = tv::plist::readFile(path);
  QString error;
  const QVariant fromBinary = tv::plist::parse(binary, &error);
  EXPECT_LT(cpuMs() - start, 4000);
  ASSERT_EQ(xml.status, tv::plist::ReadStatus::Ok) << xml.error.toStdString();
  EXPECT_TRUE(tv::plist::equal(xml.value, colliding));
  ASSERT_TRUE(fromBinary.isValid()) << error.toStdString();
  EXPECT_EQ(fromBinary.toMap().size(), n);
  EXPECT_EQ(fromBinary.toMap().value(keys.back()), QVariant(true));
}

// A lone surrogate in a UTF-16 string was dropped: "a\uD800" and "a" read as
// one key, and one value was lost.
TEST(PropertyList, ALoneSurrogateReadsAsTheReplacementCharacter) {
  using tvtest::BinaryPlist;
  const auto utf16 = [](const QByteArray& units) { return BinaryPlist::marker(0x6, quint64(units.size() / 2)) + units; };
  const QByteArray lone = bin.build(
      {dictOf({1, 2}, {3, 4}), utf16(QByteArray("\0a\xd8\x00", 4)), ascii("a"), ascii("x"), ascii("y")});
  const QVariantMap read = tv::plist::parse(lone).toMap();
  EXPECT_EQ(read.size(), 2);
  EXPECT_EQ(read.value(QString::fromUtf16(u"a\uFFFD")), QVariant(QStringLiteral("x")));
  EXPECT_EQ(read.value("a"), QVariant(QStringLiteral("y")));
  struct Case {
    const char* name;
    QByteArray units;
    QString read;
  } cases[] = {
      {"a low half alone", QByteArray("\xdc\x00\0b", 4), QString::fromUtf16(u"\uFFFDb")},
      {"a high half at the end", QByteArray("\0b\xdb\xff", 4), QString::fromUtf16(u"b\uFFFD")},
      {"halves the wrong way round", QByteArray("\xdc\x00\xd8\x00", 4), QString::fromUtf16(u"\uFFFD\uFFFD")},
      {"a pair", QByteArray("\xd8\x3d\xde\x00", 4), QString::fromUtf16(u"\U0001F600")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tv::plist::parse(bin.build({utf16(c.units)})), QVariant(c.read));
  }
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
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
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
    QElapsedTimer t;
    t.start();
    const auto r = tv::plist::readFile(path);
    EXPECT_EQ(r.status, tv::plist::ReadStatus::Malformed);
    EXPECT_LT(t.elapsed(), 2000);
  }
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
