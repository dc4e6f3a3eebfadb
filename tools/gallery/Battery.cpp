// The battery module's sheets: its settings pane as the nib builds it, with
// the defaults of a fresh install loaded.
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"

#include <QApplication>
#include <QWidget>
#include <functional>

void renderBattery(const std::function<void(QWidget*, const QString&)>& save) {
  VKMModuleControllerBATTERY module;
  module.init();
  module.bundleIdentifier = bat::kModuleId;
  module.initMainApp();
  module.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  if (QWidget* pane = module.preferencesModuleView()) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    save(pane, QStringLiteral("battery-settings"));
  }
}
