// Platform probes on fixture /sys trees.
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/YROSVersion.h"
#include "common/modules/YRSytemTemperatureSettting.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QTemporaryDir>
#include <thread>

namespace {

TEST(Probes, LaptopAndFansFromSys) {
  struct Case {
    const char* tree;
    bool laptop;
    bool fans;
    QString model;  // null: none
  };
  const Case cases[] = {
      {"desktop", false, true, "Precision 5820 Tower"},
      // The mouse battery does not count, the system's does; a stopped fan reads 0 and is a fan.
      {"laptop", true, true, "MacBookPro16,1"},
      {"fanless-laptop", true, false, "MacBookAir10,1"},  // no "present": present
      {"laptop-no-fan", true, false, "XPS 13 9310"},      // a monitor with temperatures only
      // A keyboard battery and an empty bay; a monitor whose fan input answers nothing.
      {"desktop-peripherals", false, false, QString()},
      {"no-dmi", false, false, QString()},  // no monitor reads a fan
      {"missing-tree", false, false, QString()},
  };
  for (const Case& c : cases) {
    const QString root = tvtest::fixture(QStringLiteral("runtime/sys/") + c.tree);
    // Each probe takes the root of the tree as an argument, so the answers come from the fixture
    // and not from the machine that runs the test.
    EXPECT_EQ(VKMIsLaptop::isHardwareLaptop(root), c.laptop) << c.tree;
    EXPECT_EQ(VKMIsLaptop::isHardwareHaveFans(root), c.fans) << c.tree;
    const QString model = VKMIsLaptop::getPlatformName(root);
    // QString compares a null string equal to an empty one, so the next check alone would accept
    // "" where no model is expected.
    EXPECT_EQ(model.isNull(), c.model.isNull()) << c.tree;
    EXPECT_EQ(model, c.model) << c.tree;
  }
}

TEST(Probes, FanlessModelsAreExactlyTheFour) {
  QTemporaryDir dir;
  // A turning fan is present in every case, so a false answer below can come only from the model
  // name.
  tvtest::writeFile(dir.path() + "/class/hwmon/hwmon0/fan1_input", "1200\n");
  // The match is on the whole name and its case: "MacBookAir10,2" and "macbook8,1" differ from
  // listed models and keep their fan.
  const std::pair<const char*, bool> cases[] = {
      {"MacBookAir10,1", false}, {"MacBook8,1", false}, {"MacBook9,1", false},    {"MacBook10,1", false},
      {"MacBookAir10,2", true},  {"macbook8,1", true},  {"MacBookPro18,3", true}, {"MacBook8,1\0", false},
  };
  for (const auto& [name, fans] : cases) {
    // Each pass overwrites the same file, so the probe has to read it anew on every call; a
    // remembered answer would fail at the fifth case, where false turns to true.
    tvtest::writeFile(dir.path() + "/class/dmi/id/product_name",
                      QByteArray(name).replace("\\0", QByteArray(1, 0)) + '\n');
    EXPECT_EQ(VKMIsLaptop::isHardwareHaveFans(dir.path()), fans) << name;
  }
}

TEST(Probes, CleansPlatformNames) {
  // The name has 14 characters; a length of 15 takes in the NUL after it, which must be dropped.
  EXPECT_EQ(VKMIsLaptop::cleanPlatformName(QString::fromLatin1("MacBookAir10,1\0", 15)), "MacBookAir10,1");
  // Tab, 0x7f and newline go, while the space and the tilde, the two ends of printable ASCII,
  // stay.
  EXPECT_EQ(VKMIsLaptop::cleanPlatformName("\tA~ b\x7f\n"), "A~ b");
  // A letter outside ASCII is removed, not replaced, so four letters become three.
  EXPECT_EQ(VKMIsLaptop::cleanPlatformName(QStringLiteral("Gr\u00fcn")), "Grn");
  // Null stays null, so "no name" survives the cleaning.
  EXPECT_TRUE(VKMIsLaptop::cleanPlatformName(QString()).isNull());
  EXPECT_TRUE(VKMIsLaptop::cleanPlatformName("").isEmpty());
}

TEST(Probes, VersionIsSixteen) {
  EXPECT_EQ(YROSVersion::OSVersion(), 16);
  std::thread other([] { EXPECT_EQ(YROSVersion::OSVersion(), 16); });
  // Joined before the scope ends, since destroying a thread that is still joinable terminates the
  // program.
  other.join();
  EXPECT_EQ(YROSVersionShared::sharedInstance(), YROSVersionShared::sharedInstance());
  // Minor versions below 10 give 16; 14 and 15 give themselves.
  for (const auto& [minor, version] : {std::pair{0, 16}, {6, 16}, {7, 16}, {9, 16}, {14, 14}, {15, 15}})
    EXPECT_EQ(YROSVersionShared::versionForMinorVersion(minor), version) << minor;
}

TEST(Probes, TemperatureUnitFromTheLocale) {
  struct Case {
    const char* locale;
    int unit;
  };
  // 0 is Celsius and 1 Fahrenheit. The territory decides, not the language: en_US and en_GB
  // differ, en_US and es_US agree.
  for (const Case& c : {Case{"de_DE", 0}, Case{"en_US", 1}, Case{"en_GB", 0}, Case{"fr_CA", 0}, Case{"es_US", 1}})
    EXPECT_EQ(YRSytemTemperatureSettting::temperatureSettingForLocale(QLocale(c.locale)), c.unit) << c.locale;

  // The default locale belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  const QLocale saved;
  auto* setting = YRSytemTemperatureSettting::sharedInstance();
  QLocale::setDefault(QLocale("de_DE"));
  // Set under de_DE and before the observer is added, so the starting unit is 0 and nothing this
  // call posts is counted.
  setting->setSystemTemperatureUsed(true);
  EXPECT_TRUE(setting->systemTemperatureUsed());
  int changes = 0;
  QObject observer;
  // The counter is read straight after each post, so both the locale notice and the answer to it
  // must be delivered before post() returns.
  tv::NotificationCenter::defaultCenter().addObserver(&observer, vkm::kSystemTemperatureDidChange,
                                                      [&](const tv::Notification&) { ++changes; });
  tv::NotificationCenter::defaultCenter().post(vkm::kCurrentLocaleDidChange);
  EXPECT_EQ(changes, 0);  // still Celsius
  QLocale::setDefault(QLocale("en_US"));
  tv::NotificationCenter::defaultCenter().post(vkm::kCurrentLocaleDidChange);
  EXPECT_EQ(changes, 1);
  // From here the locale is no longer followed: going back to de_DE would turn 1 into 0, yet the
  // count stays at 1. Switching off must not announce a change either.
  setting->setSystemTemperatureUsed(false);
  QLocale::setDefault(QLocale("de_DE"));
  tv::NotificationCenter::defaultCenter().post(vkm::kCurrentLocaleDidChange);
  EXPECT_EQ(changes, 1);
  QLocale::setDefault(saved);
}

}  // namespace
