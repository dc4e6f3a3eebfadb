#include "tests/disk/DiskTestSupport.h"

#include <QDir>
#include <QFile>

namespace disktest {

Tree::Tree() {
  setMountInfo(tvtest::readFile(tvtest::fixture(QStringLiteral("disk/proc/self/mountinfo"))));
  procEnv_ = std::make_unique<tvtest::ScopedEnv>("TALLYVANE_PROC_ROOT", proc_.path());
  sysEnv_ = std::make_unique<tvtest::ScopedEnv>("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("disk/sys")));
}

void Tree::setMountInfo(const QByteArray& text) { tvtest::writeFile(proc_.path() + "/self/mountinfo", text); }

QString Tree::udev() const { return tvtest::fixture(QStringLiteral("disk/udev")); }

VKMModuleModelDISK::StatFunction FakeStat::function() {
  return [this](const char* path, VKMModuleModelDISK::Space* out) {
    ++calls;
    const auto it = spaces.constFind(QByteArray(path));
    if (it == spaces.constEnd()) return false;
    *out = *it;
    return true;
  };
}

std::unique_ptr<VKMModuleModelDISK> makeModel(FakeStat& stat, const Tree& tree) {
  auto model = std::make_unique<VKMModuleModelDISK>();
  model->init();
  model->setStatFunction(stat.function());
  model->setUdevDataFolder(tree.udev());
  model->setProbe({});
  model->setHomePath(QStringLiteral("/home/u"));
  return model;
}

}  // namespace disktest
