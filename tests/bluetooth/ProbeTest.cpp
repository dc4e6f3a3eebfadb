// tvprobe's Bluetooth section against the fake BlueZ and a HID battery fixture.
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Runs the tool as a separate process on a copy of this environment with two variables overridden.
// A failed start or a timeout gives an empty string, so the expectations on its text fail instead
// of the test hanging.
QString probe() {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), tvtest::fixture(QStringLiteral("bluetooth/sys-hid")));
  env.insert(QStringLiteral("TALLYVANE_LOCAL_LIBRARY"), QStringLiteral("/nonexistent/tallyvane-local"));
  p.setProcessEnvironment(env);
  p.start(tvtest::binDir() + QStringLiteral("/tvprobe"), {QStringLiteral("--bluetooth")});
  if (!p.waitForFinished(tvtest::kPatienceMs)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Matches on the trimmed line but returns it with its indentation and tail intact. An empty result
// means that no line starts with the address, which is how the unpaired device is checked.
QString lineFor(const QString& output, const QString& address) {
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.trimmed().startsWith(address)) return line;
  return {};
}

}  // namespace

TEST(BluetoothProbe, PrintsThePairedDevicesWithLevelsAndIcons) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bttest::addMixedDevices(bluez));

  const QString first = probe();
  const QString keyboard = lineFor(first, QStringLiteral("11-22-33-44-55-01"));
  EXPECT_TRUE(keyboard.contains(QStringLiteral("\"Keyboard\" level -1"))) << qPrintable(first);
  EXPECT_TRUE(keyboard.contains(QStringLiteral("icon 18")));
  const QString phones = lineFor(first, QStringLiteral("11-22-33-44-55-02"));
  EXPECT_TRUE(phones.contains(QStringLiteral("\"My Headphones\" level 80"))) << qPrintable(first);
  // The space after the 1 matters: without it "icon 18" would match as well.
  EXPECT_TRUE(phones.contains(QStringLiteral("icon 1 ")));
  EXPECT_TRUE(lineFor(first, QStringLiteral("aa-bb-cc-00-00-01")).contains(QStringLiteral("\"Test Mouse\" level 55")))
      << qPrintable(first);
  const QString tag = lineFor(first, QStringLiteral("11-22-33-44-55-03"));
  const QString tagId = VKMMacOS12PlistEmulation::uuidForAddress(QStringLiteral("11-22-33-44-55-03"));
  // The identifier has to close the line, so trailing text fails too.
  EXPECT_TRUE(tag.endsWith(QStringLiteral("uuid ") + tagId)) << qPrintable(first);
  EXPECT_TRUE(lineFor(first, QStringLiteral("11-22-33-44-55-04")).isEmpty()) << "not paired";
  // This starts a second process, so an identifier made up afresh in each run would differ here.
  EXPECT_EQ(lineFor(probe(), QStringLiteral("11-22-33-44-55-03")), tag) << "the same identifier in the next run";
}

// No fake service is started here, so the adapter is reported absent while the battery fixture,
// set in probe(), still supplies the mouse.
TEST(BluetoothProbe, NoBlueZPrintsNoDevice) {
  const QString out = probe();
  EXPECT_TRUE(out.contains(QStringLiteral("adapter absent, powered 0"))) << qPrintable(out);
  // The HID mouse of the fixture is still there.
  EXPECT_TRUE(lineFor(out, QStringLiteral("aa-bb-cc-00-00-01")).contains(QStringLiteral("level 55")));
}
