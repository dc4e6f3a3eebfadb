#pragma once
// Fake /sys power-supply trees and /proc process tables for the battery tests.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <utility>

class VKMModuleControllerBATTERY;
class VKMModuleModelBATTERY;
class VKMViewsControllerBATTERY;

namespace battest {

// Points an environment root (TALLYVANE_SYS_ROOT, TALLYVANE_PROC_ROOT) at a
// folder for the scope's life.
class EnvRoot {
 public:
  EnvRoot(const char* variable, const QString& root);
  ~EnvRoot();

 private:
  const char* variable_;
  QByteArray previous_;
  bool had_;
};

// An empty /sys tree whose supplies a test writes; it is the readers' root
// while it lives.
class FakeSys {
 public:
  FakeSys();
  QString root() const { return dir_.path(); }
  // A supply folder with `type` and the given attribute files (name, value);
  // an empty value leaves the file out.
  void supply(const QString& name, const QString& type,
              std::initializer_list<std::pair<const char*, const char*>> attributes = {});
  // The supply's uevent: "KEY=value" lines get the POWER_SUPPLY_ prefix.
  void uevent(const QString& name, const QByteArray& lines);
  void remove(const QString& name);

 private:
  QTemporaryDir dir_;
  EnvRoot env_;
};

// A /proc of processes the test writes; the readers' root while it lives.
class FakeProc {
 public:
  FakeProc();
  QString root() const { return dir_.path(); }
  // stat and statm of a process; `ticks` is its user CPU time in clock ticks.
  void process(int pid, int ppid, const char* comm, quint64 ticks);
  // Its status, with `switches` voluntary context switches (the wake-ups).
  void wakeups(int pid, quint64 switches);
  void remove(int pid);

 private:
  QTemporaryDir dir_;
  EnvRoot env_;
};

// The battery module as the host starts it: init, initMainApp, the settings
// store (which loads the settings).
struct Module {
  Module();
  ~Module();
  std::unique_ptr<VKMModuleControllerBATTERY> controller;
  VKMViewsControllerBATTERY* views() const;
  VKMModuleModelBATTERY* model() const;
};

// Runs the event loop until queued main-queue blocks are done, letting
// global-queue hops come back first.
void drain();

}  // namespace battest
