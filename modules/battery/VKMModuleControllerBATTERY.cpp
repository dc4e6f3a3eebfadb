#include "modules/battery/VKMModuleControllerBATTERY.h"

#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/battery/VKMNCViewsControllerBATTERY.h"
#include "modules/battery/VKMNotificationBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"

#include <cmath>

TV_REGISTER_CLASS(VKMModuleControllerBATTERY)

VKMModuleControllerBATTERY::VKMModuleControllerBATTERY() {
  setModuleClasses<VKMViewsControllerBATTERY, VKMNCViewsControllerBATTERY, VKMModuleModelBATTERY,
                   VKMNotificationBATTERY>();
}

double VKMModuleControllerBATTERY::modelSpacing(double period) {
  return std::ceil((kModelInterval - kLeeway) / period) * period;
}

VKMModuleModelBATTERY* VKMModuleControllerBATTERY::model() const {
  return qobject_cast<VKMModuleModelBATTERY*>(modulemodelobj.get());
}

VKMViewsControllerBATTERY* VKMModuleControllerBATTERY::viewsController() const {
  return qobject_cast<VKMViewsControllerBATTERY*>(viewcontroller.get());
}

void VKMModuleControllerBATTERY::buildMenuActions() {
  dicoActions = {QVariantMap{
      {QStringLiteral("Battery Preferences..."), QStringLiteral("/System/Library/PreferencePanes/Battery.prefPane")}}};
}

QObject* VKMModuleControllerBATTERY::moduleMenuPref() {
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}

void VKMModuleControllerBATTERY::updateModel() {
  if (isProcessing()) return;
  // One battery reading per 5 seconds at most, whatever the refresh interval,
  // on the refresh it falls due on even when this module's turn reads early.
  const double now = tv::Clock::current().monotonic();
  if (lastModelRun_ >= 0 && !isModelDue(now - lastModelRun_)) return;
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  lastModelRun_ = now;
  lastDate = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(tv::Clock::current().now() * 1000.0));
  VKMModuleModelBATTERY* m = model();
  if (!m) return;
  m->updateModel();
  // The flag is the one the previous cycle's view update published.
  if (isProcessingExtra()) m->updateTopProcess();
}

void VKMModuleControllerBATTERY::willUpdateViews() { setIsProcessingExtra(isModuleShown()); }
