#pragma once
// What the memory tests share: the loaded bundle, a fake /proc whose processes
// a test writes, sample dictionaries, and the module started as a host does.
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

class VKMModuleControllerMEM;

namespace memtest {

// Loads vkmMEM from the plug-in folder once (its classes then belong to it).
void loadBundle();

// An empty /proc root (with the fixture's meminfo and vmstat) for the scope's life.
class FakeProc {
 public:
  FakeProc();
  ~FakeProc();
  // Writes /proc/<pid>/stat and statm: `residentPages` less `sharedPages` is
  // the footprint. An empty `comm` leaves the process without a name.
  void process(int pid, int ppid, const char* comm, quint64 residentPages, quint64 sharedPages = 0);
  // A process whose stat is gone: only statm is left.
  void vanishing(int pid, quint64 residentPages);
  QString root() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool had_;
};

// A memory sample of 16 GiB: wired 2, app 6, compressed 0.5 GiB, free 3,
// inactive 2, active 5, cache 3.5 GiB, pressure 40, swap 1 of 4 GiB.
QVariantMap sample();
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// A module as the host makes it: init, initMainApp, the settings store.
std::unique_ptr<VKMModuleControllerMEM> startModule();
// Runs the event loop until queued main-queue blocks, and the global-queue
// hops they make, are done (tvtest::settle).
void drain();

}  // namespace memtest
