#pragma once
// The GPU table: one entry per graphics processor (name, vendor, video memory,
// utilisation). The table is built from property dictionaries of the
// machine's PCI display devices and accelerators; on Linux a provider reads
// them from /sys/class/drm and the PCI device, naming models from pci.ids.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

struct YRGPUDevices {
  QList<QVariantMap> accelerators;  // "IOAccelerator" services' properties
  QList<QVariantMap> pciDevices;    // "IOPCIDevice" services' properties
  bool appleSilicon = false;        // whether the Apple-silicon entries apply
};

class YRGPUInfoConvenience {
 public:
  static QString vendorStringFor(quint32 vendor);
  // The first four bytes of a data value in the machine's byte order; 0xFFFF
  // when the value is not data or is shorter.
  static quint32 dataToUInt32(const QVariant& value);
  static bool isItM1();
};

class YRGPUInfoM1 {
 public:
  static QVariantMap gpuM1CoresInformation(const QList<QVariantMap>& accelerators);
};

// Reads the machine's graphics devices from /sys/class/drm.
class YRGPUInfoDRM {
 public:
  static YRGPUDevices devices(const QString& sysRoot, const QString& pciIdsPath);
  static QString defaultPciIdsPath();
  // The device's model name in a pci.ids database, "" when unknown.
  static QString modelName(const QString& pciIdsPath, quint32 vendor, quint32 device);
};

class YRGPUInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap gpuData READ gpuData)
  Q_PROPERTY(quint64 numGPUs READ numGPUs)
 public:
  using Provider = std::function<YRGPUDevices()>;
  explicit YRGPUInfo(QObject* parent = nullptr);  // the machine's devices
  explicit YRGPUInfo(Provider provider, QObject* parent = nullptr);

  // The table itself: updated in place, entries never removed.
  Q_INVOKABLE const QVariantMap& gpuCoresInformation();
  const QVariantMap& gpuData() const { return gpuData_; }
  quint64 numGPUs() const { return numGPUs_; }

 private:
  Provider provider_;
  QVariantMap gpuData_;
  quint64 numGPUs_ = 0;
};
