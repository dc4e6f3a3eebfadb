#include "modules/network/VKMModuleControllerNET.h"

#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNCViewsControllerNET.h"
#include "modules/network/VKMNotificationNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Dispatch.h"
#include "platform/menu/Menu.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerNET)

namespace {

const QString kNetworkPreferences = QStringLiteral("/System/Library/PreferencePanes/Network.prefPane");
const QString kNetworkUtility = QStringLiteral("/Applications/Utilities/Network Utility.app");
const QString kNetworkUtilityOld = QStringLiteral("/System/Library/CoreServices/Applications/Network Utility.app");
const QString kWirelessDiagnostics =
    QStringLiteral("/System/Library/CoreServices/Applications/Wireless Diagnostics.app");

// A utility "exists" where an installed application stands in for it.
bool installed(const QString& path) {
  const QStringList ids = tv::Workspace::equivalents(path);
  return !ids.isEmpty() && !tv::Workspace::shared().findDesktopEntry(ids).isEmpty();
}

}  // namespace

const QMetaObject* VKMModuleControllerNET::viewControllerClass() const {
  return &VKMViewsControllerNET::staticMetaObject;
}

const QMetaObject* VKMModuleControllerNET::ncViewControllerClass() const {
  return &VKMNCViewsControllerNET::staticMetaObject;
}

const QMetaObject* VKMModuleControllerNET::modelObjClass() const { return &VKMModuleModelNET::staticMetaObject; }

const QMetaObject* VKMModuleControllerNET::notificationObjClass() const {
  return &VKMNotificationNET::staticMetaObject;
}

VKMModuleModelNET* VKMModuleControllerNET::model() const {
  return qobject_cast<VKMModuleModelNET*>(modulemodelobj.get());
}

VKMViewsControllerNET* VKMModuleControllerNET::viewsController() const {
  return qobject_cast<VKMViewsControllerNET*>(viewcontroller.get());
}

void VKMModuleControllerNET::bindVariables() {
  VKMGenericModuleController::bindVariables();
  if (model() && viewsController()) tv::bind(model(), "selectedInterface", viewsController(), "selectedInterface");
}

void VKMModuleControllerNET::unbindVariables() {
  VKMGenericModuleController::unbindVariables();
  if (model()) tv::unbind(model(), "selectedInterface");
}

void VKMModuleControllerNET::buildMenuActions() {
  dicoActions = {QVariantMap{{QStringLiteral("Open Network Preferences..."), kNetworkPreferences}}};
  if (installed(kNetworkUtility))
    dicoActions << QVariantMap{{QStringLiteral("Open Network Utilities..."), kNetworkUtility}};
  else if (installed(kNetworkUtilityOld))
    dicoActions << QVariantMap{{QStringLiteral("Open Network Utilities..."), kNetworkUtilityOld}};
  if (installed(kWirelessDiagnostics))
    dicoActions << QVariantMap{{QStringLiteral("Open Wireless Diagnostics..."), kWirelessDiagnostics}};
}

QObject* VKMModuleControllerNET::moduleMenuPref() {
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}

void VKMModuleControllerNET::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  if (modulemodelobj) modulemodelobj->updateModel();
}

void VKMModuleControllerNET::updateViews() {
  QPointer<VKMModuleControllerNET> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
    self->endProcessing();
  });
}
