// The Bluetooth module's costs: one rebuild of the dictionary (`updatePlist`)
// with ten BlueZ devices and three HID battery entries, the change check every
// refresh makes (`updatePairedDeviceIfChanged`, which reads no file and calls
// no bus), one whole refresh of the module (model and views, panels closed),
// and one refresh of the menu-bar item with five device items whose records
// did not change. BlueZ is python3-dbusmock's bluez5 template on a private bus.
#include "bench/support/BenchMain.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "modules/bluetooth/VKMModuleControllerBT.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMStatusbarviewBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/desktop/BlueZClient.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// Benchmark functions receive only their State, so main hands them the emulation through this
// pointer. It does not own the object: main sets it before the run and clears it afterwards, while
// its local is still alive.
VKMMacOS12PlistEmulation* gEmulation = nullptr;

// Blocking call to the mock's service, with a limit of 5 seconds. True only for a method reply; an
// error or a timeout gives false.
bool mock(const QString& path, const QString& iface, const QString& method, const QVariantList& args) {
  QDBusMessage msg = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), path, iface, method);
  msg.setArguments(args);
  return QDBusConnection::systemBus().call(msg, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// Lays out one battery folder as sysfs would, under `root`. The number is padded to two digits, so
// n = 1 gives "hid-aa:bb:cc:00:00:01-battery". These addresses differ from the 11:22:33 ones of
// the mocked BlueZ devices, so the two sets do not overlap.
void writeHid(const QString& root, int n, int capacity) {
  // Creating the "device" subfolder makes its parents too, so this one call is enough for all the
  // files below.
  const QString dir = root + QStringLiteral("/class/power_supply/hid-aa:bb:cc:00:00:%1-battery").arg(n, 2, 10, QLatin1Char('0'));
  QDir().mkpath(dir + QStringLiteral("/device"));
  auto put = [&](const QString& name, const QByteArray& text) {
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
  };
  put(QStringLiteral("capacity"), QByteArray::number(capacity) + '\n');
  put(QStringLiteral("model_name"), "Mouse\n");
  put(QStringLiteral("scope"), "Device\n");
  put(QStringLiteral("device/uevent"), "HID_ID=0005:0000046D:0000B023\n");
}

void BM_updatePlist(benchmark::State& state) {
  for (auto _ : state) gEmulation->updatePlist();
  // Read after the loop, so counting is not timed; it shows how many devices the rebuilt
  // dictionary really held.
  state.counters["entries"] = double(gEmulation->macOS12Plist().value(QStringLiteral("PairedDevices")).toList().size());
}
BENCHMARK(BM_updatePlist)->Unit(benchmark::kMicrosecond);

void BM_updatePairedDeviceIfChanged(benchmark::State& state) {
  VKMPairedDevices paired([] { return gEmulation->macOS12Plist(); });
  // One call ahead of the loop takes in the current dictionary. Nothing rebuilds it afterwards, so
  // the timed calls compare against unchanged data.
  paired.updatePairedDeviceIfChanged();
  for (auto _ : state) paired.updatePairedDeviceIfChanged();
}
BENCHMARK(BM_updatePairedDeviceIfChanged)->Unit(benchmark::kMicrosecond);

// The module as the host has it: loaded, its settings read, its menu-bar view shown.
struct LoadedModule {
  VKMModuleControllerBT controller;
  LoadedModule() {
    controller.init();
    controller.bundleIdentifier = bt::kModuleId;
    controller.initMainApp();
    controller.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    // Lets show() run Qt's layout and visibility handling without putting a window on the screen.
    view()->setAttribute(Qt::WA_DontShowOnScreen);
    view()->show();
    settle();
  }
  VKMStatusbarviewBT* view() { return qobject_cast<VKMStatusbarviewBT*>(controller.viewsController()->statusbarview()); }
  // Several rounds, because handling one event may post others, such as a layout request followed
  // by a repaint.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

// Loading the module stays outside the loop. Settling is inside it, so the layout and paint work
// that a refresh posts to the event queue counts towards its cost.
void BM_moduleRefresh(benchmark::State& state) {
  LoadedModule m;
  for (auto _ : state) {
    m.controller.updateModel();
    m.controller.updateViews();
    LoadedModule::settle();
  }
  state.counters["devices"] =
      double(m.controller.viewsController()->modelData().value(bt::kDevices).toMap().size());
}
BENCHMARK(BM_moduleRefresh)->Unit(benchmark::kMicrosecond);

// The records are set once and never changed, so the loop measures an update that finds the same
// five devices, at 40 to 44 percent, each time.
void BM_menuBarUpdateFiveItems(benchmark::State& state) {
  LoadedModule m;
  QVariantMap devices;
  for (int n = 0; n < 5; ++n) {
    // The address is both the map key and a field of the record, written with dashes:
    // "11-22-33-44-55-00" up to "-04".
    const QString a = QStringLiteral("11-22-33-44-55-%1").arg(n, 2, 10, QLatin1Char('0'));
    devices.insert(a, QVariantMap{{"address", a}, {"name", "Device"}, {"batteryLevel", qint64(40 + n)},
                                  {"isconnected", qint64(1)}, {"iconIdentifier", qint64(13)}, {"showIcon", qint64(1)},
                                  {"showBatteryLevel", qint64(1)}, {"batteryLevelType", qint64(1)},
                                  {"batteryLevelLeft", qint64(-1)}, {"batteryLevelRight", qint64(-1)},
                                  {"batteryLevelCase", qint64(-1)}});
  }
  m.view()->setModelData({{bt::kDevices, devices}});
  m.view()->updateView();
  LoadedModule::settle();
  // Taken once the first update has settled, so building the items is neither timed nor counted.
  // The "layouts" counter below is the growth since then: 0 means that no timed update laid the
  // container out again.
  const int layouts = m.view()->bluetoothDeviceContainer->layoutCount();
  for (auto _ : state) {
    m.view()->updateView();
    LoadedModule::settle();
  }
  state.counters["layouts"] = double(m.view()->bluetoothDeviceContainer->layoutCount() - layouts);
  state.counters["items"] = double(m.view()->bluetoothDeviceContainer->itemCount());
}
BENCHMARK(BM_menuBarUpdateFiveItems)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Declared first and so destroyed last: the fake sysfs tree and the bus socket live in this
  // folder and must outlast the processes and objects using them.
  QTemporaryDir tmp;
  // The environment has to be complete before the application object, the first bus connection and
  // the child processes, which inherit it.
  qputenv("TALLYVANE_HOME", tmp.path().toUtf8());
  qputenv("TALLYVANE_LOCAL_LIBRARY", (tmp.path() + QStringLiteral("/local")).toUtf8());
  qputenv("TALLYVANE_SYS_ROOT", (tmp.path() + QStringLiteral("/sys")).toUtf8());
  // Three batteries, at 41, 42 and 43 percent.
  for (int n = 1; n <= 3; ++n) writeHid(tmp.path() + QStringLiteral("/sys"), n, 40 + n);

  QProcess bus;
  // The tests' bus: it starts no program of the machine (no real BlueZ).
  bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            {QStringLiteral("--config-file=" TV_TEST_BUS_CONFIG), QStringLiteral("--address=unix:dir=") + tmp.path(),
             QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--nopidfile"),
             QStringLiteral("--nosyslog")});
  // The daemon prints its address on standard output, so waiting for readable data also waits
  // until there is an address to read. An early return is enough to clean up, as QProcess kills a
  // running child when destroyed.
  if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
    std::fprintf(stderr, "no dbus-daemon\n");
    return 1;
  }
  // From here on "system bus" means the private one, for this process and for the mock started
  // below. It must precede the first systemBus() call, because Qt keeps that connection.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
  // Qt picks its platform plugin while constructing QApplication, so the default has to be set
  // before that. A platform chosen by the caller is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QProcess bluez;
  bluez.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("-t"),
               QStringLiteral("bluez5")});
  QElapsedTimer waited;
  waited.start();
  // Polls every 20 ms, for 10 seconds at most, until the template owns the BlueZ name; the calls
  // that add devices have no receiver before that.
  while (!QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.bluez")).value()) {
    if (waited.elapsed() > 10000 || bluez.state() == QProcess::NotRunning) {
      std::fprintf(stderr, "no python3-dbusmock\n");
      return 1;
    }
    QThread::msleep(20);
  }
  const QString root = QStringLiteral("/"), bm = QStringLiteral("org.bluez.Mock"), dm = QStringLiteral("org.freedesktop.DBus.Mock");
  // The adapter comes first, since each device is added under it, and a device must exist before
  // it is paired or connected.
  mock(root, bm, QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("bench")});
  for (int n = 0; n < 10; ++n) {
    const QString address = QStringLiteral("11:22:33:44:55:%1").arg(n, 2, 10, QLatin1Char('0'));
    // BlueZ's object path for a device: 11:22:33:44:55:03 becomes
    // /org/bluez/hci0/dev_11_22_33_44_55_03. replace() edits in place, hence the copy of the
    // address.
    const QString path = QStringLiteral("/org/bluez/hci0/dev_") + QString(address).replace(QLatin1Char(':'), QLatin1Char('_'));
    mock(root, bm, QStringLiteral("AddDevice"), {QStringLiteral("hci0"), address, QStringLiteral("Device %1").arg(n)});
    mock(root, bm, QStringLiteral("PairDevice"), {QStringLiteral("hci0"), address, 0x240418});
    // Even numbers only: five of the ten devices are connected and report a battery, at 50, 52,
    // 54, 56 and 58 percent. The uchar makes the value a D-Bus byte, the type BlueZ gives this
    // property.
    if (n % 2 == 0) {
      mock(path, dm, QStringLiteral("AddProperties"),
           {QStringLiteral("org.bluez.Battery1"), QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(50 + n))}}});
      mock(root, bm, QStringLiteral("ConnectDevice"), {QStringLiteral("hci0"), address});
    }
  }
  // Created after the mock is filled, so its first load finds all ten devices. The local event
  // loop runs until that load is done, which keeps start-up out of the measurements.
  tv::BlueZClient client(QDBusConnection::systemBus());
  if (!client.isLoaded()) {
    QEventLoop loop;
    client.whenLoaded(&loop, [&loop] { loop.quit(); });
    loop.exec();
  }
  // Declared after the client it points to, and so destroyed before it.
  VKMMacOS12PlistEmulation emulation(&client);
  gEmulation = &emulation;

  tvbench::runSelected(argc, argv);
  gEmulation = nullptr;
  // The mock is stopped before the bus it is connected to, each with up to 3 seconds to exit by
  // itself.
  bluez.terminate();
  bluez.waitForFinished(3000);
  bus.terminate();
  bus.waitForFinished(3000);
  return 0;
}
