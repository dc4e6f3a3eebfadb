/*
 * Builds GPU tables by hand and starts a GPU module, so tests can work with known figures. A table
 * given to publish() goes straight into the model without an update, while SysRoot changes where
 * later readings of /sys come from. It does so through an environment variable of the whole
 * process, so nested roots must end in the reverse order of their start.
 */
#include "tests/gpu/GPUTestSupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMModuleModelGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"

namespace gputest {

QVariantMap entry(const QString& name, qint64 totalVRAM, qint64 freeVRAM, qint64 utilization) {
  QVariantMap e{{gpu::kVendorFullName, name}, {QStringLiteral("vendorID"), QStringLiteral("AMD")}};
  if (totalVRAM >= 0) e.insert(gpu::kTotalVRAM, totalVRAM);
  if (freeVRAM >= 0) e.insert(gpu::kFreeVRAM, freeVRAM);
  if (utilization >= 0) e.insert(gpu::kDeviceUtilization, utilization);
  return e;
}

QVariantMap twoGpus() {
  return {{QStringLiteral("0000:00:02.0"), entry(QStringLiteral("Iris Xe"), -1, -1, -1)},
          {QStringLiteral("0000:03:00.0"), entry(QStringLiteral("Navi 21"), 8LL << 30, 6LL << 30, 37)}};
}

QString amdgpuSysRoot() { return tvtest::fixture(QStringLiteral("gpu/sys-amdgpu")); }
QString i915SysRoot() { return tvtest::fixture(QStringLiteral("gpu/sys-i915")); }

SysRoot::SysRoot(const QString& root)
    : previous_(qgetenv("TALLYVANE_SYS_ROOT")), had_(qEnvironmentVariableIsSet("TALLYVANE_SYS_ROOT")) {
  qputenv("TALLYVANE_SYS_ROOT", root.toUtf8());
}

SysRoot::~SysRoot() {
  // qgetenv() gives an empty array both for an unset variable and for an empty one, so had_
  // decides whether to restore the old value or remove the variable.
  if (had_)
    qputenv("TALLYVANE_SYS_ROOT", previous_);
  else
    qunsetenv("TALLYVANE_SYS_ROOT");
}

Module::Module() : controller(std::make_unique<VKMModuleControllerGPU>()) {
  controller->init();
  // Linked into the test, the classes live in the test's own bundle.
  controller->bundleIdentifier = gpu::kModuleId;
  controller->initMainApp();
  controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
}

Module::~Module() = default;

VKMViewsControllerGPU* Module::views() const { return controller->viewsController(); }
VKMModuleModelGPU* Module::model() const { return controller->model(); }
void Module::publish(const QVariantMap& data) const { model()->setModelData(data); }

}  // namespace gputest
