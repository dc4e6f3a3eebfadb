/*
 * Builds the surroundings in which the disk module's real classes run against fixture data. Tree
 * lays out a private proc folder and points the readers at it through environment variables, while
 * FakeStat answers the size queries. useFixture ties both to a model, either a bare one from
 * makeModel or the one inside a Module's controller. The stat function refers back to its
 * FakeStat, so that object must outlive the model.
 */
#include "tests/disk/DiskTestSupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QFile>

namespace disktest {
namespace {

// The module's classes are linked into the tests, as into a tool: their
// texts come from the module's bundle, as when the host loads it.
class ModuleBundle : public ::testing::Environment {
 public:
  void SetUp() override {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(QStringLiteral(TV_DISK_BUNDLE));
    ASSERT_TRUE(bundle) << "no disk module bundle at " << TV_DISK_BUNDLE;
    bundle->adoptProgramCode();
  }
};
// Registering during static initialization gets the bundle adopted before any test runs.
// GoogleTest owns the environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const kModuleBundle = ::testing::AddGlobalTestEnvironment(new ModuleBundle);

}  // namespace

// The proc files are copied to a temporary folder so that tests can rewrite them; sysfs is read
// straight from the fixture. The files are in place before the variables name their folder.
Tree::Tree() {
  setMountInfo(tvtest::readFile(tvtest::fixture(QStringLiteral("disk/proc/self/mountinfo"))));
  setDiskStats(tvtest::readFile(tvtest::fixture(QStringLiteral("disk/proc/diskstats"))));
  procEnv_ = std::make_unique<tvtest::ScopedEnv>("TALLYVANE_PROC_ROOT", proc_.path());
  sysEnv_ = std::make_unique<tvtest::ScopedEnv>("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("disk/sys")));
}

void Tree::setMountInfo(const QByteArray& text) { tvtest::writeFile(proc_.path() + "/self/mountinfo", text); }

void Tree::setDiskStats(const QByteArray& text) { tvtest::writeFile(proc_.path() + "/diskstats", text); }

void Tree::setFileSystems(const QByteArray& text) { tvtest::writeFile(proc_.path() + "/filesystems", text); }

void Tree::removeDiskStats() { QFile::remove(proc_.path() + "/diskstats"); }

QString Tree::udev() const { return tvtest::fixture(QStringLiteral("disk/udev")); }

VKMModuleModelDISK::StatFunction FakeStat::function() {
  return [this](const char* path, VKMModuleModelDISK::Space* out) {
    // Counted before the lookup, so queries for unknown mount points count too.
    ++calls;
    const auto it = spaces.constFind(QByteArray(path));
    if (it == spaces.constEnd()) return false;
    *out = *it;
    return true;
  };
}

void useFixture(VKMModuleModelDISK* model, FakeStat& stat, const Tree& tree) {
  model->setStatFunction(stat.function());
  model->setUdevDataFolder(tree.udev());
  model->setProbe({});
  model->setHomePath(QStringLiteral("/home/u"));
  model->setSystemRoot(tvtest::fixture(QStringLiteral("disk")));
}

std::unique_ptr<VKMModuleModelDISK> makeModel(FakeStat& stat, const Tree& tree) {
  auto model = std::make_unique<VKMModuleModelDISK>();
  model->init();
  useFixture(model.get(), stat, tree);
  return model;
}

// init comes first because the model is fetched from the controller right after it. The fixture is
// set before initMainApp, so work started there already reads the fake data.
Module::Module(FakeStat& stat, const Tree& tree) : controller(std::make_unique<VKMModuleControllerDISK>()) {
  controller->init();
  useFixture(model(), stat, tree);
  // Linked into the test, the classes live in the test's own bundle.
  controller->bundleIdentifier = disk::kModuleId;
  controller->initMainApp();
  controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
}

Module::~Module() {
  // Lets queued blocks finish while the controller they may use still exists.
  drain();
  controller.reset();
}

VKMViewsControllerDISK* Module::views() const { return controller->viewsController(); }
VKMModuleModelDISK* Module::model() const { return controller->model(); }

void drain() { tvtest::settle(); }

Recorder::Recorder(const QStringList& names) {
  for (const QString& name : names)
    tv::NotificationCenter::defaultCenter().addObserver(
        &anchor_, name, [this](const tv::Notification& n) { seen_.append({n.name, n.object}); });
}

// The callbacks append to this object's list, so they must be gone before it is. The anchor
// identifies them for every name at once.
Recorder::~Recorder() { tv::NotificationCenter::defaultCenter().removeObserver(&anchor_); }

// Keeps the order of arrival, which last() relies on; a name never seen gives an empty list.
QList<QVariant> Recorder::objects(const QString& name) const {
  QList<QVariant> out;
  for (const auto& [n, object] : seen_)
    if (n == name) out.append(object);
  return out;
}

// An invalid QVariant means nothing was recorded, but a notification carrying an invalid object
// looks the same; count() tells them apart.
QVariant Recorder::last(const QString& name) const {
  const QList<QVariant> all = objects(name);
  return all.isEmpty() ? QVariant() : all.last();
}

}  // namespace disktest
