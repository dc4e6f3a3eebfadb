// The vkmCPU bundle as the host loads it, in a container whose /proc lists 4
// processors while /sys shows the host's 8: every refresh carries the CPU
// sample, none is left empty by the two disagreeing.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

TEST(CpuBundle, RefreshesCarryTheSampleWhereProcAndSysDisagree) {
  const QString bundle = QStringLiteral(TV_CPU_BUNDLE);
  ASSERT_TRUE(QFileInfo::exists(bundle));
  tvtest::TempHome home;
  QTemporaryDir proc;
  ASSERT_TRUE(proc.isValid());
  for (const char* file : {"loadavg", "uptime"})
    ASSERT_TRUE(QFile::copy(tvtest::fixture(QStringLiteral("cpu/proc/") + QLatin1String(file)),
                            proc.filePath(QLatin1String(file))));
  tvtest::writeFile(proc.filePath(QStringLiteral("stat")),
                    "cpu  400 0 200 1400 0 0 0 0 0 0\n"
                    "cpu0 100 0 50 350 0 0 0 0 0 0\ncpu1 100 0 50 350 0 0 0 0 0 0\n"
                    "cpu2 100 0 50 350 0 0 0 0 0 0\ncpu3 100 0 50 350 0 0 0 0 0 0\n"
                    "intr 0\nctxt 1\nbtime 1699990000\nprocesses 10\n");
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  host.setProcessEnvironment(env);
  host.start(tvtest::binDir() + QStringLiteral("/tvmodulehost"),
             {QStringLiteral("--bundle"), bundle, QStringLiteral("--proc-root"), proc.path(),
              QStringLiteral("--sys-root"), tvtest::fixture(QStringLiteral("readings/sys-smt")),
              QStringLiteral("--ticks"), QStringLiteral("3"), QStringLiteral("--seconds"), QStringLiteral("30")});
  ASSERT_TRUE(host.waitForFinished(60000));
  const QString out = QString::fromUtf8(host.readAllStandardOutput());
  const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmCPU "));
  ASSERT_EQ(refreshes.size(), 3) << out.toStdString();
  // The ticks stand still after the first sample, so the shares are 0; an
  // empty sample would not even have the keys.
  for (const QString& refresh : refreshes) {
    for (const char* key : {"\"userCPUAll3\"", "\"idleCPUPhy0\"", "\"loadAverage0\""})
      EXPECT_TRUE(refresh.contains(QLatin1String(key))) << key << " in " << refresh.toStdString();
  }
}

}  // namespace
