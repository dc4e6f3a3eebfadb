#pragma once
// Hardware probes: a battery, fans, an ARM processor, the machine's model name.
// They read /sys under its root (tv::paths::sysRoot(), or one given by tests)
// on every call; callers that need an answer often keep it.
#include <QString>

class VKMIsLaptop {
 public:
  // YES when the machine has a system battery (YRPowerSupply::systemBatteryName:
  // of type Battery, the system's own, present).
  static bool isHardwareLaptop();
  static bool isHardwareLaptop(const QString& sysRoot);
  // NO for the four fanless models and wherever no hardware monitor reads a fan
  // speed; YES otherwise, also when no model name can be read.
  static bool isHardwareHaveFans();
  static bool isHardwareHaveFans(const QString& sysRoot);
  // The model name when it is one of the fanless models, which have no fan
  // whatever can be read; empty otherwise.
  static QString fanlessModel();
  static QString fanlessModel(const QString& sysRoot);
  // An ARM processor, as /proc/cpuinfo describes it (YRSystemInfo::isARM).
  static bool isItM1();
  // The DMI product name, cleaned; null when there is none.
  static QString getPlatformName();
  static QString getPlatformName(const QString& sysRoot);
  // Keeps only printable ASCII (32 to 126); null for null.
  static QString cleanPlatformName(const QString& name);
};
