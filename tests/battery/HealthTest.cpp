// The system profiler's battery health: parsing its report, running the tool,
// and the model's hourly launch.
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "platform/core/Clock.h"
#include "platform/core/PropertyList.h"
#include "tests/battery/BatterySupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

// Feeds the health model in three ways: report bytes handed straight to its parser, shell scripts
// run in the profiler's place, and launches made by the battery model under a manual clock.
// report() builds a one-item property list, fakeTool() wraps such bytes in a script, and
// ProgramScope points the model at that script until the test ends. The tool runs asynchronously,
// so after a launch the tests wait on phealthValue(), launchCount() or the processes themselves. A
// value of -1 means no figure; 88 is preset where a kept value must be told from a reset one.
QByteArray report(const QVariant& capacity) {
  QVariantMap info;
  // An invalid QVariant leaves the capacity key out but keeps the health dictionary around it,
  // which makes the "no capacity entry" case.
  if (capacity.isValid()) info.insert("sppower_battery_health_maximum_capacity", capacity);
  const QVariantMap item{{"sppower_battery_health_info", info}, {"sppower_battery_cycle_count", 12}};
  return tv::plist::toXml(QVariantList{QVariantMap{{"_items", QVariantList{item}}}});
}

TEST(BatteryHealth, ParsesTheProfilersReport) {
  struct Case {
    const char* name;
    QByteArray output;
    float expected;  // starting from 88
  };
  // Among the reports without a figure, the empty root array alone leaves the preset 88; the
  // others must replace it with -1.
  const Case cases[] = {
      {"88%", report("88%"), 88},
      {"88.5% keeps its fraction", report("88.5%"), 88.5f},
      {"no digits", report("n/a%"), -1},
      {"no capacity entry", report(QVariant()), -1},
      {"a dictionary root", tv::plist::toXml(QVariantMap{{"_items", QVariantList{}}}), -1},
      {"not a property list", "Error: tool crashed\n", -1},
      {"an empty root array keeps the value", tv::plist::toXml(QVariantList{}), 88},
      {"empty _items", tv::plist::toXml(QVariantList{QVariantMap{{"_items", QVariantList{}}}}), -1},
      {"_items not an array", tv::plist::toXml(QVariantList{QVariantMap{{"_items", "x"}}}), -1},
  };
  for (const Case& c : cases) {
    VKMModuleHealthModelBATTERY health;
    EXPECT_EQ(health.phealthValue(), -1) << c.name;
    health.setPhealthValue(88);
    health.handleOutput(c.output);
    EXPECT_FLOAT_EQ(health.phealthValue(), c.expected) << c.name;
  }
}

// A fake profiler: a shell script printing `output`, after a line on standard
// error when `noisy`.
QString fakeTool(const QTemporaryDir& dir, const QByteArray& output, bool noisy = false) {
  // Both file names are fixed, so a second call with the same directory overwrites the report and
  // the script, and a program path already set runs the new one.
  const QString data = dir.filePath("report.plist");
  tvtest::writeFile(data, output);
  const QString path = dir.filePath("system_profiler");
  // The warning is printed before the report, so output that merges both streams no longer starts
  // as a property list.
  tvtest::writeFile(path, QByteArray("#!/bin/sh\n") + (noisy ? "echo warning >&2\n" : "") + "cat '" +
                              data.toUtf8() + "'\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// The path is set through a static call and so outlives any one model. Declare the scope after the
// temporary directory: it is then destroyed first, and the path is put back before the script is
// deleted. It restores the fixed system path, not the previous one, so scopes do not nest.
struct ProgramScope {
  explicit ProgramScope(const QString& path) { VKMModuleHealthModelBATTERY::setProgram(path); }
  ~ProgramScope() { VKMModuleHealthModelBATTERY::setProgram("/usr/sbin/system_profiler"); }
};

TEST(BatteryHealth, RunsTheToolAndReadsALargeReport) {
  QTemporaryDir dir;
  // More than a pipe holds: the tool only exits when it is read as it writes.
  const QVariantMap info{{"sppower_battery_health_maximum_capacity", "91%"}};
  // 80 * 1024 is 81920 characters of at least one byte each, so the padding alone passes 65536
  // bytes.
  const QVariantMap item{{"sppower_battery_health_info", info}, {"padding", QString(80 * 1024, u'x')}};
  const QByteArray big = tv::plist::toXml(QVariantList{QVariantMap{{"_items", QVariantList{item}}}});
  ASSERT_GT(big.size(), 64 * 1024);
  ProgramScope program(fakeTool(dir, big));
  VKMModuleHealthModelBATTERY health;
  health.updateProfilerHealthValue();
  EXPECT_EQ(health.phealthValue(), -1);  // nothing before the run has finished
  ASSERT_TRUE(tvtest::waitFor([&] { return health.phealthValue() != -1; }));
  EXPECT_FLOAT_EQ(health.phealthValue(), 91);

  // Standard error shares the pipe: a tool that complains gives no figure.
  fakeTool(dir, report("80%"), true);
  health.updateProfilerHealthValue();
  // Waiting for "not 91" instead of "-1" lets a wrongly accepted 80 end the wait at once and show
  // up in the next check.
  ASSERT_TRUE(tvtest::waitFor([&] { return health.phealthValue() != 91; }));
  EXPECT_EQ(health.phealthValue(), -1);
}

TEST(BatteryHealth, AToolThatCannotStartLeavesTheValue) {
  ProgramScope program("/nonexistent/system_profiler");
  VKMModuleHealthModelBATTERY health;
  health.setPhealthValue(88);
  health.updateProfilerHealthValue();
  ASSERT_TRUE(tvtest::waitFor([&] { return health.launchCount() == 1; }));
  // A failed start leaves no change to wait for, so events keep running for a while to catch a
  // late overwrite of the 88.
  tvtest::spin(200);
  EXPECT_FLOAT_EQ(health.phealthValue(), 88);
}

// Whether a process is gone, reaped (a zombie still counts as there).
bool ended(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// A tool that never exits: each run leaves its pid in a file and waits.
TEST(BatteryHealth, ARunStillGoingEndsWhenTheNextStarts) {
  QTemporaryDir dir;
  const QString pids = dir.filePath("pids");
  const QString path = dir.filePath("system_profiler");
  // exec replaces the shell with sleep under the same pid, so the pid written is that of the
  // process the model started. Appending keeps one line per run.
  tvtest::writeFile(path, "#!/bin/sh\necho $$ >> '" + pids.toUtf8() + "'\nexec sleep 100000\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ProgramScope program(path);
  const auto started = [&] {
    QList<pid_t> out;
    for (const QByteArray& line : tvtest::readFile(pids).split('\n'))
      if (!line.isEmpty()) out << static_cast<pid_t>(line.toInt());
    return out;
  };
  auto health = std::make_unique<VKMModuleHealthModelBATTERY>();
  health->setPhealthValue(88);
  health->updateProfilerHealthValue();
  // The first run must have recorded its pid before the second launch ends it; otherwise the file
  // might never reach two lines.
  ASSERT_TRUE(tvtest::waitFor([&] { return started().size() == 1; }));
  health->updateProfilerHealthValue();
  ASSERT_TRUE(tvtest::waitFor([&] { return started().size() == 2; }));
  const pid_t first = started().at(0), second = started().at(1);
  EXPECT_TRUE(tvtest::waitFor([&] { return ended(first); })) << "the first run is left behind";
  EXPECT_FALSE(ended(second));
  // An ended run gives no figure.
  EXPECT_FLOAT_EQ(health->phealthValue(), 88);
  // The last one ends with the model.
  health.reset();
  EXPECT_TRUE(tvtest::waitFor([&] { return ended(second); }));
}

TEST(BatteryHealth, TheModelLaunchesAtMostOnceAnHour) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  QTemporaryDir dir;
  ProgramScope program(fakeTool(dir, report("88%")));
  battest::FakeSys sys;
  sys.supply("BAT0", "Battery");
  sys.uevent("BAT0", "STATUS=Discharging\nCAPACITY=50");
  VKMModuleModelBATTERY model;
  model.init();
  model.setProfilerModuleHealth(std::make_unique<VKMModuleHealthModelBATTERY>());
  // The battery model owns the health model from here on; this pointer is valid only as long as it
  // is.
  VKMModuleHealthModelBATTERY* health = model.profilerModuleHealth();

  model.updateModel();
  EXPECT_FLOAT_EQ(model.modelData().value(bat::kSystemProfilerHealth).toFloat(), -1);
  EXPECT_EQ(model.modelData().value(bat::kSystemProfilerHealth).typeId(), QMetaType::Float);
  ASSERT_TRUE(tvtest::waitFor([&] { return health->phealthValue() == 88; }));
  // 3599 s after the first launch is still within the hour, so this update just publishes the 88;
  // 2 s more make 3601 and a launch is due. A final count of 2 also shows that the update at 3599
  // launched nothing.
  clock.advance(3599);
  model.updateModel();
  EXPECT_FLOAT_EQ(model.modelData().value(bat::kSystemProfilerHealth).toFloat(), 88);
  clock.advance(2);
  model.updateModel();
  tvtest::waitFor([&] { return health->launchCount() == 2; });
  EXPECT_EQ(health->launchCount(), 2);
}

}  // namespace
