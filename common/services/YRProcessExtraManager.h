#pragma once
// Questions for the private module's class `YRProcessExtra`, looked up by name
// at every call so that it answers as soon as that module is loaded; neutral
// answers without it. The Bluetooth power falls back to BlueZ's first adapter
// (its writable Adapter1.Powered): -1 only when there is no adapter.
#include <QByteArray>
#include <QObject>
#include <functional>

class YRProcessExtraManager {
 public:
  static int extraParentForPid(int pid);
  static float gpuFPS();
  static int systemBlueToothState();
  static void systemBlueToothSetState(bool state);
  static bool isInstalled();

  // Replaces the lookup of the class by name, which is the platform's class
  // registry (tests); an empty function restores it.
  static void setClassLookup(std::function<QObject*(const QByteArray& className)> lookup);
};
