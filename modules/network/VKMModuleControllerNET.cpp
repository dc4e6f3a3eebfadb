/*
 * Names the classes that make up the network module and builds its menu of system tools. The
 * menu's actions are collected on first use and offer the optional tools only where an installed
 * application stands in for them.
 */
#include "modules/network/VKMModuleControllerNET.h"

#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNCViewsControllerNET.h"
#include "modules/network/VKMNotificationNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Workspace.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMModuleControllerNET)

VKMModuleControllerNET::VKMModuleControllerNET() {
  setModuleClasses<VKMViewsControllerNET, VKMNCViewsControllerNET, VKMModuleModelNET, VKMNotificationNET>();
  // The property is named by a string, so renaming it elsewhere must be repeated here.
  setModelFollowsViewController("selectedInterface");
}

namespace {

const QString kNetworkPreferences = QStringLiteral("/System/Library/PreferencePanes/Network.prefPane");
const QString kNetworkUtility = QStringLiteral("/Applications/Utilities/Network Utility.app");
const QString kNetworkUtilityOld = QStringLiteral("/System/Library/CoreServices/Applications/Network Utility.app");
const QString kWirelessDiagnostics =
    QStringLiteral("/System/Library/CoreServices/Applications/Wireless Diagnostics.app");

// A utility "exists" where an installed application stands in for it.
bool installed(const QString& path) {
  // A path with no known equivalents counts as not installed, without a search.
  const QStringList ids = tv::Workspace::equivalents(path);
  return !ids.isEmpty() && !tv::Workspace::shared().findDesktopEntry(ids).isEmpty();
}

}  // namespace

VKMModuleModelNET* VKMModuleControllerNET::model() const {
  // Gives null when the object is unset or of another class.
  return qobject_cast<VKMModuleModelNET*>(modulemodelobj.get());
}

VKMViewsControllerNET* VKMModuleControllerNET::viewsController() const {
  return qobject_cast<VKMViewsControllerNET*>(viewcontroller.get());
}

void VKMModuleControllerNET::buildMenuActions() {
  // One map per entry keeps the menu order, since a single map would sort by title.
  dicoActions = {QVariantMap{{QStringLiteral("Open Network Preferences..."), kNetworkPreferences}}};
  if (installed(kNetworkUtility))
    dicoActions << QVariantMap{{QStringLiteral("Open Network Utilities..."), kNetworkUtility}};
  else if (installed(kNetworkUtilityOld))
    dicoActions << QVariantMap{{QStringLiteral("Open Network Utilities..."), kNetworkUtilityOld}};
  if (installed(kWirelessDiagnostics))
    dicoActions << QVariantMap{{QStringLiteral("Open Wireless Diagnostics..."), kWirelessDiagnostics}};
}

QObject* VKMModuleControllerNET::moduleMenuPref() {
  // The first entry is unconditional, so the list is never empty once built, and later calls don't
  // look for applications again.
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}
