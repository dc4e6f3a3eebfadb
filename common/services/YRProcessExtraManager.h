#pragma once
// Questions for the private module's class `YRProcessExtra`, looked up by name
// at every call so that it answers as soon as that module is loaded; neutral
// answers without it.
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

  // How a class is found by name (the platform's class registry). Without a
  // lookup no class is found.
  static void setClassLookup(std::function<QObject*(const QByteArray& className)> lookup);
};
