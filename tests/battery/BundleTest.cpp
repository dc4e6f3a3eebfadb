// The vkmBATTERY bundle as the host loads it: skipped without a system
// battery, loaded and refreshed on the fixture battery.
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString runHost(const QString& sysRoot, int seconds) {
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
             {QStringLiteral("--bundle"), bundle, QStringLiteral("--seconds"), QString::number(seconds)});
  EXPECT_TRUE(host.waitForFinished(60000));
  return QString::fromUtf8(host.readAllStandardOutput());
}

TEST(BatteryBundle, SkippedWithoutASystemBattery) {
  const QString out = runHost(tvtest::fixture(QStringLiteral("runtime/sys/desktop-peripherals")), 1);
  EXPECT_TRUE(out.contains(QStringLiteral("vkmBATTERY.vkmbundle3: the module is for laptops only")))
      << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("loaded com.brantholm.vkmBATTERY"))) << out.toStdString();
}

TEST(BatteryBundle, LoadedOnTheFixtureBatteryAndThrottled) {
  // Ticks every 2 seconds for 9 seconds: the model runs at 0 and 6 seconds
  // at most (a loaded machine may run fewer ticks).
  const QString out = runHost(tvtest::fixture(QStringLiteral("readings/sys-battery")), 9);
  EXPECT_TRUE(out.contains(QStringLiteral("loaded com.brantholm.vkmBATTERY \"Battery\""))) << out.toStdString();
  const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmBATTERY worker"));
  ASSERT_GE(refreshes.size(), 1) << out.toStdString();
  EXPECT_LE(refreshes.size(), 2) << out.toStdString();
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"CurrentCapacity2\":85"))) << refreshes[0].toStdString();
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"TimeToEmpty\":125")));
}

}  // namespace
