// The paired-device dictionary's lookups: levels, names, identifiers, icon
// types from the class of device, and when a change of the paired set is told.
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace {

const QString kA = QStringLiteral("aa-aa-aa-aa-aa-01");
const QString kB = QStringLiteral("aa-aa-aa-aa-aa-02");

// Lists the address as paired and keys the entry under that same address, so a lookup by address
// reaches the entry. The third table stays empty, which leaves the device without an identifier.
QVariantMap dictionaryWith(const QVariantMap& entry, const QString& address = kA) {
  return {{bt::kPairedDevices, QVariantList{address}},
          {bt::kDeviceCache, QVariantMap{{address, entry}}},
          {bt::kCoreBluetoothCache, QVariantMap()}};
}

// Feeds the class under test through a callback that captures this and reads the dictionary when
// it is called. A Source must therefore stay where it was built: a copy's callback would still
// read the first object's dictionary. The dictionary is declared before the devices, so it already
// exists when their callback is made.
struct Source {
  QVariantMap dictionary;
  VKMPairedDevices devices{[this] { return dictionary; }};
  // The new dictionary goes in first, because the update reads it back through the callback.
  void load(const QVariantMap& d) {
    dictionary = d;
    devices.updatePairedDeviceIfChanged();
  }
};

}  // namespace

TEST(PairedDevices, MainLevelFromPartsAndCacheKeys) {
  struct Case {
    const char* what;
    QVariantMap entry;
    int expected;
  };
  // In these rows -1 means no reading, while 0 is a level that was stored or a text that is no
  // number. Left and right are averaged only when neither is 0: 81 and 60 give 141 / 2 = 70.5, so
  // 70, but 80 and 0 give 80 and not 40. With both parts at 0 or unusable, the main keys decide.
  // The single key without a main key gives 0, not its 33.
  const QList<Case> cases = {
      {"left and right averaged", {{"BatteryPercentLeft", 80}, {"BatteryPercentRight", 60}}, 70},
      {"average rounded down", {{"BatteryPercentLeft", 81}, {"BatteryPercentRight", 60}}, 70},
      {"left alone", {{"BatteryPercentLeft", 80}, {"BatteryPercentRight", 0}}, 80},
      {"right alone", {{"BatteryPercentLeft", 0}, {"BatteryPercentRight", 30}}, 30},
      {"parts at 0 fall through",
       {{"BatteryPercentLeft", 0}, {"BatteryPercentRight", 0}, {"BatteryPercent", 44}},
       44},
      {"main only", {{"BatteryPercent", 57}}, 57},
      {"decimal string", {{"BatteryPercent", QStringLiteral("57")}}, 57},
      {"other text reads 0", {{"BatteryPercent", QStringLiteral("full")}}, 0},
      {"first non-zero of three",
       {{"batteryPercentSingle", 0}, {"BatteryPercentSingle", 0}, {"BatteryPercent", 64}},
       64},
      {"all three 0", {{"batteryPercentSingle", 0}, {"BatteryPercentSingle", 0}, {"BatteryPercent", 0}}, 0},
      {"single without main", {{"BatteryPercentSingle", 33}}, 0},
      {"no level key", {{"Name", QStringLiteral("x")}}, -1},
      // A number that makes no integer is no reading.
      {"NaN", {{"BatteryPercent", std::nan("")}}, -1},
      {"infinity", {{"BatteryPercent", HUGE_VAL}}, -1},
      {"out of range", {{"BatteryPercent", 1e300}}, -1},
      {"text out of range", {{"BatteryPercent", QStringLiteral("1e300")}}, -1},
      {"NaN among three", {{"batteryPercentSingle", std::nan("")}, {"BatteryPercentSingle", 0}, {"BatteryPercent", 64}},
       64},
      {"parts NaN fall through",
       {{"BatteryPercentLeft", std::nan("")}, {"BatteryPercentRight", -HUGE_VAL}, {"BatteryPercent", 44}},
       44},
  };
  // A fresh Source for each case keeps one entry's levels from reaching the next.
  for (const Case& c : cases) {
    Source s;
    s.load(dictionaryWith(c.entry));
    EXPECT_EQ(s.devices.batteryPercForAddress(kA, true), c.expected) << c.what;
  }
  // The part lookups read their own keys without any fallback: left is stored as 5 and comes back
  // as 5, while right has no key and gives -1. An empty address and an unpaired one also give -1
  // instead of failing.
  Source s;
  s.load(dictionaryWith({{"BatteryPercentCase", 12}, {"BatteryPercentLeft", 5}}));
  EXPECT_EQ(s.devices.batteryPercCaseForAddress(kA), 12);
  EXPECT_EQ(s.devices.batteryPercLeftForAddress(kA, false), 5);
  EXPECT_EQ(s.devices.batteryPercRightForAddress(kA, true), -1);
  EXPECT_EQ(s.devices.batteryPercForAddress(QString(), true), -1);
  EXPECT_EQ(s.devices.batteryPercCaseForAddress(kB), -1);
  // 3e9 is finite but above 2147483647, the largest 32-bit int, so it must come back as no reading
  // and not as a wrapped number. The parts follow the same rule as the main level.
  s.load(dictionaryWith({{"BatteryPercentCase", 3e9}, {"BatteryPercentLeft", std::nan("")}}));
  EXPECT_EQ(s.devices.batteryPercCaseForAddress(kA), -1);
  EXPECT_EQ(s.devices.batteryPercLeftForAddress(kA, false), -1);
}

TEST(PairedDevices, IconTypeFromTheClassOfDevice) {
  struct Case {
    int major, minor, type;
    const char* name;
  };
  // A name does not imply an icon type: major 5 with minor 80 is named, yet its type is 0. The
  // minor numbers mean something only within their major, as minor 1 shows under majors 3, 4 and
  // 9. "Headest" is the exact text the lookup returns, so the spelling has to stay as it is here.
  const QList<Case> cases = {
      {5, 16, 18, "Keyboard"},     {5, 48, 0, "Unknown"},      {5, 2, 16, "GamePad"},      {5, 32, 13, "PointingDevice"},
      {5, 80, 0, "KeyboardWithPointing"}, {4, 6, 1, "HeadPhone"}, {4, 1, 10, "Headest"},  {4, 5, 0, "Speaker"},
      {4, 19, 0, "Unknown"},       {1, 4, 22, "Handheld_PDA"}, {1, 3, 0, "Laptop"},        {2, 3, 21, "Smartphone"},
      {2, 6, 0, "Unknown"},        {3, 1, 0, "Unknown"},       {0, 0, 0, "Miscellaneous"}, {7, 4, 0, "Wearable"},
      {9, 1, 0, "Health"},         {31, 1, 0, "Unknown"},
  };
  for (const Case& c : cases) {
    // Both functions take the minor number first, the reverse of the table's columns. Both are
    // ints, so a swap would still compile.
    EXPECT_EQ(VKMPairedDevices::minordeviceStringForDeviceType(c.minor, c.major), QLatin1String(c.name))
        << c.major << "/" << c.minor;
    EXPECT_EQ(VKMPairedDevices::deviceTypeForMinorClass(c.minor, c.major), c.type) << c.major << "/" << c.minor;
  }
}

TEST(PairedDevices, NamesAndIdentifiers) {
  Source s;
  // The odd entries are deliberate inputs: kB is paired twice, the third address is cached but
  // neither paired nor named, and U-2 points to an address that is not in the paired list.
  s.load({{bt::kPairedDevices, QVariantList{kA, kB, kB}},
          {bt::kDeviceCache,
           QVariantMap{{kA, QVariantMap{{"Name", QStringLiteral("My Headphones")}}},
                       {kB, QVariantMap{{"Name", QStringLiteral("Pad")}}},
                       {QStringLiteral("aa-aa-aa-aa-aa-03"), QVariantMap{{"BatteryPercent", 3}}}}},
          {bt::kCoreBluetoothCache,
           QVariantMap{{QStringLiteral("U-1"), QVariantMap{{"DeviceAddress", kB}, {"Name", QStringLiteral("Pad")}}},
                       {QStringLiteral("U-2"), QVariantMap{{"DeviceAddress", QStringLiteral("zz")}}}}}});
  // The stored name is in mixed case, so the upper-case and lower-case queries both show that the
  // match ignores case.
  EXPECT_EQ(s.devices.nameToAddress(QStringLiteral("MY HEADPHONES")), kA);
  EXPECT_EQ(s.devices.nameToAddress(QStringLiteral("my headphones")), kA);
  // isNull is stricter than isEmpty: a miss has to be a null string, which a stored empty name
  // would not be.
  EXPECT_TRUE(s.devices.nameToAddress(QStringLiteral("Nothing")).isNull());
  EXPECT_EQ(s.devices.deviceCachedNameForAddress(kB), QStringLiteral("Pad"));
  EXPECT_TRUE(s.devices.deviceCachedNameForAddress(QStringLiteral("aa-aa-aa-aa-aa-03")).isNull());
  // The identifier is found by searching the entries for one whose DeviceAddress matches. kA is
  // paired and named but no entry carries its address, so it gives null.
  EXPECT_EQ(s.devices.cachedUUIDForAddressString(kB), QStringLiteral("U-1"));
  EXPECT_TRUE(s.devices.cachedUUIDForAddressString(kA).isNull());
  EXPECT_EQ(s.devices.cachedUUIDtoAddressString(QStringLiteral("U-1")), kB);
  EXPECT_TRUE(s.devices.cachedUUIDtoAddressString(QStringLiteral("U-9")).isNull());
  // Repeats follow repeats in "PairedDevices".
  EXPECT_EQ(s.devices.pairedCachedDevicesWithUUID(), (QStringList{QStringLiteral("U-1"), QStringLiteral("U-1")}));
}

TEST(PairedDevices, ChangesOfThePairedSetArePostedOnce) {
  int posts = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, bt::kPairedDeviceDidChange,
                                                      [&](const tv::Notification&) { ++posts; });
  Source s;
  s.load({});
  EXPECT_EQ(posts, 0) << "empty stays empty";
  // The step from no devices to two is the first real change, so this load posts.
  s.load({{bt::kPairedDevices, QVariantList{kA, kB}}});
  EXPECT_EQ(posts, 1) << "first non-empty list";
  EXPECT_EQ(s.devices.pairedDeviceAddresses(), (QStringList{kA, kB}));
  s.load({{bt::kPairedDevices, QVariantList{kA, kB}}});
  // The order differs but the members and their count do not, so the counter must stay at 1.
  s.load({{bt::kPairedDevices, QVariantList{kB, kA}}});
  EXPECT_EQ(posts, 1) << "same or reordered";
  // The set of addresses is still kA and kB, but the list now has three items instead of two. That
  // alone counts as a change.
  s.load({{bt::kPairedDevices, QVariantList{kB, kA, kA}}});
  EXPECT_EQ(posts, 2) << "a repeat changes the count";
  s.load({});
  EXPECT_EQ(posts, 3) << "emptied";
  EXPECT_TRUE(s.devices.pairedDeviceAddresses().isEmpty());
}
