// Prints what the readers see on this machine: two CPU samples a second
// apart, the memory sample, the top five process trees by CPU time, the GPU
// table, the battery's keys with two top-energy samples, the sensor
// helper's dictionaries, the Bluetooth devices as the module sees them
// and the disk model's volumes.
// `tvprobe --disks [--watch SECONDS]` prints only the volumes and, with
// --watch, each forced disk scan that a mount or unmount asks for;
// `tvprobe --bluetooth` prints only the Bluetooth devices.
#include "common/kit/YRFormat.h"
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "common/services/YRGPUInfo.h"
#include "common/services/YRProcessInfo.h"
#include "common/services/YRSystemInfo.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "platform/desktop/BlueZClient.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleModelDISK.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The text is passed as an argument and not as the format, so a percent sign in a device or
// process name prints as it is.
void out(const QString& line) { std::printf("%s\n", qPrintable(line)); }

// Turns a reader's value into one line of text. The date type is tested first, then reals, then
// maps, which call back into this function for their values; the rest is left to QVariant, which
// gives an empty string for a type it has no text for.
QString value(const QVariant& v) {
  // The exact type is compared too, since canConvert() alone also accepts types that merely
  // convert to it.
  if (v.canConvert<YRDateComponents>() && v.userType() == qMetaTypeId<YRDateComponents>()) {
    const auto c = v.value<YRDateComponents>();
    // A field nobody computed shows as "-", not as a huge number.
    auto field = [](qint64 f) { return f == YRDateComponents::undefined ? QStringLiteral("-") : QString::number(f); };
    // The hour decides between the two layouts: without one the value is an age in years, months
    // and days, otherwise it is an up time.
    if (c.hour == YRDateComponents::undefined)  // a date difference: the battery's age
      return QStringLiteral("%1 years %2 months %3 days (\"%4\")")
          .arg(field(c.year), field(c.month), field(c.day), c.stringBatteryAge());
    return QStringLiteral("%1 years %2 months %3 days %4 h %5 min (\"%6\")")
        .arg(field(c.year), field(c.month), field(c.day), field(c.hour), field(c.minute), c.upTimeString());
  }
  if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    // A real that equals its whole part prints without decimals, others with four: 42.0 gives "42"
    // and 3.14159 gives "3.1416".
    return QString::number(d, 'f', d == static_cast<double>(static_cast<qint64>(d)) ? 0 : 4);
  }
  if (v.typeId() == QMetaType::QVariantMap) {
    QStringList parts;
    const QVariantMap m = v.toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) parts << it.key() + QLatin1Char('=') + value(it.value());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return v.toString();
}

// The sample is one flat map whose keys join state, kind and index. Logical processors are counted
// by the caller, physical cores are found by their keys, and whatever is left is printed as plain
// key and value.
void printCpu(const QVariantMap& s, int logical) {
  for (int k = 0; k < logical; ++k) {
    // For processor 3, share("user") reads "userCPUAll3". A missing key reads as 0, so a gap in
    // the sample shows as a zero and in the printed sum.
    const auto share = [&](const char* state) { return s.value(QStringLiteral("%1CPUAll%2").arg(QLatin1String(state)).arg(k)).toDouble(); };
    const double u = share("user"), sy = share("system"), i = share("idle"), n = share("nice");
    out(QStringLiteral("  processor %1: user %2 system %3 idle %4 nice %5 (sum %6)")
            .arg(k, 2).arg(u, 0, 'f', 3).arg(sy, 0, 'f', 3).arg(i, 0, 'f', 3).arg(n, 0, 'f', 3).arg(u + sy + i + n, 0, 'f', 3));
  }
  // No core count is passed in, so the loop runs until a key is missing: with userCPUPhy0 and
  // userCPUPhy1 present it stops at 2. Cores numbered after a gap would not be reached, which is
  // why an unused number must hold zeros and is skipped below.
  for (int p = 0; s.contains(QStringLiteral("userCPUPhy%1").arg(p)); ++p) {
    const auto share = [&](const char* state) { return s.value(QStringLiteral("%1CPUPhy%2").arg(QLatin1String(state)).arg(p)).toDouble(); };
    if (share("user") + share("system") + share("idle") + share("nice") == 0) continue;  // no such core
    out(QStringLiteral("  core %1: user %2 system %3 idle %4 nice %5")
            .arg(p, 2).arg(share("user"), 0, 'f', 3).arg(share("system"), 0, 'f', 3).arg(share("idle"), 0, 'f', 3).arg(share("nice"), 0, 'f', 3));
  }
  for (auto it = s.constBegin(); it != s.constEnd(); ++it)
    if (!it.key().contains(QLatin1String("CPUAll")) && !it.key().contains(QLatin1String("CPUPhy")))
      out(QStringLiteral("  %1 = %2").arg(it.key(), value(it.value())));
}

// Used alone for --bluetooth and as a part of the full report, so it waits for BlueZ itself and
// does not count on a running event loop.
void printBluetooth() {
  tv::BlueZClient* bluez = tv::BlueZClient::shared();
  // Its first answer, bounded by the load's own deadline.
  if (!bluez->isLoaded()) {
    // The answer arrives through events, and app.exec() is not running here. This local loop
    // handles them until the callback quits it.
    QEventLoop loop;
    bluez->whenLoaded(&loop, [&loop] { loop.quit(); });
    loop.exec();
  }
  out(QStringLiteral("\n== Bluetooth (BlueZ adapter %1, powered %2; HID batteries under %3)")
          .arg(bluez->hasAdapter() ? QStringLiteral("present") : QStringLiteral("absent"))
          .arg(bluez->powered())
          .arg(tv::paths::sysRoot()));
  // Called for its effect alone, the result is dropped: the shared object exists before the paired
  // devices are asked for.
  VKMMacOS12PlistEmulation::sharedInstance();
  VKMPairedDevices* paired = VKMPairedDevices::sharedInstance();
  // Has to come before the list is read, so that the list reflects the present state.
  paired->updatePairedDeviceIfChanged();
  // An address can come up more than once in the list; only its first appearance is printed. The
  // list also tells at the end whether there was any device.
  QStringList seen;
  for (const QString& address : paired->devicesSeenThreadSafe()) {
    if (seen.contains(address)) continue;
    seen << address;
    const QString name = paired->deviceCachedNameForAddress(address);
    // BlueZ may not know an address that the list holds. Such a device is still printed, as not
    // connected and with icon 0.
    const auto device = bluez->device(address);
    const bool connected = device && device->connected;
    const int icon = device ? VKMPairedDevices::deviceTypeForMinorClass(device->minorClass(), device->majorClass()) : 0;
    // A null id adds nothing to the line, not even its label.
    const QString uuid = paired->cachedUUIDForAddressString(address);
    out(QStringLiteral("  %1 \"%2\" level %3 left %4 right %5 case %6 icon %7 connected %8%9")
            .arg(address, name.isNull() ? QStringLiteral("(no name)") : name)
            .arg(paired->batteryPercForAddress(address, connected))
            .arg(paired->batteryPercLeftForAddress(address, connected))
            .arg(paired->batteryPercRightForAddress(address, connected))
            .arg(paired->batteryPercCaseForAddress(address))
            .arg(icon)
            .arg(connected ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(uuid.isNull() ? QString() : QStringLiteral(" uuid ") + uuid));
  }
  if (seen.isEmpty()) out(QStringLiteral("  (no paired device)"));
}

// Prints a heading and then the remaining keys for each volume, and after the volumes the model's
// own keys. Only the path is left out of a volume's keys; type, device and name appear both in the
// heading and below it.
void printDisks(const QVariantMap& data) {
  for (const QVariant& v : data.value(disk::kDisks).toList()) {
    const QVariantMap r = v.toMap();
    out(QStringLiteral("  %1 (%2 on %3, %4)").arg(r.value(disk::kPath).toString(), r.value(disk::kFstype).toString(),
                                                  r.value(disk::kDevice).toString(), r.value(disk::kName).toString()));
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
      if (it.key() != disk::kPath) out(QStringLiteral("    %1 = %2").arg(it.key(), value(it.value())));
  }
  for (auto it = data.constBegin(); it != data.constEnd(); ++it)
    if (it.key() != disk::kDisks) out(QStringLiteral("  %1 = %2").arg(it.key(), value(it.value())));
}

// Prints the volumes once and, with a positive time, stays in the event loop to print again after
// each request for a forced scan. Without one it returns 0 and never enters the loop.
int probeDisks(QCoreApplication& app, double watchSeconds) {
  out(QStringLiteral("== Disks"));
  VKMModuleModelDISK model;
  model.init();
  model.updateModel();
  printDisks(model.modelData());
  if (watchSeconds <= 0) return 0;
  QObject observer;
  // Monotonic time, so that a change of the system's date does not distort the seconds printed.
  const double start = tv::Clock::current().monotonic();
  // The handler uses the model and the start time by reference. Both are locals of this function,
  // which stays in exec() for as long as the watch lasts.
  tv::NotificationCenter::defaultCenter().addObserver(&observer, disk::kForceUpdate, [&](const tv::Notification&) {
    out(QStringLiteral("\n== %1 after %2 s: forced scan")
            .arg(disk::kForceUpdate)
            .arg(tv::Clock::current().monotonic() - start, 0, 'f', 3));
    model.updateModelForced();
    printDisks(model.modelData());
  });
  QTimer::singleShot(static_cast<int>(watchSeconds * 1000), &app, &QCoreApplication::quit);
  return app.exec();
}

}  // namespace

// With --bluetooth or --disks only that part is printed, and --bluetooth wins if both are given.
// Without them all parts follow in turn.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tv::process::setMainBundleIdentifier(QStringLiteral("com.brantholm.tallyvane.probe"));
  const QStringList args = app.arguments();
  if (args.contains(QStringLiteral("--bluetooth"))) {
    printBluetooth();
    return 0;
  }
  if (args.contains(QStringLiteral("--disks"))) {
    // indexOf() gives -1 when the word is absent. For "--disks --watch 30" it gives 2, and the
    // argument at 3 becomes 30 seconds. A missing value or one that is no number gives 0, a single
    // listing.
    const qsizetype w = args.indexOf(QStringLiteral("--watch"));
    return probeDisks(app, w > 0 && w + 1 < args.size() ? args.at(w + 1).toDouble() : 0.0);
  }

  YRSystemInfo info;
  const QVariantMap cores = info.cpuCoresInformation();
  out(QStringLiteral("== CPU (%1 logical, %2 physical)").arg(cores.value(QStringLiteral("logicalcpu")).toInt()).arg(cores.value(QStringLiteral("physicalcpu")).toInt()));
  // The helper client refuses requests in its first second: create it now.
  VKMXPCRequesterObject* helper = VKMXPCRequesterObject::shared();
  // Both samples must come from the same `info`: it keeps the counters of the first call, and the
  // second reports the change since then.
  const QVariantMap first = info.cpuData();
  out(QStringLiteral("sample 1 (since boot):"));
  printCpu(first, static_cast<int>(info.numLogCPU()));
  // Sets the span that the second sample covers.
  QThread::sleep(1);
  out(QStringLiteral("sample 2 (the last second):"));
  printCpu(info.cpuData(), static_cast<int>(info.numLogCPU()));

  out(QStringLiteral("\n== Memory"));
  const QVariantMap mem = YRSystemInfo::memoryData();
  for (auto it = mem.constBegin(); it != mem.constEnd(); ++it) out(QStringLiteral("  %1 = %2").arg(it.key(), value(it.value())));

  out(QStringLiteral("\n== Top five process trees by CPU time (this user's)"));
  // Every process under a top-level one counts in its entry; the lines under
  // an entry name the processes that carry most of its time.
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  // One top-level process with the sums of its whole tree.
  struct Row {
    int pid;
    double cpu;
    quint64 memory;
    // The time stands first in the pair because the sort below ranks by it.
    std::vector<std::pair<double, int>> members;  // CPU seconds, pid
  };
  std::vector<Row> rows;
  for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
    // Starts with the top process's own time and memory, and the loop adds those of the processes
    // under it: 2 s of its own with members of 3 s and 1 s makes 6 s.
    Row r{it.key(), YRProcessInfo::processTotalTimeForPid(it.key()), YRProcessInfo::processMemorySizeForPid(it.key()), {}};
    for (int member : it.value()) {
      const double cpu = YRProcessInfo::processTotalTimeForPid(member);
      r.cpu += cpu;
      r.memory += YRProcessInfo::processMemorySizeForPid(member);
      r.members.emplace_back(cpu, member);
    }
    rows.push_back(std::move(r));
  }
  // The tree comes ordered by its keys, so the rows are ranked here, largest total first.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cpu > b.cpu; });
  for (size_t i = 0; i < rows.size() && i < 5; ++i) {
    Row& row = rows[i];
    out(QStringLiteral("  %1 %2  cpu %3 s  memory %4  processes under it %5")
            .arg(row.pid, 7)
            .arg(YRProcessInfo::processNameForPid(row.pid), -20)
            .arg(row.cpu, 0, 'f', 2)
            .arg(YRProcessInfo::bytesToReadbleString(static_cast<double>(row.memory)))
            .arg(row.members.size()));
    // Capped at the number of members, so the sort's middle iterator never passes the end: two
    // members give 2, ten give 3.
    const size_t shown = std::min<size_t>(3, row.members.size());
    // Only the members to be printed need to be in order; the rest stay unsorted. The count in the
    // line above still covers them all.
    std::partial_sort(row.members.begin(), row.members.begin() + static_cast<std::ptrdiff_t>(shown), row.members.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < shown; ++k)
      out(QStringLiteral("    %1 %2  cpu %3 s")
              .arg(row.members[k].second, 7)
              .arg(YRProcessInfo::processNameForPid(row.members[k].second), -20)
              .arg(row.members[k].first, 0, 'f', 2));
  }
  // Counts every tree found, not just the five shown.
  out(QStringLiteral("  (%1 trees)").arg(tree.size()));

  out(QStringLiteral("\n== GPU"));
  YRGPUInfo gpu;
  const QVariantMap gpus = gpu.gpuCoresInformation();
  if (gpus.isEmpty()) out(QStringLiteral("  (no graphics device under /sys/class/drm)"));
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it) out(QStringLiteral("  %1: %2").arg(it.key(), value(it.value())));

  out(QStringLiteral("\n== Battery (%1/class/power_supply)").arg(tv::paths::sysRoot()));
  VKMModuleModelBATTERY battery;
  battery.init();
  battery.updateModel();
  // The first of two samples: top energy is measured between calls, so this one only sets the
  // starting point.
  battery.updateTopProcess();
  // A copy taken before the second sample. Its topEnergyProcess entry is left out below, as the
  // list worth printing comes a second later.
  const QVariantMap keys = battery.modelData();
  // The model leaves this key out when there is no system battery, so its absence is the test, not
  // its value.
  if (!keys.contains(QStringLiteral("BatteryInstalled"))) out(QStringLiteral("  (no system battery)"));
  for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
    if (it.key() != QLatin1String("topEnergyProcess")) out(QStringLiteral("  %1 = %2").arg(it.key(), value(it.value())));
  QThread::sleep(1);
  battery.updateTopProcess();
  out(QStringLiteral("  top energy over the last second:"));
  for (const QVariant& entry : battery.modelData().value(QStringLiteral("topEnergyProcess")).toList())
    out(QStringLiteral("    %1").arg(value(entry)));

  out(QStringLiteral("\n== Sensor helper"));
  out(QStringLiteral("  installed: %1, up to date: %2, running: %3, socket: %4")
          .arg(VKMHelperObject::isHelperDownloaded() ? QStringLiteral("yes") : QStringLiteral("no"))
          .arg(VKMHelperObject::isHelperUpToDate() ? QStringLiteral("yes") : QStringLiteral("no"))
          .arg(VKMHelperObject::isHelperRunning() ? QStringLiteral("yes") : QStringLiteral("no"))
          .arg(VKMHelperObject::helperSocketPath()));
  // Only starts the request. The answer arrives through events, which the loop below has to
  // handle.
  helper->updateData();
  QElapsedTimer waited;
  waited.start();
  // Waits until the update is over and the temperatures are there, but at most about 4 seconds, so
  // a helper that is not running cannot hold up the report.
  while (waited.elapsed() < 4000 && (helper->isUpdating() || !helper->sensorsTemperatureDictionary().isValid())) {
    app.processEvents(QEventLoop::AllEvents, 50);
    // processEvents() returns at once when nothing is pending; the pause keeps the wait from using
    // a whole processor.
    QThread::msleep(10);
  }
  // Handles what arrived during the last pause, before the dictionaries are read.
  app.processEvents();
  // Read by property name, so these strings must match the requester's properties exactly; an
  // unknown name gives an invalid value and prints as "(none)".
  for (const char* name : {"sensorsTemperatureDictionary", "sensorsFansDictionary", "xpcSystemProfileBlueToothDictionary"}) {
    const QVariant d = helper->property(name);
    out(QStringLiteral("  %1: %2").arg(QLatin1String(name), d.isValid() ? QString() : QStringLiteral("(none)")));
    const QVariantMap m = d.toMap();
    // Keeps two cases apart: "(none)" means no dictionary was received, "(empty)" one without
    // entries.
    if (d.isValid() && m.isEmpty()) out(QStringLiteral("    (empty)"));
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) out(QStringLiteral("    %1 = %2").arg(it.key(), value(it.value())));
  }
  printBluetooth();
  out(QString());
  // Zero seconds means no watching: the volumes are printed once and the result, 0, becomes the
  // exit status.
  return probeDisks(app, 0);
}
