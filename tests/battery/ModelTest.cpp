// The battery model: which keys an update writes, the last charge, the age
// and the top-energy list.
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "platform/core/Clock.h"
#include "tests/battery/BatterySupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using battest::FakeSys;

// A clock at noon (local time) of a day.
struct ClockAt {
  explicit ClockAt(int y, int m, int d)
      : clock(static_cast<double>(QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch())) {}
  tv::ManualClock clock;
  tvtest::ScopedClock scope{clock};
};

std::unique_ptr<VKMModuleModelBATTERY> makeModel() {
  auto model = std::make_unique<VKMModuleModelBATTERY>();
  model->init();
  return model;
}

const QByteArray kDischarging =
    "STATUS=Discharging\nCYCLE_COUNT=123\nVOLTAGE_NOW=11400000\nCURRENT_NOW=1500000\nCHARGE_FULL_DESIGN=5000000\n"
    "CHARGE_FULL=4800000\nCHARGE_NOW=4080000\nCAPACITY=85\nTEMP=305\nHEALTH=Good\nTIME_TO_EMPTY_NOW=7500\n"
    "SERIAL_NUMBER=C0282310001ABCDEF";

TEST(BatteryModel, UpdateWritesTheBatteryKeys) {
  ClockAt at(2026, 12, 14);
  FakeSys sys;
  sys.supply("AC", "Mains", {{"online", "0"}});
  sys.supply("BAT0", "Battery", {{"present", "1"}});
  sys.uevent("BAT0", kDischarging);
  auto model = makeModel();
  model->updateModel();
  const QVariantMap d = model->modelData();
  const QStringList expected = {"Age", "Amperage", "BatteryInstalled", "Condition", "CurrentCapacity",
                                "CurrentCapacity2", "CycleCount", "DesignCapacity", "ExternalConnected",
                                "FullyCharged", "IsCharging", "MaxCapacity", "MaxCapacity2", "Temperature",
                                "TimeToEmpty", "TimeToFull", "Voltage"};
  EXPECT_EQ(d.keys(), expected);
  EXPECT_EQ(d.value(bat::kCurrentCapacity2).toLongLong(), 85);
  EXPECT_EQ(d.value(bat::kMaxCapacity2).toLongLong(), 100);
  EXPECT_EQ(d.value(bat::kTimeToEmpty).toLongLong(), 125);
  EXPECT_EQ(d.value(bat::kTimeToFull).toLongLong(), -1);
  EXPECT_EQ(d.value(bat::kCondition).toString(), "Good");
  EXPECT_EQ(d.value(bat::kAmperage).toLongLong(), -1500);
  EXPECT_FALSE(d.value(bat::kExternalConnected).toBool());
  const auto age = d.value(bat::kAge).value<YRDateComponents>();
  EXPECT_EQ(age.year, 8);  // week 23 of 2018, day 1: Monday 4 June 2018
  EXPECT_EQ(age.month, 6);
  EXPECT_EQ(age.day, 10);

  // A key the driver stops publishing keeps its last value.
  QByteArray less = kDischarging;
  less.replace("TEMP=305\n", "");
  sys.uevent("BAT0", less);
  model->updateModel();
  EXPECT_EQ(model->modelData().value(bat::kTemperature).toLongLong(), 3050);
}

// The battery read is the first present one: an empty first bay leaves the
// battery in the second, and a machine with no battery present (yet) writes
// nothing and looks again at the next update.
TEST(BatteryModel, ReadsTheFirstPresentBatteryAndLooksAgainWithoutOne) {
  FakeSys sys;
  sys.supply("hid-mouse-battery", "Battery", {{"scope", "Device"}});
  sys.uevent("hid-mouse-battery", "STATUS=Discharging\nCAPACITY=40");
  sys.supply("BAT0", "Battery", {{"present", "0"}});
  sys.uevent("BAT0", "PRESENT=0");
  auto model = makeModel();
  model->updateModel();
  EXPECT_TRUE(model->modelData().isEmpty());
  EXPECT_TRUE(model->isBatteryInstalled());

  sys.supply("BAT1", "Battery", {{"present", "1"}});
  sys.uevent("BAT1", kDischarging);
  model->updateModel();
  EXPECT_TRUE(model->isBatteryInstalled());
  EXPECT_EQ(model->modelData().value(bat::kCurrentCapacity2).toLongLong(), 85);
  EXPECT_TRUE(model->modelData().value(bat::kBatteryInstalled).toBool());

  // A battery put in the first bay is read from then on.
  sys.supply("BAT0", "Battery", {{"present", "1"}});
  QByteArray other = kDischarging;
  other.replace("CAPACITY=85", "CAPACITY=30");
  sys.uevent("BAT0", other);
  model->updateModel();
  EXPECT_EQ(model->modelData().value(bat::kCurrentCapacity2).toLongLong(), 30);
}

TEST(BatteryModel, LastChargeDateFollowsTheAdapter) {
  ClockAt at(2026, 12, 14);
  FakeSys sys;
  sys.supply("AC", "Mains", {{"online", "0"}});
  sys.supply("BAT0", "Battery");
  sys.uevent("BAT0", kDischarging);
  auto model = makeModel();
  // Started on battery: no last charge is known.
  model->updateModel();
  EXPECT_FALSE(model->modelData().contains(bat::kLastChargeDate));

  sys.supply("AC", "Mains", {{"online", "1"}});
  at.clock.advance(5);
  const double plugged = at.clock.now();
  model->updateModel();
  EXPECT_TRUE(model->modelData().value(bat::kExternalConnected).toBool());
  EXPECT_FALSE(model->modelData().contains(bat::kLastChargeDate));

  sys.supply("AC", "Mains", {{"online", "0"}});
  at.clock.advance(5);
  model->updateModel();
  at.clock.advance(5);
  model->updateModel();
  const QDateTime last = model->modelData().value(bat::kLastChargeDate).toDateTime();
  EXPECT_EQ(last.toMSecsSinceEpoch(), static_cast<qint64>(plugged * 1000));

  sys.supply("AC", "Mains", {{"online", "1"}});
  model->updateModel();
  EXPECT_FALSE(model->modelData().contains(bat::kLastChargeDate));
}

TEST(BatteryModel, AgeFromTheSerialsWeekCode) {
  ClockAt at(2026, 12, 14);
  VKMModuleModelBATTERY model;
  struct Case {
    const char* serial;
    int years, months, days;  // years -1: no age
  };
  const Case cases[] = {
      {"C0282310001ABCDEF", 8, 6, 10},   // 17 characters, code at 3: Monday 4 June 2018
      {"C01231000012ABCDEF", 5, 6, 7},   // 18 characters, code at 2: Monday 7 June 2021
      {"C0265110001ABCDEF", 0, 0, 0},    // week 51 of 2026, Monday: today
      {"C0260110001ABCDEF", 0, 11, 15},  // week 1 of 2026 starts on 29 December 2025
      {"C0282310001ABCDE", -1, 0, 0},    // 16 characters
      {"", -1, 0, 0},
      {"C028A310001ABCDEF", -1, 0, 0},   // a letter in the week
      {"C02X2310001ABCDEF", -1, 0, 0},    // a letter for the year
      {"C0286010001ABCDEF", -1, 0, 0},   // week 60
      {"C0282380001ABCDEF", -1, 0, 0},   // day 8
  };
  for (const Case& c : cases) {
    const auto age = model.strinWithManufactureDateToNSDateComponentBS(QString::fromLatin1(c.serial));
    ASSERT_EQ(age.has_value(), c.years >= 0) << c.serial;
    if (!age) continue;
    EXPECT_EQ(age->year, c.years) << c.serial;
    EXPECT_EQ(age->month, c.months) << c.serial;
    EXPECT_EQ(age->day, c.days) << c.serial;
  }
}

TEST(BatteryModel, AgeFromTheDriversManufactureDateOrNone) {
  ClockAt at(2026, 12, 14);
  FakeSys sys;
  sys.supply("BAT0", "Battery");
  sys.uevent("BAT0", "STATUS=Discharging\nSERIAL_NUMBER=C0282310001ABCDEF\nMANUFACTURE_YEAR=2023\n"
                     "MANUFACTURE_MONTH=1\nMANUFACTURE_DAY=31");
  auto model = makeModel();
  model->updateModel();
  auto age = model->modelData().value(bat::kAge).value<YRDateComponents>();
  EXPECT_EQ(age.year, 3);
  EXPECT_EQ(age.month, 10);
  EXPECT_EQ(age.day, 14);  // ten months end on 30 November (no 31st), then 14 days

  // A serial without a week code (as most are here) writes no age at all.
  auto other = makeModel();
  sys.uevent("BAT0", "STATUS=Discharging\nSERIAL_NUMBER=1234\nCAPACITY=50");
  other->updateModel();
  EXPECT_FALSE(other->modelData().contains(bat::kAge));
  EXPECT_EQ(other->modelData().value(bat::kCurrentCapacity2).toLongLong(), 50);
}

QHash<int, double> scores(std::initializer_list<std::pair<int, double>> list) {
  QHash<int, double> h;
  for (const auto& [pid, s] : list) h.insert(pid, s);
  return h;
}

TEST(BatteryModel, TopFiveRatesFromTwoSamples) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  battest::FakeProc proc;  // none of these processes exists
  VKMModuleModelBATTERY model;
  model.init();
  EXPECT_DOUBLE_EQ(model.wakeupWeight(), 500);
  // The first sample only records.
  EXPECT_TRUE(model.getTop5WithOldProcInfos(scores({{1, 10}, {2, 20}})).isEmpty());
  // No time passed: no rate, but the scores are kept.
  EXPECT_TRUE(model.getTop5WithOldProcInfos(scores({{1, 11}, {2, 21}, {3, 5}})).isEmpty());
  clock.advance(10);
  // Pid 2 vanished and pid 4 is new: only 1 and 3 have two samples.
  const QVariantList list = model.getTop5WithOldProcInfos(scores({{1, 11 + 600}, {3, 5 + 3000}, {4, 1}}));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toMap().value(bat::kEntryPid).toLongLong(), 3);
  EXPECT_EQ(list[1].toMap().value(bat::kEntryPid).toLongLong(), 1);
  // 3000 over 10 s × 30000, × 100.
  EXPECT_EQ(list[0].toMap().value(bat::kEntryAvgPowerTime).toString(), "1.0");
  EXPECT_EQ(list[1].toMap().value(bat::kEntryAvgPowerTime).toString(), "0.2");
  EXPECT_EQ(list[0].toMap().value(bat::kEntryName).toString(), "-");  // no such process here

  // A score that fell (a process under the entry ended) reads 0, not below.
  clock.advance(10);
  const QVariantList fell = model.getTop5WithOldProcInfos(scores({{1, 11}, {3, 5 + 6000}}));
  ASSERT_EQ(fell.size(), 2);
  EXPECT_EQ(fell[1].toMap().value(bat::kEntryPid).toLongLong(), 1);
  EXPECT_EQ(fell[1].toMap().value(bat::kEntryAvgPowerTime).toString(), "0.0");

  clock.advance(1);
  QHash<int, double> many;
  for (int pid = 1; pid <= 8; ++pid) many.insert(pid, 0);
  model.getTop5WithOldProcInfos(many);
  clock.advance(1);
  for (int pid = 1; pid <= 8; ++pid) many[pid] = pid * 300.0;
  const QVariantList five = model.getTop5WithOldProcInfos(many);
  ASSERT_EQ(five.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i].toMap().value(bat::kEntryPid).toLongLong(), 8 - i);
}

TEST(BatteryModel, TopEnergyFromTheProcessTable) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  battest::FakeProc proc;
  proc.process(2001, 1, "editor", 100);
  proc.process(2002, 1, "player", 100);
  proc.process(2003, 2002, "decoder", 100);
  proc.process(2004, 1, "idle", 100);
  auto model = makeModel();
  model->updateTopProcess();
  EXPECT_TRUE(model->modelData().contains(bat::kTopEnergyProcess));
  EXPECT_TRUE(model->modelData().value(bat::kTopEnergyProcess).toList().isEmpty());

  clock.advance(1);
  proc.process(2001, 1, "editor", 100 + 30);    // 0.3 s
  proc.process(2003, 2002, "decoder", 100 + 60);  // the child's time counts for its parent
  proc.process(2005, 2004, "helper", 0);          // born between samples with no time yet
  model->updateTopProcess();
  const QVariantList list = model->modelData().value(bat::kTopEnergyProcess).toList();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].toMap().value(bat::kEntryName).toString(), "player");
  EXPECT_EQ(list[0].toMap().value(bat::kEntryAvgPowerTime).toString(), "0.0");  // 0.6 / 30000 × 100
  EXPECT_EQ(list[1].toMap().value(bat::kEntryName).toString(), "editor");
  // A child born without wake-up figures (-1) does not move its parent's score.
  EXPECT_EQ(list[2].toMap().value(bat::kEntryName).toString(), "idle");
  EXPECT_EQ(list[2].toMap().value(bat::kEntryAvgPowerTime).toString(), "0.0");
}

// The list ranks only while a panel shows. Reopened after model steps without
// a ranking, its first ranking has no rates (not averages over the pause, which
// leave out what started in it); the next step's has current ones.
TEST(BatteryModel, ARankingAfterStepsWithoutOneStartsAfresh) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  battest::FakeProc proc;
  proc.process(2001, 1, "editor", 100);
  proc.wakeups(2001, 1000);
  auto model = makeModel();
  const auto step = [&](bool ranks) {
    clock.advance(5);
    model->updateModel();
    if (ranks) model->updateTopProcess();
    QStringList out;
    for (const QVariant& e : model->modelData().value(bat::kTopEnergyProcess).toList())
      out << e.toMap().value(bat::kEntryName).toString() + ' ' + e.toMap().value(bat::kEntryAvgPowerTime).toString();
    return out;
  };
  step(true);
  proc.wakeups(2001, 1000 + 300);  // 60 a second
  EXPECT_EQ(step(true), QStringList{"editor 100.0"});
  proc.wakeups(2001, 1000 + 900);  // busy while no panel shows, then idle
  step(false);
  step(false);
  proc.process(2002, 1, "player", 100);
  proc.wakeups(2002, 10);
  EXPECT_EQ(step(true), QStringList());
  proc.wakeups(2002, 10 + 300);
  EXPECT_EQ(step(true), QStringList({"player 100.0", "editor 0.0"}));
}

TEST(BatteryModel, WakeUpsPutTheEnergyFiguresOnTheirScale) {
  // Each wake-up weighs 500 CPU seconds: a process waking 60 times a second
  // shows 100.0, one that only computes next to nothing.
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  battest::FakeProc proc;
  proc.process(2001, 1, "editor", 100);
  proc.wakeups(2001, 1000);
  proc.process(2002, 1, "player", 100);
  proc.process(2003, 2002, "demuxer", 100);
  proc.process(2006, 2003, "decoder", 100);
  proc.wakeups(2006, 5000);
  proc.process(2004, 1, "cruncher", 100);
  auto model = makeModel();
  model->updateTopProcess();

  clock.advance(2);
  proc.wakeups(2001, 1000 + 80);       // 40 a second
  proc.wakeups(2006, 5000 + 120);      // 60 a second, counted in the player's entry
  proc.process(2004, 1, "cruncher", quint64(100 + 2 * sysconf(_SC_CLK_TCK)));  // 2 s of CPU, never sleeps
  model->updateTopProcess();
  const QVariantList list = model->modelData().value(bat::kTopEnergyProcess).toList();
  ASSERT_EQ(list.size(), 3);
  const std::pair<const char*, const char*> expected[] = {{"player", "100.0"}, {"editor", "66.7"}, {"cruncher", "0.0"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].toMap().value(bat::kEntryName).toString(), QLatin1String(expected[i].first)) << i;
    EXPECT_EQ(list[i].toMap().value(bat::kEntryAvgPowerTime).toString(), QLatin1String(expected[i].second)) << i;
  }
}

}  // namespace
