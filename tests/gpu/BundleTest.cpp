// The vkmGPU bundle as the host loads it, on the amdgpu fixture.
#include "tests/gpu/GPUTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs the real host as a process of its own, so the bundle is loaded from the build tree and not
// linked into the test. The host can be steered only through its environment and arguments, and it
// is judged by what it prints.
TEST(GPUBundle, HostLoadsTheModuleAndItPublishesTheCard) {
  const QString bundle =
      tvtest::buildDir() +
      QStringLiteral("/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns/vkmGPU.vkmbundle3");
  ASSERT_TRUE(QFileInfo::exists(bundle));
  tvtest::TempHome home;
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), gputest::amdgpuSysRoot());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  host.setProcessEnvironment(env);
  host.start(tvtest::binDir() + QStringLiteral("/tvmodulehost"),
             {QStringLiteral("--bundle"), bundle, QStringLiteral("--ticks"), QStringLiteral("2"),
              QStringLiteral("--seconds"), QStringLiteral("20")});
  // Ten seconds more than the 20 given to the host.
  ASSERT_TRUE(host.waitForFinished(30000));
  const QString out = QString::fromUtf8(host.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("loaded com.brantholm.vkmGPU \"GPU\" gpu icon 32x32"))) << out.toStdString();
  // Two ticks were asked for, so two worker refreshes must be printed. The size is asserted before
  // the first line is indexed.
  const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmGPU worker"));
  ASSERT_EQ(refreshes.size(), 2) << out.toStdString();
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"0000:0b:00.0\":{")));
  EXPECT_TRUE(refreshes[0].contains(QStringLiteral("\"deviceUtilization\":42")));
  // No private module here: the frame rate is not measured, so not published.
  EXPECT_FALSE(refreshes[0].contains(QStringLiteral("\"fps\""))) << refreshes[0].toStdString();
}

}  // namespace
