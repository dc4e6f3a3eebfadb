/*
 * Brings the host's controllers up in a fixed order and takes them down again. awakeFromNib first
 * synchronizes the modules to the shared directory, then initController creates the timer and
 * controllers, binds the variables and loads the bundles. The destructor starts by unbinding,
 * while the bound controllers still exist.
 */
#include "app/core/VKMMainController.h"

#include "app/core/HostBundle.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMNotificationCenterController.h"
#include "app/core/VKMPluginsManager.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"

#include <QAbstractButton>
#include <QThreadPool>

VKMMainController::VKMMainController() = default;

VKMMainController::~VKMMainController() {
  unbindVariables();
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  // The status items go before the modules whose views they show, and a
  // refresh already dispatched ends before its module goes.
  comboController_.reset();
  generalTimer_.reset();
  QThreadPool::globalInstance()->waitForDone(3000);
}

void VKMMainController::awakeFromNib() {
  {
    // The inner block destroys the manager before initController begins.
    VKMPluginsManager manager;
    manager.synchronizeModulesToShareDirectory();
  }
  initController();
}

void VKMMainController::initController() {
  // The flag is set before any work, so a repeated or nested call returns at once instead of
  // adding a second observer and loading again.
  if (initialized_) return;
  initialized_ = true;
  tv::NotificationCenter::defaultCenter().addObserver(
      this, vkmhost::kModuleSettingsChanged, [this](const tv::Notification&) { updateChangeFromSettings(); });

  isItMacbook_ = VKMIsLaptop::isHardwareLaptop();
  isItHasFans_ = VKMIsLaptop::isHardwareHaveFans();

  generalTimer_ = std::make_unique<VKMTimer>();
  comboController_ = std::make_unique<VKMComboController>();
  comboController_->init();
  comboController_->setDelegate(this);

  buildAppMenu();

  preferencesForModules_ = VKMPreferencesForModules::standardUserDefaults();
  iconsForModules_ = VKMIconsForModules::icons();
  displaynameForModules_ = VKMDisplaynameForModules::displayname();

  // The tables start empty, and binding comes before the loading that fills them.
  modules_.clear();
  offModules_.clear();
  loadOrder_.clear();
  extraBundles_.clear();

  notificationCenterController_ = std::make_unique<VKMNotificationCenterController>();
  notificationCenterController_->setDelegate(this);
  // The recorder, preferences and button are outlets that may be unset, so each is checked before
  // use.
  if (shortcutsRecorderObject_) shortcutsRecorderObject_->setDelegate(this);

  if (preferences_) preferences_->initPreferencesObject();

  bindVariables();

  loadSpecialBundles();
  loadBundles();

  // This needs the modules already loaded, so it has to stay after both load calls.
  comboController_->restoreWindowPosition();
  buildDynamicAppUtilitiesMenu();

  if (buttonmoreplugin_) buttonmoreplugin_->setAccessibleName(host::localized(QStringLiteral("AccessPrefMoreModule")));
}

// Listeners receive the complete table rather than a difference, so they can replace their copy
// whole.
void VKMMainController::publishModules() { emit modulesChanged(modules_); }
