#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>

#include <sys/stat.h>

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

// A binary property list from encoded objects (references 3 bytes wide);
// the first object is the top.
QByteArray binaryList(const QList<QByteArray>& objects) {
  QByteArray out = "bplist00";
  QList<quint32> offsets;
  for (const QByteArray& o : objects) {
    offsets << quint32(out.size());
    out += o;
  }
  const quint64 table = quint64(out.size());
  for (quint32 o : offsets)
    for (int b = 3; b >= 0; --b) out += char(o >> (8 * b));
  QByteArray trailer(32, '\0');
  trailer[6] = 4;  // offset size
  trailer[7] = 3;  // reference size
  for (int b = 0; b < 8; ++b) {
    trailer[8 + b] = char(quint64(objects.size()) >> (8 * (7 - b)));
    trailer[24 + b] = char(table >> (8 * (7 - b)));
  }
  return out + trailer;
}

// A marker with its length: in the low nibble, else as an integer after it.
QByteArray marker(int kind, quint32 length) {
  if (length < 15) return QByteArray(1, char((kind << 4) | int(length)));
  QByteArray m(1, char((kind << 4) | 0xF));
  m += char(0x12);
  for (int b = 3; b >= 0; --b) m += char(length >> (8 * b));
  return m;
}

QByteArray refs(const QList<quint32>& to) {
  QByteArray out;
  for (quint32 r : to) {
    out += char(r >> 16);
    out += char(r >> 8);
    out += char(r);
  }
  return out;
}

QByteArray arrayOf(const QList<quint32>& to) { return marker(0xA, quint32(to.size())) + refs(to); }
QByteArray dictOf(const QList<quint32>& keys, const QList<quint32>& values) {
  return marker(0xD, quint32(keys.size())) + refs(keys) + refs(values);
}
QByteArray ascii(const QByteArray& s) { return marker(0x5, quint32(s.size())) + s; }

// `depth` arrays, each holding the next; `cycle` makes the last one hold the
// first again.
QByteArray binaryChain(int depth, bool cycle = false) {
  QList<QByteArray> objects;
  for (int i = 0; i < depth; ++i) {
    const bool last = i == depth - 1;
    objects << (last && !cycle ? arrayOf({}) : arrayOf({last ? 0u : quint32(i + 1)}));
  }
  return binaryList(objects);
}

// `levels` arrays, each holding `fanOut` references to the next, the last
// holding `fanOut` references to `leaf`.
QByteArray binaryFan(int levels, int fanOut, const QByteArray& leaf = QByteArray(1, char(0x09))) {
  QList<QByteArray> objects;
  for (int i = 0; i < levels; ++i) objects << arrayOf(QList<quint32>(fanOut, quint32(i + 1)));
  objects << leaf;
  return binaryList(objects);
}

}  // namespace

// libplist builds its trees recursively: input nested far enough overflowed the
// stack (or, in the binary format, took minutes) at every start.
TEST(PropertyList, NestingIsBounded) {
  const int deep = 50000;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
  };
  const Case cases[] = {
      {"arrays at the limit", xmlNest(tv::plist::kMaxDepth, "<array>", "</array>"), true},
      {"empty containers do not nest", xmlNest(1, "<array>", "</array>", QByteArray("<dict/><array/>").repeated(deep)), true},
      {"deep arrays", xmlNest(deep, "<array>", "</array>"), false},
      {"deep dictionaries", xmlNest(deep, "<dict><key>k</key>", "</dict>"), false},
      {"one past the limit", xmlNest(tv::plist::kMaxDepth + 1, "<array>", "</array>"), false},
      {"closings hidden in text count for nothing",
       xmlNest(deep, "<array>", "</array>", "<string><![CDATA[" + QByteArray("</array>").repeated(deep) + "]]></string>"),
       false},
      {"binary chain at the limit", binaryChain(tv::plist::kMaxDepth), true},
      {"deep binary chain", binaryChain(200000), false},
      {"binary cycle", binaryChain(3, true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
  }
}

// libplist copies an object for every reference to it: a few kilobytes of
// shared references grew into billions of nodes and ate all memory.
TEST(PropertyList, SharedReferencesAreCountedAsCopies) {
  const quint32 pairs = 600;
  QList<quint32> keys, values;
  QList<QByteArray> keyObjects;
  for (quint32 i = 0; i < pairs; ++i) {
    keys << 2 + i;
    values << 2 + pairs;
    keyObjects << ascii("k" + QByteArray::number(i));
  }
  // 1,000 references to one dictionary of 600 keys: 1.2 million objects,
  // half of them keys.
  const QByteArray sharedDictionaries =
      binaryList(QList<QByteArray>{arrayOf(QList<quint32>(1000, 1)), dictOf(keys, values)} + keyObjects +
                 QList<QByteArray>{QByteArray(1, char(0x09))});
  // One array of 1,024 references to one of 1,023 booleans: exactly the bound.
  QList<QByteArray> atBound{arrayOf(QList<quint32>(1023, 1)), arrayOf(QList<quint32>(1024, 2)),
                            QByteArray(1, char(0x09))};
  QList<QByteArray> pastBound = atBound;
  pastBound[0] = arrayOf(QList<quint32>(1024, 1));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
  };
  const Case cases[] = {
      {"three arrays of 1,000 references to the next", binaryFan(3, 1000), false},
      {"a 64 KiB string referenced 1,000 times", binaryFan(1, 1000, ascii(QByteArray(64 * 1024, 'a'))), false},
      {"dictionary keys count as objects", sharedDictionaries, false},
      {"as many objects as the bound", binaryList(atBound), true},
      {"one object past the bound", binaryList(pastBound), false},
      {"a shared string within the bound", binaryFan(2, 20, ascii(QByteArray(1000, 'a'))), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 300 * 1024);
    tvtest::LogCapture log;
    QElapsedTimer t;
    t.start();
    QString error;
    const QVariant v = tv::plist::parse(c.bytes, &error);
    EXPECT_EQ(v.isValid(), c.ok) << error.toStdString();
    if (!c.ok) {
      EXPECT_TRUE(error.contains("expands to more than")) << error.toStdString();
      EXPECT_LT(t.elapsed(), 1000);
      EXPECT_TRUE(log.contains("Refused a property list"));
    }
  }
  const QVariantList shared = tv::plist::parse(binaryFan(2, 20, ascii("x"))).toList();
  ASSERT_EQ(shared.size(), 20);
  EXPECT_EQ(shared[19].toList().value(19), QVariant(QStringLiteral("x")));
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
