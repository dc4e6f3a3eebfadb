// The Bluetooth widget model: rows from the module's device dictionary, the
// rows shown, the battery text, and btIntentList as stored and read back.
#include "common/modules/VKMConstants.h"
#include "platform/core/UserDefaults.h"
#include "tests/btwidget/BtWidgetTestSupport.h"
#include "widgets/bluetooth/intent/YRWidgetBtIntentTransfer.h"

#include <QProcess>
#include <QThread>

namespace {

using btt::device;
// The address sorts after the hex ones, so a model that merely kept dictionary order would list
// this row last, not first.
const QString kInternal = QStringLiteral("zz-zz-zz-zz-zz");

QStringList addresses(const QList<YRWidgetBtData>& rows) {
  QStringList out;
  for (const YRWidgetBtData& r : rows) out << r.address.value_or("<none>");
  return out;
}

// Reads the suite's file directly instead of going through the code under test, so the checks see
// the type and bytes that reached the disk.
QVariant storedList() {
  return tv::plist::readFile(tv::UserDefaults::suiteFilePath(vkm::kAppGroupId)).value.toMap().value("btIntentList");
}

class BtWidgetModel : public btt::BtWidgetTest {};

TEST_F(BtWidgetModel, InternalBatteryFirstThenAddressOrderInDataAndTheStoredList) {
  // The map built from these records is sorted by address: 0c-02, aa-01, zz-zz-zz-zz-zz. The
  // internal battery must then move to the front while the other two keep that order.
  auto m = model({device("aa-01", 40, "Mouse"), device(kInternal, 80, "laptop"), device("0c-02", QVariant(), "Pad")});
  EXPECT_EQ(addresses(m->data), (QStringList{kInternal, "0c-02", "aa-01"}));
  QList<YRWidgetBtIntentData> expected{{kInternal, "laptop"}, {"0c-02", "Pad"}, {"aa-01", "Mouse"}};
  EXPECT_EQ(m->intentDevices(), expected);
  // No test line saves the list; the refresh inside model() has to have done it.
  EXPECT_EQ(YRWidgetBtIntentTransfer::loadDevices(), expected);
  EXPECT_EQ(storedList().metaType().id(), QMetaType::QByteArray) << "a data value, not a string";
  // Compared byte for byte, so spacing and member order, display before identifier, count too.
  EXPECT_EQ(storedList().toByteArray(),
            R"([{"display":"laptop","identifier":"zz-zz-zz-zz-zz"},{"display":"Pad","identifier":"0c-02"},)"
            R"({"display":"Mouse","identifier":"aa-01"}])");
}

TEST_F(BtWidgetModel, WhatTheModuleReportsAndTheStoredList) {
  struct Case {
    const char* name;
    QVariantMap modelData;
    QStringList rows;
    QByteArray stored;
  };
  // This record has neither a name nor a battery level. The missing name must leave "display" out
  // of the stored object, not write it as null or an empty string.
  QVariantMap laptopOnly{{"devices", QVariantMap{{kInternal, QVariantMap{{"address", kInternal}}}}}};
  const Case cases[] = {
      {"a laptop with only its battery, no name", laptopOnly, {kInternal}, R"([{"identifier":"zz-zz-zz-zz-zz"}])"},
      {"no devices", QVariantMap{{"devices", QVariantMap()}}, {}, "[]"},
      {"no devices key", QVariantMap(), {}, "[]"},
      {"devices not a dictionary", QVariantMap{{"devices", QVariantList{QVariantMap{{"address", "aa"}}}}}, {}, "[]"},
      {"a record that is not a dictionary", QVariantMap{{"devices", QVariantMap{{"aa", "text"}}}}, {"<none>"}, "[{}]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = modelWithData(c.modelData);
    // A "devices" value of the wrong kind gives no rows, but a wrong record inside a proper
    // dictionary still gives one, with no fields set, and is stored as {}.
    EXPECT_EQ(addresses(m->data), c.rows);
    EXPECT_EQ(storedList().toByteArray(), c.stored);
  }
}

TEST_F(BtWidgetModel, RecordFieldsTakeOnlyValuesOfTheirKind) {
  struct Case {
    const char* name;
    QVariant level;
    std::optional<qint64> expected;
  };
  // A double passes only when it is whole: 57.0 becomes 57, while 57.5 is refused, not rounded. A
  // bool counts as a number, but digits in a string are not parsed.
  const Case cases[] = {{"57", qint64(57), 57},          {"57.0", 57.0, 57},       {"57.5", 57.5, std::nullopt},
                        {"true", true, 1},               {"\"57\"", "57", std::nullopt},
                        {"absent", QVariant(), std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap record{{"address", "aa"}, {"name", "Pad"}, {"uuid", qint64(3)}, {"other", 1}};
    // For the absent case the keys are left out altogether, so it covers missing keys and not keys
    // holding an invalid value.
    if (c.level.isValid())
      for (const char* key : {"batteryLevel", "batteryLevelCase", "batteryLevelLeft", "batteryLevelRight",
                              "iconIdentifier", "isconnected"})
        record[key] = c.level;
    const YRWidgetBtData d = YRWidgetBtModel::btDataFromDictionary(record);
    EXPECT_EQ(d.address, QString("aa"));
    EXPECT_EQ(d.name, QString("Pad"));
    EXPECT_EQ(d.uuid, std::nullopt) << "a number is no uuid";
    for (const auto& field : {d.batteryLevel, d.batteryLevelCase, d.batteryLevelLeft, d.batteryLevelRight,
                              d.iconIdentifier, d.isconnected})
      EXPECT_EQ(field, c.expected);
  }
  // Anything but a dictionary gives a record equal to a default one, with no failure reported.
  EXPECT_EQ(YRWidgetBtModel::btDataFromDictionary(QVariant("text")), YRWidgetBtData());
  EXPECT_EQ(YRWidgetBtModel::btDataFromDictionary(QVariant()), YRWidgetBtData());
  // Rows differ by any field, shown or not.
  YRWidgetBtData a, b;
  // Zero is a set value and must differ from unset. Equal hashes would be legal for unequal rows;
  // the check on them pins that this field takes part in the hash.
  b.batteryLevelCase = 0;
  EXPECT_NE(a, b);
  EXPECT_NE(qHash(a), qHash(b));
}

TEST_F(BtWidgetModel, DevicesForDisplayPutsPositiveLevelsFirstAndKeepsOrder) {
  auto six = model({device("01", 0), device("02", 30), device("03", -1), device("04", QVariant()), device("05", 70),
                    device("06", 0)});
  // The limit cuts after the reordering: 05 is fifth in the data but second here. Levels 0, -1 and
  // unset form one group in data order, so 01 and 03 fill the last two places.
  EXPECT_EQ(addresses(six->devicesForDisplay(4)), (QStringList{"02", "05", "01", "03"}));
  EXPECT_EQ(addresses(six->devicesForDisplay(12)), (QStringList{"02", "05", "01", "03", "04", "06"}));
  EXPECT_EQ(addresses(six->devicesForDisplay(0)), QStringList());
  // Rising levels stay in data order, which shows that positive rows are not sorted by charge.
  auto three = model({device("01", 10), device("02", 20), device("03", 30)});
  EXPECT_EQ(addresses(three->devicesForDisplay(12)), (QStringList{"01", "02", "03"}));
}

TEST_F(BtWidgetModel, BatteryText) {
  struct Case {
    std::optional<qint64> level;
    const char* text;
  };
  // Zero and negative levels read like an unknown one; 1 is the lowest level shown as a
  // percentage.
  for (const Case& c : {Case{std::nullopt, "-"}, Case{0, "-"}, Case{-1, "-"}, Case{1, "1%"}, Case{57, "57%"},
                        Case{100, "100%"}}) {
    YRWidgetBtData d;
    d.batteryLevel = c.level;
    EXPECT_EQ(d.batteryText(), c.text);
  }
}

TEST_F(BtWidgetModel, LoadDevicesReadsOnlyAnArrayOfObjectsWithStringMembers) {
  tv::UserDefaults suite = tv::UserDefaults::suite(vkm::kAppGroupId);
  struct Case {
    const char* name;
    QVariant stored;
  };
  // One bad element discards the whole list: in "identifier a number" the valid "aa" entry is lost
  // as well. The string case holds well-formed JSON and fails only because it is not a byte array.
  const Case cases[] = {
      {"missing", QVariant()},
      {"a string", QString(R"([{"identifier":"aa"}])")},
      {"a JSON object", QByteArray(R"({"identifier":"aa"})")},
      {"numbers", QByteArray("[1,2]")},
      {"identifier a number", QByteArray(R"([{"identifier":"aa"},{"identifier":3}])")},
      {"display null", QByteArray(R"([{"display":null}])")},
      {"not JSON", QByteArray("[{")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored.isValid())
      suite.setObject("btIntentList", c.stored);
    else
      suite.removeObject("btIntentList");
    EXPECT_TRUE(YRWidgetBtIntentTransfer::loadDevices().isEmpty());
  }
  // Unknown members are ignored and missing ones stay unset, so even {} counts as a device.
  suite.setObject("btIntentList", QByteArray(R"([{"display":"x","extra":[1]},{}])"));
  EXPECT_EQ(YRWidgetBtIntentTransfer::loadDevices(),
            (QList<YRWidgetBtIntentData>{{std::nullopt, "x"}, {std::nullopt, std::nullopt}}));

  // Quotes, a backslash and non-ASCII text must survive the JSON round trip, and empty strings
  // must come back as set values, not as unset ones.
  const QList<YRWidgetBtIntentData> odd{{"aa", QString::fromUtf8("Jürgen's \"Böse\" \\ 耳机")}, {"", ""}};
  YRWidgetBtIntentTransfer::saveDevices(odd);
  EXPECT_EQ(YRWidgetBtIntentTransfer::loadDevices(), odd);
}

TEST_F(BtWidgetModel, NothingStoredWhenTheListCannotBeEncoded) {
  YRWidgetBtIntentTransfer::saveDevices({{"aa", "Pad"}});
  const QByteArray before = storedList().toByteArray();
  // A lone surrogate has no valid UTF-8 form. The save must leave the earlier list in place,
  // neither clearing it nor storing a replacement character.
  YRWidgetBtIntentTransfer::saveDevices({{"bb", QString(QChar(0xD800))}});  // a lone surrogate
  EXPECT_EQ(storedList().toByteArray(), before);
}

TEST_F(BtWidgetModel, EachRefreshKeepsWhatAnotherProcessWroteToTheSuite) {
  auto m = model({device("aa", 50, "Pad")});
  // Another process writes a module setting between two refreshes.
  const QString path = tv::UserDefaults::suiteFilePath(vkm::kAppGroupId);
  // The copy already holds the btIntentList from the first refresh, so the write below changes
  // nothing but the added key.
  QVariantMap onDisk = tv::plist::readFile(path).value.toMap();
  QThread::msleep(20);
  onDisk["vkmBackgroundColor"] = qint64(3);
  ASSERT_TRUE(tv::plist::writeFile(path, onDisk));
  // Each refresh may save the list again. Writing back a copy of the suite held from before the
  // outside change, in either one, would lose the colour.
  refresh(*m);
  refresh(*m);
  const QVariantMap after = tv::plist::readFile(path).value.toMap();
  EXPECT_EQ(after.value("vkmBackgroundColor"), qint64(3));
  EXPECT_EQ(after.value("btIntentList").toByteArray(), R"([{"display":"Pad","identifier":"aa"}])");
}

}  // namespace
