#pragma once
// GPU tables and a started GPU module for the GPU tests.
#include "modules/gpu/VKMModuleControllerGPU.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QVariantMap>
#include <memory>

namespace gputest {

// A GPU entry; a negative figure leaves its key out.
QVariantMap entry(const QString& name, qint64 totalVRAM, qint64 freeVRAM, qint64 utilization);
// Two GPUs: "0000:00:02.0" (Intel, no figures) and "0000:03:00.0" (AMD, 8 GiB
// with 2 GiB in use, 37 %).
QVariantMap twoGpus();
QString amdgpuSysRoot();
// An integrated GPU (i915) that publishes no utilisation and no memory figures.
QString i915SysRoot();

// Points /sys readings at a tree for its lifetime.
class SysRoot {
 public:
  explicit SysRoot(const QString& root);
  ~SysRoot();

 private:
  QByteArray previous_;
  bool had_;
};

// The GPU module as the host starts it: init, initMainApp, the settings store.
struct Module {
  Module();
  ~Module();
  std::unique_ptr<VKMModuleControllerGPU> controller;
  class VKMViewsControllerGPU* views() const;
  class VKMModuleModelGPU* model() const;
  // Publishes `data` as the model would.
  void publish(const QVariantMap& data) const;
};

}  // namespace gputest
