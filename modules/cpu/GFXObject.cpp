#include "modules/cpu/GFXObject.h"

#include "modules/cpu/GSGPU.h"
#include "modules/cpu/GSMux.h"
#include "platform/core/Perform.h"
#include "platform/core/SerialQueue.h"

#include <QCoreApplication>
#include <mutex>
#include <optional>

namespace {
std::mutex gArgumentsMutex;
std::optional<QStringList> gArguments;

QStringList arguments() {
  std::lock_guard lock(gArgumentsMutex);
  if (gArguments) return *gArguments;
  return QCoreApplication::arguments();
}
}  // namespace

GFXObject::GFXObject(QObject* parent) : QObject(parent), isDualGPUCard_(GSMux::switcherOpen()) {}

void GFXObject::setArguments(const QStringList& list) {
  std::lock_guard lock(gArgumentsMutex);
  gArguments = list;
}

int GFXObject::modeForArguments(const QStringList& args) {
  if (args.contains(QStringLiteral("--discrete"))) return GSMux::ModeDiscrete;
  if (args.contains(QStringLiteral("--integrated"))) return GSMux::ModeIntegrated;
  if (args.contains(QStringLiteral("--dynamic"))) return GSMux::ModeDynamic;
  return GSGPU::isLegacyMachine() ? -1 : GSMux::ModeDynamic;
}

void GFXObject::activateGPUMonitoring() {
  if (isMonitoring_.load()) return;
  const QStringList args = arguments();
  GSGPU::registerForGPUChangeNotifications(this);
  isMonitoring_.store(true);
  QPointer<GFXObject> self(this);
  if (tv::SerialQueue* queue = GSGPU::queue()) {
    queue->async([self, args] {
      const int mode = modeForArguments(args);
      if (mode >= 0) GSMux::setMode(mode);
      if (self) self->forceCurrentStateUpdateToDelegate();
    });
  }
}

void GFXObject::deActivateGPUMonitoring() {
  if (!isMonitoring_.load()) return;
  GSGPU::unRegisterForGPUChangeNotifications();
  isMonitoring_.store(false);
}

void GFXObject::forceCurrentStateUpdateToDelegate() { updateGPUState(GSMux::isUsingIntegratedGPU() ? 0 : 1); }

void GFXObject::GPUDidChangeTo(int value) { updateGPUState(value); }

void GFXObject::updateGPUState(int value) {
  if (!isMonitoring_.load()) return;
  QPointer<QObject> d = delegate_;
  if (d) tv::perform(d, "GPUCardTypeIs:", {QVariant(value)});
}
