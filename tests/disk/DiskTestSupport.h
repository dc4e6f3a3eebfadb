#pragma once
// What the disk tests share: the fixture trees (mount table, sysfs, udev
// database) under the readers' roots, and a fake statvfs.
#include "modules/disk/VKMModuleModelDISK.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class VKMModuleControllerDISK;
class VKMViewsControllerDISK;

namespace disktest {

// The fixture's sysfs, and a /proc whose mount table a test may rewrite
// (the fixture's table until then).
class Tree {
 public:
  Tree();
  void setMountInfo(const QByteArray& text);
  // /proc/diskstats: the fixture's until rewritten; `remove` makes it unreadable.
  void setDiskStats(const QByteArray& text);
  void removeDiskStats();
  // /proc/filesystems: none until written.
  void setFileSystems(const QByteArray& text);
  QString udev() const;

 private:
  QTemporaryDir proc_;
  std::unique_ptr<tvtest::ScopedEnv> procEnv_;
  std::unique_ptr<tvtest::ScopedEnv> sysEnv_;
};

// statvfs answers by mount point; unknown points fail. Counts calls.
struct FakeStat {
  QHash<QByteArray, VKMModuleModelDISK::Space> spaces;
  int calls = 0;
  VKMModuleModelDISK::StatFunction function();
};

// A model reading the fixture (no libblkid probe, home /home/u, the system's
// name from the fixture's etc/os-release).
std::unique_ptr<VKMModuleModelDISK> makeModel(FakeStat& stat, const Tree& tree);
// Points a model at the fixture as makeModel does.
void useFixture(VKMModuleModelDISK* model, FakeStat& stat, const Tree& tree);

// The disk module as the host starts it (init, initMainApp, the settings
// store), its model on the fixture.
struct Module {
  Module(FakeStat& stat, const Tree& tree);
  ~Module();
  std::unique_ptr<VKMModuleControllerDISK> controller;
  VKMViewsControllerDISK* views() const;
  VKMModuleModelDISK* model() const;
};

// Runs the event loop until queued main-queue blocks, and the global-queue
// blocks they queue, are done (tvtest::settle).
void drain();

// Records the in-process notifications of these names, with their objects.
class Recorder {
 public:
  explicit Recorder(const QStringList& names);
  ~Recorder();
  QList<QVariant> objects(const QString& name) const;
  int count(const QString& name) const { return int(objects(name).size()); }
  QVariant last(const QString& name) const;
  void clear() { seen_.clear(); }

 private:
  QObject anchor_;
  QList<QPair<QString, QVariant>> seen_;
};

}  // namespace disktest
