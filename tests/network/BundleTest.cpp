// The vkmNET bundle as the host loads it: eth0's record on the fixture trees
// every second, the public address from a loopback service, read back by a
// model in widget mode.
#include "modules/network/VKMNETKeys.h"
#include "tests/network/NetworkTestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using NetworkBundle = tvtest::HomeTest;

TEST_F(NetworkBundle, TheHostPrintsTheRecordAndThePublicAddressReachesAWidget) {
  const QString bundle =
      tvtest::buildDir() +
      QStringLiteral("/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns/vkmNET.vkmbundle3");
  ASSERT_TRUE(QFileInfo::exists(bundle));
  nettest::LookupServer server;
  nettest::setServiceURL(server.base());
  nettest::Tree tree;
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), tree.sys());
  env.insert(QStringLiteral("TALLYVANE_PROC_ROOT"), nettest::fixture(QStringLiteral("proc")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  host.setProcessEnvironment(env);
  host.start(tvtest::binDir() + QStringLiteral("/tvmodulehost"),
             {QStringLiteral("--bundle"), bundle, QStringLiteral("--ticks"), QStringLiteral("3"),
              QStringLiteral("--seconds"), QStringLiteral("20")});
  // The counters move between the first and the last refresh.
  ASSERT_TRUE(tvtest::waitFor([&] { return host.state() == QProcess::NotRunning || server.paths.size() == 1; }));
  tree.setCounters(QStringLiteral("eth0"), 1'000'000, 2000);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.state() == QProcess::NotRunning; }, 30000));
  const QString out = QString::fromUtf8(host.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("loaded com.brantholm.vkmNET \"Network\" net icon 32x32"))) << out.toStdString();
  const QStringList refreshes = out.split(u'\n').filter(QStringLiteral("refresh com.brantholm.vkmNET worker"));
  ASSERT_EQ(refreshes.size(), 3) << out.toStdString();
  const auto record = [](const QString& line) {
    return QJsonDocument::fromJson(line.mid(line.indexOf(u'{')).toUtf8()).object();
  };
  const QJsonObject first = record(refreshes[0]), last = record(refreshes[2]);
  EXPECT_EQ(first.value(net::kDeviceName).toString(), QStringLiteral("eth0"));
  EXPECT_EQ(first.value(net::kMACAddress).toString(), QStringLiteral("52:54:00:AB:CD:EF"));
  EXPECT_EQ(first.value(net::kRouter).toString(), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(first.value(net::kDeltaIn).toDouble(), 0.0);
  EXPECT_EQ(last.value(net::kTotalIn).toDouble(), 1'000'000.0);
  EXPECT_GT(last.value(net::kDeltaIn).toDouble() + record(refreshes[1]).value(net::kDeltaIn).toDouble(), 0.0);
  for (const char* key : {"netLocalIP", "subNetMasks", "DNS1", "DNS2", "netPublicIP"})
    EXPECT_TRUE(last.contains(QLatin1String(key))) << key;

  // The fixture's eth0 takes the machine's own address, where it has one: then
  // the service was asked, and the record, the file and a widget carry its answer.
  if (last.value(net::kLocalIP).toString() != QStringLiteral("N/A")) {
    EXPECT_EQ(server.paths, QStringList{QStringLiteral("/appsupport/getip/getip.php")});
    EXPECT_EQ(last.value(net::kPublicIP).toString(), QStringLiteral("203.0.113.7"));
    VKMModuleModelNET widget;
    widget.init();
    widget.setIsWidgetBS(true);
    EXPECT_EQ(widget.getIPFromMain(), QStringLiteral("203.0.113.7"));
  }
}

}  // namespace
