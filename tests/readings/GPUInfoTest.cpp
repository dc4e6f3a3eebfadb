/*
 * Checks how raw graphics card properties become a table of readings with one entry per card. The
 * tests feed YRGPUInfo through a callback that returns a YRGPUDevices, either read from a sysfs
 * tree by YRGPUInfoDRM or built by hand from PCI and accelerator maps. The table is then read back
 * by key: PCI slot, ACPI path or matched name. Other tests call the steps in between directly:
 * matching a PCI device to an accelerator, completing memory figures, and looking up model names.
 * That lookup keeps results between calls, so the order of file changes and calls matters in its
 * test.
 */
#include "common/services/XRGGraphicsCard.h"
#include "common/services/YRGPUInfo.h"
#include "tests/readings/ReadingsSupport.h"

#include <cstring>

namespace {

// Copies the number in the machine's own byte order, giving the four raw bytes in which the PCI
// ids are handed over here.
QByteArray u32(quint32 v) {
  QByteArray b(4, '\0');
  std::memcpy(b.data(), &v, 4);
  return b;
}

// Builds the properties of one PCI device. A device of 0xFFFF leaves out device-id, and a null
// acpi leaves out acpi-path, so a test can show what happens when either key is absent.
QVariantMap pci(quint32 vendor, quint32 device, const char* model, const char* acpi) {
  QVariantMap m{{QStringLiteral("vendor-id"), u32(vendor)}, {QStringLiteral("model"), QByteArray(model)}};
  if (device != 0xFFFF) m.insert(QStringLiteral("device-id"), u32(device));
  if (acpi) m.insert(QStringLiteral("acpi-path"), QString::fromLatin1(acpi));
  return m;
}

TEST(GPUInfo, LinuxCardsFromDrmAndPciIds) {
  const QString sys = tvtest::fixture(QStringLiteral("readings/sys-gpu"));
  const QString ids = tvtest::fixture(QStringLiteral("readings/pci.ids"));
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x1002, 0x73bf), QStringLiteral("Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]"));
  // A listed vendor with an unlisted device gives an empty name, and so does a database file that
  // does not exist.
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x1002, 0x1234), QString());
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids + QStringLiteral(".missing"), 0x8086, 0x9a49), QString());

  // The lambda holds both paths by reference, so they must outlive info.
  YRGPUInfo info([&] { return YRGPUInfoDRM::devices(sys, ids); });
  const QVariantMap table = info.gpuCoresInformation();
  ASSERT_EQ(table.size(), 2);
  EXPECT_EQ(info.numGPUs(), 2u);
  // amdgpu publishes busy percent and VRAM.
  const QVariantMap amd = table.value(QStringLiteral("0000:03:00.0")).toMap();
  EXPECT_EQ(amd.value(QStringLiteral("vendorID")), QStringLiteral("AMD"));
  EXPECT_EQ(amd.value(QStringLiteral("vendorFullName")), QStringLiteral("Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]"));
  EXPECT_EQ(amd.value(QStringLiteral("deviceUtilization")).toLongLong(), 37);
  EXPECT_EQ(amd.value(QStringLiteral("totalVRAM")).toLongLong(), 16368LL * 1048576);
  // The fixture's used figure is 1 GiB, so free is 16368 MiB - 1024 MiB = 15344 MiB.
  EXPECT_EQ(amd.value(QStringLiteral("freeVRAM")).toLongLong(), 16368LL * 1048576 - 1073741824);
  // i915 keeps its figures to itself: no utilisation, no memory, not zeros.
  const QVariantMap intel = table.value(QStringLiteral("0000:00:02.0")).toMap();
  // Comparing the whole map also fails on an extra key, which separate lookups would miss.
  EXPECT_EQ(intel, (QVariantMap{{QStringLiteral("vendorID"), QStringLiteral("Intel")},
                                {QStringLiteral("vendorFullName"), QStringLiteral("TigerLake-LP GT2 [Iris Xe Graphics]")}}));
  // Nothing under /sys/class/drm: an empty table.
  YRGPUInfo none([] { return YRGPUInfoDRM::devices(QStringLiteral("/nonexistent"), QString()); });
  EXPECT_TRUE(none.gpuData().isEmpty());
}

// A match word holds the device in its upper 16 bits and the vendor in its lower 16: device 0x6760
// of vendor 0x1002 gives 0x67601002. A mask after the word does not prevent the match. Without a
// device id the vendor alone has to be a whole word, so 0x1002 is not found in 0x10021.
TEST(GPUInfo, MatchingByDeviceAndVendorWords) {
  const QVariantMap amd = pci(0x1002, 0x6760, "Radeon", "PCI0@0/P0P2@1");
  const struct {
    const char* name;
    QVariantMap pci;
    QVariantMap accel;
    bool match;
  } cases[] = {
      {"device word, any case", amd, {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x67401002 0x67601002&0xfff0ffff")}}, true},
      {"lower case", amd, {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x67601002")}}, true},
      {"primary match", amd, {{QStringLiteral("IOPCIPrimaryMatch"), QStringLiteral("0X67601002")}}, true},
      {"other device", amd, {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x67401002")}}, false},
      {"no match string", amd, {}, false},
      {"vendor word", pci(0x1002, 0xFFFF, "x", nullptr), {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x1002 0x10de")}}, true},
      {"vendor at the end", pci(0x1002, 0xFFFF, "x", nullptr), {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x10de 0x1002")}}, true},
      {"vendor inside a word", pci(0x1002, 0xFFFF, "x", nullptr), {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x10021")}}, false},
      {"no vendor", QVariantMap{{QStringLiteral("model"), QByteArray("x")}}, {{QStringLiteral("IOPCIMatch"), QStringLiteral("0x1002")}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(XRGGraphicsCard::matchingPCIDevice(c.pci, c.accel), c.match) << c.name;
}

TEST(GPUInfo, IntegratedAndDiscretePairedByIdsWithMemoryRules) {
  YRGPUDevices d;
  // Listed in the other order than their accelerators: the search pairs them.
  d.pciDevices = {pci(0x8086, 0x0166, "Intel HD Graphics 4000", "PCI0@0/IGPU@2"),
                  pci(0x1002, 0x6760, "AMD Radeon HD 6490M", "PCI0@0/P0P2@1")};
  // The total is given in MB and the free figure in bytes; both are expected back in bytes.
  // Utilization comes on a scale where 10^7 is one percent.
  QVariantMap amdAccel{{QStringLiteral("IOPCIMatch"), QStringLiteral("0x67601002")},
                       {QStringLiteral("VRAM,totalMB"), 256},
                       {QStringLiteral("PerformanceStatistics"),
                        QVariantMap{{QStringLiteral("GPU Core Utilization"), 455000000},
                                    {QStringLiteral("vramFreeBytes"), 100 * 1048576}}}};
  // This accelerator reports its utilization as a percentage already, so 12 comes back as 12.
  QVariantMap intelAccel{{QStringLiteral("IOPCIMatch"), QStringLiteral("0x01668086")},
                         {QStringLiteral("PerformanceStatistics"), QVariantMap{{QStringLiteral("Device Utilization %"), 12}}}};
  d.accelerators = {amdAccel, intelAccel};
  // Returns a copy of d as it is at each call, so the edits to d further down reach the next
  // refresh.
  YRGPUInfo info([&d] { return d; });
  const QVariantMap amd = info.gpuData().value(QStringLiteral("PCI0@0/P0P2@1")).toMap();
  EXPECT_EQ(amd.value(QStringLiteral("vendorID")), QStringLiteral("AMD"));
  EXPECT_EQ(amd.value(QStringLiteral("deviceUtilization")).toLongLong(), 45);  // 455,000,000 / 10^7
  EXPECT_EQ(amd.value(QStringLiteral("totalVRAM")).toLongLong(), 256LL * 1048576);
  EXPECT_EQ(amd.value(QStringLiteral("freeVRAM")).toLongLong(), 100LL * 1048576);
  // Without any memory figure total, used and free end at 0: no memory keys.
  const QVariantMap intel = info.gpuData().value(QStringLiteral("PCI0@0/IGPU@2")).toMap();
  EXPECT_EQ(intel.value(QStringLiteral("vendorID")), QStringLiteral("Intel"));
  EXPECT_FALSE(intel.contains(QStringLiteral("totalVRAM")));
  EXPECT_EQ(intel.value(QStringLiteral("deviceUtilization")).toLongLong(), 12);

  // A card that goes away keeps its last entry; the same table object grows.
  d.pciDevices.removeFirst();
  // The two lists run in opposite orders, so removing the first PCI device and the last
  // accelerator takes away the same card, the Intel one.
  d.accelerators.removeLast();
  const QVariantMap& again = info.gpuCoresInformation();
  // Compares addresses, not contents: a caller that holds the reference sees later refreshes.
  EXPECT_EQ(&again, &info.gpuData());
  EXPECT_EQ(again.size(), 2);
  // Counts the cards present at the last refresh, unlike the table, which still holds both.
  EXPECT_EQ(info.numGPUs(), 1u);
}

// Two known figures give the third from total = used + free: 30 + 70 = 100, 100 - 40 = 60, 100 -
// 25 = 75. A lone 0 beside a total is not accepted as a reading: the card ends at used 0 and free
// 100, and valuesOkay is false. Three figures that disagree (120 + 0 against 100) are reported but
// left unchanged, as is a total on its own.
TEST(GPUInfo, ConsistencyOfMemoryFigures) {
  struct Case {
    const char* name;
    // The figures set on the card; -1 stands for one that is not known.
    qint64 total, used, free;
    bool ok;
    // The figures expected after valuesOkay has run.
    qint64 total2, used2, free2;
  } cases[] = {
      {"used and free", -1, 30, 70, true, 100, 30, 70},
      {"total and free", 100, -1, 40, true, 100, 60, 40},
      {"total, free 0", 100, -1, 0, false, 100, 0, 100},
      {"total and used", 100, 25, -1, true, 100, 25, 75},
      {"total, used 0", 100, 0, -1, false, 100, 0, 100},
      {"all three", 100, 120, 0, false, 100, 120, 0},
      {"only total", 100, -1, -1, false, 100, -1, -1},
  };
  for (const Case& c : cases) {
    // Empty property maps, so the setters below are the source of all three figures.
    XRGGraphicsCard card({}, {});
    card.setTotalVRAM(c.total);
    card.setUsedVRAM(c.used);
    card.setFreeVRAM(c.free);
    EXPECT_EQ(card.valuesOkay(), c.ok) << c.name;
    EXPECT_EQ(card.totalVRAM(), c.total2) << c.name;
    EXPECT_EQ(card.usedVRAM(), c.used2) << c.name;
    EXPECT_EQ(card.freeVRAM(), c.free2) << c.name;
  }
}

TEST(GPUInfo, AppleSiliconEntries) {
  const QByteArray apple = u32(0x106B);
  // A null name leaves out IONameMatched, the property that gives the entry its key.
  auto accel = [&apple](const char* name, int busy) {
    QVariantMap m{{QStringLiteral("vendor-id"), apple},
                  {QStringLiteral("model"), QStringLiteral("Apple M1")},
                  {QStringLiteral("PerformanceStatistics"),
                   QVariantMap{{QStringLiteral("Device Utilization %"), busy},
                               {QStringLiteral("Alloc system memory"), 1000},
                               {QStringLiteral("In use system memory"), 400}}}};
    if (name) m.insert(QStringLiteral("IONameMatched"), QString::fromLatin1(name));
    return m;
  };
  // The nameless accelerator goes under a placeholder key. The two that share a name become one
  // entry, and the busier is listed first, so a later one that simply overwrote it would leave 10
  // instead of 20.
  const QVariantMap entries = YRGPUInfoM1::gpuM1CoresInformation({accel(nullptr, 5), accel("gpu,t8103", 20), accel("gpu,t8103", 10)});
  EXPECT_EQ(entries.value(QStringLiteral("M1NotIdentifiedYet")).toMap().value(QStringLiteral("deviceUtilization")), 5);
  const QVariantMap m1 = entries.value(QStringLiteral("gpu,t8103")).toMap();
  EXPECT_EQ(m1.value(QStringLiteral("deviceUtilization")), 20);  // the busier stays
  // Allocated less in use: 1000 - 400.
  EXPECT_EQ(m1.value(QStringLiteral("freeVRAM")), 600);
  EXPECT_EQ(m1.value(QStringLiteral("vendorID")), QStringLiteral("Apple"));

  YRGPUDevices d;
  d.accelerators = {accel("gpu,t8103", 7)};
  d.appleSilicon = true;
  // The YRGPUInfo is a temporary, so its table has to be used within the same statement.
  EXPECT_TRUE(YRGPUInfo([&d] { return d; }).gpuData().contains(QStringLiteral("gpu,t8103")));
  d.appleSilicon = false;
  // The same accelerator gives no entry once the flag is off, since there is no PCI device to pair
  // it with.
  EXPECT_TRUE(YRGPUInfo([&d] { return d; }).gpuData().isEmpty());
  // Data of the wrong length or type gives 0xFFFF, the value pci() above takes for a missing
  // device id.
  EXPECT_EQ(YRGPUInfoConvenience::dataToUInt32(QByteArray("ab")), 0xFFFFu);
  EXPECT_EQ(YRGPUInfoConvenience::dataToUInt32(42), 0xFFFFu);
  EXPECT_EQ(YRGPUInfoConvenience::vendorStringFor(0x10DE), QStringLiteral("nVidia"));
  EXPECT_EQ(YRGPUInfoConvenience::vendorStringFor(0x1234), QStringLiteral("Undefined"));
}

}  // namespace

// A device the database does not list, or no database at all, is looked up
// again once the file changes (pci.ids installed or updated while running);
// while it stays the same, a refresh does not read it again.
TEST(GPUInfo, ModelNameMissedIsLookedUpAgainOnceTheDatabaseChanges) {
  QTemporaryDir dir;
  const QString ids = dir.filePath(QStringLiteral("pci.ids"));
  const QByteArray without = "8086  Intel Corporation\n\t9a40  TigerLake-LP GT2 [Iris Xe Graphics]\n";
  const QByteArray with = "8086  Intel Corporation\n\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n";
  // The texts differ in one digit, 9a40 against 9a49. Equal sizes leave the modification time as
  // the one sign of a change.
  ASSERT_EQ(without.size(), with.size());
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x8086, 0x9a49), QString());  // no database yet
  tvtest::writeFile(ids, without);
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x8086, 0x9a49), QString());
  // The same size and time: taken as the file already read.
  QFile file(ids);
  // ReadWrite does not truncate, and writing starts at offset 0, so the new text replaces the old
  // one exactly.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
  ASSERT_EQ(file.write(with), with.size());
  // The buffered bytes must reach the file before its time is set back; written later, they would
  // move the time forward again.
  file.flush();
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  file.close();
  // The file does list the device by now, so an empty answer shows that it was not read again.
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x8086, 0x9a49), QString());
  // Changed: read again, and a name found stays.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x8086, 0x9a49), QStringLiteral("TigerLake-LP GT2 [Iris Xe Graphics]"));
  ASSERT_TRUE(QFile::remove(ids));
  // With the file gone, the name can come only from what the earlier call kept.
  EXPECT_EQ(YRGPUInfoDRM::modelName(ids, 0x8086, 0x9a49), QStringLiteral("TigerLake-LP GT2 [Iris Xe Graphics]"));
}

// The total is the driver's byte count, as exact as the free figure made
// from it: a total that is no whole number of MiB is not cut.
TEST(GPUInfo, VideoMemoryTotalIsExact) {
  QTemporaryDir sys;
  // Ends in a slash because the file names are appended to it directly.
  const QString dev = sys.filePath(QStringLiteral("class/drm/card0/device/"));
  // 8 GiB + 512 KiB is 8,590,458,880 bytes; cut to whole MiB it would be 8,589,934,592.
  const qint64 total = (8LL << 30) + 512 * 1024, used = 256 * 1024;
  // The first pair spells out its types so that the list's element type can be deduced; the others
  // are converted to it.
  for (const auto& [name, text] : {std::pair{"vendor", QByteArray("0x1002")}, {"device", "0x73bf"},
                                   {"uevent", "DRIVER=amdgpu\nPCI_SLOT_NAME=0000:0b:00.0\n"},
                                   {"gpu_busy_percent", "3"},
                                   {"mem_info_vram_total", QByteArray::number(total)},
                                   {"mem_info_vram_used", QByteArray::number(used)}})
    tvtest::writeFile(dev + QLatin1String(name), text);
  YRGPUInfo info([&] { return YRGPUInfoDRM::devices(sys.path(), QString()); });
  // The key is the PCI_SLOT_NAME from the uevent text, not the folder name card0.
  const QVariantMap card = info.gpuData().value(QStringLiteral("0000:0b:00.0")).toMap();
  EXPECT_EQ(card.value(QStringLiteral("totalVRAM")).toLongLong(), total);
  // 8,590,458,880 - 262,144 = 8,590,196,736, which would also be off if the total had been rounded
  // first.
  EXPECT_EQ(card.value(QStringLiteral("freeVRAM")).toLongLong(), total - used);
}
