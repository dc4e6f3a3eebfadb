/*
 * Holds a card's figures as plain values worked out once, in the constructor; the getters return
 * what is stored and read nothing again. matchingPCIDevice is static, so a pair of dictionaries
 * can be tested before a card is built from it.
 */
#pragma once
// One PCI graphics processor: a PCI display device paired with its
// accelerator, both given as property dictionaries.
#include <QObject>
#include <QString>
#include <QVariant>

class XRGGraphicsCard : public QObject {
  Q_OBJECT
  Q_PROPERTY(quint32 vendor READ vendor WRITE setVendor)
  Q_PROPERTY(qint64 totalVRAM READ totalVRAM WRITE setTotalVRAM)
  Q_PROPERTY(qint64 usedVRAM READ usedVRAM WRITE setUsedVRAM)
  Q_PROPERTY(qint64 freeVRAM READ freeVRAM WRITE setFreeVRAM)
  Q_PROPERTY(qint64 cpuWait READ cpuWait WRITE setCpuWait)
  Q_PROPERTY(qint64 deviceUtilization READ deviceUtilization WRITE setDeviceUtilization)
  Q_PROPERTY(QString fullCardName READ fullCardName WRITE setFullCardName)
  Q_PROPERTY(QString acpiPath READ acpiPath WRITE setAcpiPath)
 public:
  // initWithPCIDevice:accelerator:
  XRGGraphicsCard(const QVariantMap& pciDevice, const QVariantMap& accelerator, QObject* parent = nullptr);

  // False as well when the vendor id reads 0xFFFF or the accelerator's match entry is not text.
  static bool matchingPCIDevice(const QVariantMap& pciDevice, const QVariantMap& accelerator);
  // Completes the memory figures and tells whether they are consistent.
  bool valuesOkay();
  QString vendorString() const;

  quint32 vendor() const { return vendor_; }
  void setVendor(quint32 v) { vendor_ = v; }
  qint64 totalVRAM() const { return totalVRAM_; }
  // The memory setters store one value and leave the other two alone; valuesOkay derives a figure
  // only while exactly one of the three is -1.
  void setTotalVRAM(qint64 v) { totalVRAM_ = v; }
  qint64 usedVRAM() const { return usedVRAM_; }
  void setUsedVRAM(qint64 v) { usedVRAM_ = v; }
  qint64 freeVRAM() const { return freeVRAM_; }
  void setFreeVRAM(qint64 v) { freeVRAM_ = v; }
  qint64 cpuWait() const { return cpuWait_; }
  void setCpuWait(qint64 v) { cpuWait_ = v; }
  // -1 when the statistics hold none of the known keys; 0 when there are no statistics at all.
  qint64 deviceUtilization() const { return deviceUtilization_; }
  void setDeviceUtilization(qint64 v) { deviceUtilization_ = v; }
  QString fullCardName() const { return fullCardName_; }
  void setFullCardName(const QString& v) { fullCardName_ = v; }
  QString acpiPath() const { return acpiPath_; }
  void setAcpiPath(const QString& v) { acpiPath_ = v; }

 private:
  quint32 vendor_ = 0;
  // Used and free start at 0, not -1, so a card without statistics keeps a known total and passes
  // valuesOkay.
  qint64 totalVRAM_ = -1, usedVRAM_ = 0, freeVRAM_ = 0, cpuWait_ = 0, deviceUtilization_ = 0;
  QString fullCardName_, acpiPath_;
};
