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

// A binary property list of `depth` arrays, each holding the next; `cycle`
// makes the last one hold the first again.
QByteArray binaryChain(int depth, bool cycle = false) {
  QByteArray objects;
  QList<quint32> offsets;
  for (int i = 0; i < depth; ++i) {
    offsets << quint32(8 + objects.size());
    const bool last = i == depth - 1;
    if (last && !cycle) {
      objects += char(0xA0);
      continue;
    }
    const quint32 next = last ? 0 : quint32(i + 1);
    objects += char(0xA1);
    objects += char(next >> 16);
    objects += char(next >> 8);
    objects += char(next);
  }
  QByteArray out = "bplist00" + objects;
  const quint64 table = quint64(out.size());
  for (quint32 o : offsets) {
    for (int b = 3; b >= 0; --b) out += char(o >> (8 * b));
  }
  QByteArray trailer(32, '\0');
  trailer[6] = 4;  // offset size
  trailer[7] = 3;  // reference size
  for (int b = 0; b < 8; ++b) {
    trailer[8 + b] = char(quint64(depth) >> (8 * (7 - b)));
    trailer[24 + b] = char(table >> (8 * (7 - b)));
  }
  return out + trailer;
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
