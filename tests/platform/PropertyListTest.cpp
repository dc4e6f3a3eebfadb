#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QPoint>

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
