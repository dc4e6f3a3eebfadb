#pragma once
// What the CPU tests share: the loaded bundle, a fake /proc of processes whose
// times a test moves, a driven clock, and the module started as a host does.
#include "platform/core/Clock.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

class VKMModuleController;
class VKMPreferencesForModules;

namespace cputest {

// Loads vkmCPU from the plug-in folder once (its classes then belong to it).
void loadBundle();

// Sets an environment variable for the scope's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value);
  ~ScopedEnv();

 private:
  const char* name_;
  bool had_;
  QByteArray previous_;
};

// A copy of tests/fixtures/cpu/proc as the /proc root, sys-smt (8 logical
// processors on 4 cores) or another readings fixture as /sys, and a manual
// clock at boot + 10,000 s. `cpuinfo` names a readings fixture whose cpuinfo
// the /proc root takes (an ARM one).
class FakeMachine {
 public:
  static constexpr double kBoot = 1699990000.0;
  explicit FakeMachine(const QString& sys = QStringLiteral("sys-smt"), const QString& cpuinfo = {});
  ~FakeMachine();
  // Writes /proc/<pid>/stat and statm; times in seconds.
  void process(int pid, int ppid, const char* comm, double cpuSeconds, double startSecondsAfterBoot);
  void removeProcess(int pid);
  // Processors 0 to count - 1 online, as /sys and /proc/stat both show it.
  void setOnline(int count);
  tv::ManualClock& clock() { return clock_; }
  QString procRoot() const { return dir_.path(); }

 private:
  QTemporaryDir dir_, sysDir_;
  std::unique_ptr<ScopedEnv> proc_, sys_;
  tv::ManualClock clock_{kBoot + 10000.0};
};

// A module as the host makes it: init, initMainApp, the settings store.
std::unique_ptr<VKMModuleController> startModule();
// Runs the event loop until queued main-queue blocks are done.
void drain();

}  // namespace cputest
