#pragma once
// What the disk tests share: the fixture trees (mount table, sysfs, udev
// database) under the readers' roots, and a fake statvfs.
#include "modules/disk/VKMModuleModelDISK.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace disktest {

// The fixture's sysfs, and a /proc whose mount table a test may rewrite
// (the fixture's table until then).
class Tree {
 public:
  Tree();
  void setMountInfo(const QByteArray& text);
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

// A model reading the fixture (no libblkid probe, home /home/u).
std::unique_ptr<VKMModuleModelDISK> makeModel(FakeStat& stat, const Tree& tree);

}  // namespace disktest
