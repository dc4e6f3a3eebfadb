// The power-supply reader: which supply is the battery, how its attributes
// become the registry's names, and the power-source summary.
#include "common/modules/VKMIsLaptop.h"
#include "common/services/YRPowerSupply.h"
#include "tests/battery/BatterySupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using battest::FakeSys;

// Reads the battery from the fake tree. When the reader finds none, it returns a map with the
// single key "none", so a table row can expect "no battery" and be compared like the rest.
QVariantMap registryOf(const FakeSys& sys) {
  const auto r = YRPowerSupply::read(sys.root());
  return r ? r->registry : QVariantMap{{"none", true}};
}

TEST(PowerSupplyReader, MapsAttributesToRegistryNames) {
  struct Case {
    const char* name;
    QByteArray uevent;
    QVariantMap expected;  // every key the reading must hold (and no other)
  };
  // The reader scales micro-units to milli-units. In the first row 4800000 becomes 4800, and TEMP
  // 305 becomes 3050. Energy is divided by a voltage: 45600000 at 11.4 V gives 4000. Without a
  // design voltage the present one serves, so 50000000 at 10 V gives 5000, and 15000000 of power
  // gives a current of 1500. The sign of the current follows the status, not the driver: minus
  // when discharging, plus when charging.
  const Case cases[] = {
      {"charge battery discharging, positive current",
       "STATUS=Discharging\nPRESENT=1\nCYCLE_COUNT=123\nVOLTAGE_MIN_DESIGN=11400000\nVOLTAGE_NOW=11400000\n"
       "CURRENT_NOW=1500000\nCHARGE_FULL_DESIGN=5000000\nCHARGE_FULL=4800000\nCHARGE_NOW=4080000\nTEMP=305\n"
       "SERIAL_NUMBER=ABC",
       {{"BatteryInstalled", true}, {"CycleCount", 123}, {"IsCharging", false}, {"FullyCharged", false},
        {"Serial", "ABC"}, {"MaxCapacity", 4800}, {"CurrentCapacity", 4080}, {"DesignCapacity", 5000},
        {"ExternalConnected", false}, {"Temperature", 3050}, {"Voltage", 11400}, {"Amperage", -1500}}},
      {"energy battery charging, negative current from the driver: positive",
       "STATUS=Charging\nVOLTAGE_MIN_DESIGN=11400000\nVOLTAGE_NOW=12600000\nCURRENT_NOW=-2000000\n"
       "ENERGY_FULL_DESIGN=57000000\nENERGY_FULL=45600000\nENERGY_NOW=22800000",
       {{"BatteryInstalled", true}, {"IsCharging", true}, {"FullyCharged", false}, {"MaxCapacity", 4000},
        {"CurrentCapacity", 2000}, {"DesignCapacity", 5000}, {"ExternalConnected", true}, {"Voltage", 12600},
        {"Amperage", 2000}}},
      {"energy without a design voltage, current from power, design 0 absent",
       "STATUS=Discharging\nVOLTAGE_MIN_DESIGN=0\nVOLTAGE_NOW=10000000\nPOWER_NOW=15000000\n"
       "ENERGY_FULL_DESIGN=0\nENERGY_FULL=50000000\nENERGY_NOW=25000000",
       {{"BatteryInstalled", true}, {"IsCharging", false}, {"FullyCharged", false}, {"MaxCapacity", 5000},
        {"CurrentCapacity", 2500}, {"ExternalConnected", false}, {"Voltage", 10000}, {"Amperage", -1500}}},
      {"full", "STATUS=Full\nPRESENT=1",
       {{"BatteryInstalled", true}, {"IsCharging", false}, {"FullyCharged", true}, {"ExternalConnected", true}}},
      // Listed present, then taken out before its uevent was read: no battery.
      {"taken out since it was listed", "STATUS=Full\nPRESENT=0", {{"none", true}}},
      {"not charging counts as external power; nothing else known",
       "STATUS=Not charging", {{"BatteryInstalled", true}, {"IsCharging", false}, {"FullyCharged", false},
        {"ExternalConnected", true}}},
  };
  for (const Case& c : cases) {
    // Each row gets its own tree, so an attribute from one row cannot show up in the next.
    FakeSys sys;
    sys.supply("BAT0", "Battery");
    sys.uevent("BAT0", c.uevent);
    const QVariantMap got = registryOf(sys);
    // A QVariantMap keeps its keys sorted, so comparing the two lists catches a missing key as
    // well as an extra one.
    EXPECT_EQ(got.keys(), c.expected.keys()) << c.name;
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
      // Values are compared as text, so integers of different widths still match.
      EXPECT_EQ(got.value(it.key()).toString(), it.value().toString()) << c.name << ": " << qPrintable(it.key());
      // As text, a true flag and the string "true" look the same, so this checks that a flag is a
      // flag on both sides.
      EXPECT_EQ(got.value(it.key()).typeId() == QMetaType::Bool, it.value().typeId() == QMetaType::Bool)
          << c.name << ": " << qPrintable(it.key());
    }
  }
}

TEST(PowerSupplyReader, AdaptersDecideExternalPower) {
  FakeSys sys;
  sys.supply("BAT0", "Battery");
  sys.uevent("BAT0", "STATUS=Charging");
  // A status of Charging with no adapter listed would mean external power, so a false result here
  // shows that the adapters outrank it.
  sys.supply("AC", "Mains", {{"online", "0"}});
  sys.supply("ucsi-source-psy-USBC000:001", "USB", {{"online", "0"}});
  // Adapters exist and none is online: the battery's word does not count.
  EXPECT_FALSE(registryOf(sys).value("ExternalConnected").toBool());
  // One online adapter is enough, and a USB source counts as much as the mains one, which is still
  // offline.
  sys.supply("ucsi-source-psy-USBC000:001", "USB", {{"online", "1"}});
  EXPECT_TRUE(registryOf(sys).value("ExternalConnected").toBool());
  sys.supply("ucsi-source-psy-USBC000:001", "USB", {{"online", "0"}});
  sys.supply("AC", "Mains", {{"online", "1"}});
  // The opposite conflict: the battery says it is discharging, yet the online adapter decides.
  sys.uevent("BAT0", "STATUS=Discharging");
  EXPECT_TRUE(registryOf(sys).value("ExternalConnected").toBool());
}

TEST(PowerSupplyReader, ProbeAndReaderChooseTheSystemBattery) {
  // Each row states what the reader and the laptop probe must make of the same tree. A laptop is
  // expected just where the reader names a battery.
  struct Case {
    const char* name;
    std::function<void(FakeSys&)> build;
    QString reader;  // the reader's battery; empty: none
    bool laptop;
  };
  const Case cases[] = {
      {"no supply at all", [](FakeSys&) {}, "", false},
      {"only a peripheral battery",
       [](FakeSys& s) { s.supply("hid-mouse-battery", "Battery", {{"scope", "Device"}}); }, "", false},
      {"no present attribute", [](FakeSys& s) { s.supply("BAT0", "Battery"); }, "BAT0", true},
      // An empty first bay: the battery is in the second one, for both.
      {"an absent battery before a present one",
       [](FakeSys& s) {
         s.supply("BAT0", "Battery", {{"present", "0"}});
         s.supply("BAT1", "Battery", {{"present", "1"}});
       },
       "BAT1", true},
      {"only an empty bay", [](FakeSys& s) { s.supply("BAT0", "Battery", {{"present", "0"}}); }, "", false},
      {"a peripheral first by name",
       [](FakeSys& s) {
         s.supply("AC", "Mains", {{"online", "1"}});
         s.supply("BAT1", "Battery", {{"scope", "System"}});
         // "Amouse" sorts before "BAT1", so taking the first battery by name would pick the
         // peripheral. Its Device scope rules it out.
         s.supply("Amouse", "Battery", {{"scope", "Device"}});
       },
       "BAT1", true},
  };
  for (const Case& c : cases) {
    FakeSys sys;
    c.build(sys);
    // Gives a status to the bays the row built and skips the others. An empty bay gets one too, so
    // its present attribute of 0 is what must rule it out.
    for (const QString& name : {QString("BAT0"), QString("BAT1")})
      if (QFileInfo::exists(sys.root() + "/class/power_supply/" + name)) sys.uevent(name, "STATUS=Discharging");
    const auto r = YRPowerSupply::read(sys.root());
    EXPECT_EQ(r ? r->name : QString(), c.reader) << c.name;
    EXPECT_EQ(VKMIsLaptop::isHardwareLaptop(sys.root()), c.laptop) << c.name;
  }
}

TEST(PowerSupplyReader, PowerSourceSummary) {
  struct Case {
    const char* name;
    QByteArray uevent;
    // Seconds to full, then seconds to empty, with 0 where UPower has no time.
    std::pair<qint64, qint64> upower;
    qint64 cur, toFull, toEmpty;
    const char* condition;
  };
  // Times come in as seconds and go out as minutes: 7500 gives 125. A result of -1 means unknown
  // and 0 means the time does not apply, as for time to empty while charging. Full and idle
  // batteries give 0 for both, whatever the 600 seconds offered say. A capacity of 88.6 is rounded
  // to 89.
  const Case cases[] = {
      {"driver times, discharging", "STATUS=Discharging\nCAPACITY=85\nHEALTH=Good\nTIME_TO_EMPTY_NOW=7500\nTIME_TO_FULL_NOW=0",
       {0, 0}, 85, 0, 125, "Good"},
      {"UPower's times when the driver has none", "STATUS=Discharging\nCAPACITY=40", {0, 5400}, 40, -1, 90, "Unknown"},
      {"charging from UPower", "STATUS=Charging\nCAPACITY=40\nHEALTH=Overheat", {3600, 0}, 40, 60, 0, "Overheat"},
      {"nothing known", "STATUS=Charging\nCAPACITY=40", {0, 0}, 40, -1, 0, "Unknown"},
      {"full", "STATUS=Full\nCAPACITY=100\nTIME_TO_FULL_NOW=600", {600, 600}, 100, 0, 0, "Unknown"},
      {"not charging", "STATUS=Not charging\nCAPACITY=80", {600, 600}, 80, 0, 0, "Unknown"},
      // Older drivers say "Unknown" when idle on the adapter: not charging either.
      {"unknown", "STATUS=Unknown\nCAPACITY=80", {600, 600}, 80, 0, 0, "Unknown"},
      {"a capacity with a fraction", "STATUS=Discharging\nCAPACITY=88.6", {0, 0}, 89, -1, -1, "Unknown"},
  };
  for (const Case& c : cases) {
    FakeSys sys;
    sys.supply("BAT0", "Battery");
    sys.uevent("BAT0", c.uevent);
    // The UPower times are passed in by hand, so the result does not depend on a UPower service.
    const QVariantMap s = YRPowerSupply::powerSourceSummary(YRPowerSupply::read(sys.root()), c.upower);
    EXPECT_EQ(s.value("curCapacity").toLongLong(), c.cur) << c.name;
    EXPECT_EQ(s.value("maxCapacity").toLongLong(), 100) << c.name;
    EXPECT_EQ(s.value("timeToFull").toLongLong(), c.toFull) << c.name;
    EXPECT_EQ(s.value("timeToEmpty").toLongLong(), c.toEmpty) << c.name;
    EXPECT_EQ(s.value("condition").toString(), c.condition) << c.name;
  }
  // Without a battery the offered 600 seconds must not leak through: the four numbers are -1.
  const QVariantMap none = YRPowerSupply::powerSourceSummary(std::nullopt, {600, 600});
  for (const char* key : {"curCapacity", "maxCapacity", "timeToFull", "timeToEmpty"})
    EXPECT_EQ(none.value(key).toLongLong(), -1) << key;
  // An empty condition means no battery, while "Unknown" means a battery whose driver gives no
  // health.
  EXPECT_EQ(none.value("condition").toString(), "");
}

}  // namespace
