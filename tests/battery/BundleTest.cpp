// The vkmBATTERY bundle as the host loads it: skipped without a system
// battery, loaded and refreshed on the fixture battery.
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

QString runHost(const QString& sysRoot, const QStringList& until) {
  const QString bundle =
      tvtest::buildDir() +
      QStringLiteral("/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns/vkmBATTERY.vkmbundle3");
  EXPECT_TRUE(QFileInfo::exists(bundle));
  tvtest::TempHome home;
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), sysRoot);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  host.setProcessEnvironment(env);
  host.start(tvtest::binDir() + QStringLiteral("/tvmodulehost"),
             QStringList{QStringLiteral("--bundle"), bundle} + until);
  EXPECT_TRUE(host.waitForFinished(120000));
  return QString::fromUtf8(host.readAllStandardOutput());
}

TEST(BatteryBundle, SkippedWithoutASystemBattery) {
  const QString out = runHost(tvtest::fixture(QStringLiteral("runtime/sys/desktop-peripherals")), {"--seconds", "1"});
  EXPECT_TRUE(out.contains(QStringLiteral("vkmBATTERY.vkmbundle3: the module is for laptops only")))
      << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("loaded com.brantholm.vkmBATTERY"))) << out.toStdString();
}

TEST(BatteryBundle, LoadedOnTheFixtureBatteryAndThrottled) {
  // Ticks every 2 seconds for 9 seconds: the model runs at 0 and 6 seconds
  // at most (a loaded machine may run fewer ticks).
  const QString out = runHost(tvtest::fixture(QStringLiteral("readings/sys-battery")), {"--seconds", "9"});
  EXPECT_TRUE(out.contains(QStringLiteral("loaded com.brantholm.vkmBATTERY \"Battery\""))) << out.toStdString();
  const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmBATTERY worker"));
  ASSERT_GE(refreshes.size(), 1) << out.toStdString();
  EXPECT_LE(refreshes.size(), 2) << out.toStdString();
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"CurrentCapacity2\":85"))) << refreshes[0].toStdString();
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"TimeToEmpty\":125")));
}

// The first bay listed empty (present 0), the battery in the second: the
// module reads that one, as it does where the first bay is not listed at all.
TEST(BatteryBundle, AnEmptyFirstBayStillReadsTheBattery) {
  const QString fixture = tvtest::fixture(QStringLiteral("readings/sys-battery-second-bay"));
  QTemporaryDir withoutFirst;
  QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (!f.contains(QStringLiteral("/BAT0/")))
      tvtest::writeFile(withoutFirst.path() + f.mid(fixture.size()), tvtest::readFile(f));
  }
  for (const QString& root : {fixture, withoutFirst.path()}) {
    SCOPED_TRACE(root.toStdString());
    // The first refresh ends the run; the minute only ends one that never comes.
    const QString out = runHost(root, {"--ticks", "1", "--seconds", "60"});
    EXPECT_TRUE(out.contains(QStringLiteral("probe laptop=yes"))) << out.toStdString();
    const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmBATTERY"));
    ASSERT_EQ(refreshes.size(), 1) << out.toStdString();
    EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"CurrentCapacity2\":62"))) << refreshes[0].toStdString();
    EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"CycleCount\":41"))) << refreshes[0].toStdString();
  }
}

}  // namespace
