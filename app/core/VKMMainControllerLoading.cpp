// Discovery and loading of module bundles, and the two module tables.
#include "app/core/HostBundle.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMNotificationCenterController.h"
#include "app/services/VKMPreferences.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMModuleBundles.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Perform.h"
#include "pluginsloader/VKMPluginsLoader.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Compared with completeBaseName(), so it holds no suffix and has to match in case.
const QString kPrivateModuleName = QStringLiteral("vkmPrivate");

}  // namespace

// Goes straight to addBundle, without the tests of loadBundleAtPath. The identifier is recorded
// with its path first, so a bundle of the same id that a later scan finds elsewhere is refused.
// That holds only if this runs before loadBundles.
void VKMMainController::loadSpecialBundles() {
  if (!tv::ClassRegistry::classNamed(QStringLiteral("VKMPluginsLoader"))) return;
  if (tv::Bundle* special = VKMPluginsLoader::specialBundle()) {
    loadedIdentifiers_.insert(special->bundleIdentifier(), special->bundlePath());
    addBundle(special);
  }
}

void VKMMainController::loadBundles() {
  // The built-in folder goes first because the first bundle loaded under an id is kept: a second
  // copy in an external folder is then refused. The flag leaves the private module out of this
  // scan only.
  loadBundlesInFolder(host::builtInModulesFolder(), true);
  loadExternalBundles();
}

QStringList VKMMainController::externalBundleFolders() const {
  // The user's Library folder of a sandboxed application is its container's.
  return VKMModuleBundles::externalFolders(tv::paths::applicationSupport());
}

void VKMMainController::loadExternalBundles() {
  // Folders are taken in the order listed, so of two external copies the one in the earlier folder
  // wins.
  for (const QString& folder : externalBundleFolders()) loadBundlesInFolder(folder, false);
}

QString VKMMainController::pathToExternalModules() const {
  return VKMModuleBundles::externalModulesFolder(tv::paths::applicationSupport());
}

void VKMMainController::loadBundlesInFolder(const QString& folder, bool skipPrivateModule) {
  if (folder.isEmpty()) return;
  // In name order, so the first of two bundles of one id is always the same.
  tv::paths::walkByName(folder, [&](const QString& path) {
    if (!path.endsWith(VKMModuleBundles::kSuffix)) return false;
    // completeBaseName() cuts only at the last dot: "vkmPrivate.x" matches, "vkmPrivate.old.x"
    // does not.
    if (skipPrivateModule && QFileInfo(path).completeBaseName() == kPrivateModuleName) return false;
    loadBundleAtPath(path);
    return false;
  });
}

// The tests that need only the bundle's description come first (readable Info.plist, fit for this
// machine, identifier not yet taken), and load() comes after them all. A path that yields no
// bundle is dropped without a log line, as there is no bundle to name.
void VKMMainController::loadBundleAtPath(const QString& path) {
  tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
  if (!bundle) return;
  // A module that does not appear must say why, one line per bundle.
  const auto refuse = [bundle](const QString& why) {
    tv::log(QStringLiteral("Skipped %1: %2").arg(bundle->bundlePath(), why));
  };
  if (bundle->infoStatus() != tv::plist::ReadStatus::Ok) {
    refuse(QStringLiteral("its Info.plist cannot be read"));
    return;
  }
  // The text doubles as the answer: empty means the bundle fits, anything else is the reason to
  // log.
  if (const QString notHere = VKMModuleBundles::notForThisMachine(bundle, isItMacbook_, isItHasFans_);
      !notHere.isEmpty()) {
    refuse(notHere);
    return;
  }
  // Two bundles of one id would register the same class names: the first one
  // found wins, and the second is never opened. The private module, loaded
  // once already, comes back here as the same bundle and keeps its path.
  const QString id = bundle->bundleIdentifier();
  if (!id.isEmpty()) {
    const auto seen = loadedIdentifiers_.constFind(id);
    if (seen != loadedIdentifiers_.cend() && seen.value() != bundle->bundlePath()) {
      refuse(QStringLiteral("the module %1 is already loaded from %2").arg(id, seen.value()));
      return;
    }
  }
  // Named before its code runs: a crash while loading leaves this line last.
  if (!bundle->isLoaded()) tv::log(QStringLiteral("Loading %1").arg(bundle->bundlePath()));
  if (!bundle->load()) {
    refuse(bundle->loadError());
    return;
  }
  // Recorded only after load() has succeeded, so a copy that fails does not block another. If the
  // first copy found cannot be loaded, one of the same id in a later folder is still tried.
  if (!id.isEmpty()) loadedIdentifiers_.insert(id, bundle->bundlePath());
  addBundle(bundle);
}

bool VKMMainController::isItForThisPlatform(tv::Bundle* bundle) const {
  return VKMModuleBundles::notForThisMachine(bundle, isItMacbook_, isItHasFans_).isEmpty();
}

// Creates the bundle's principal object and files it in one of three places: extraBundles_ if it
// has no status bar view, modules_ if the settings have it on, offModules_ if they have it off.
// The object is parented here before any of this, so its lifetime does not depend on the table it
// is in.
void VKMMainController::addBundle(tv::Bundle* bundle) {
  QObject* object = tv::ClassRegistry::create(bundle->principalClass());
  if (!object) {
    // If the NSPrincipalClass entry gives no text, the message would end in a blank, which
    // trimmed() takes off.
    tv::log(QStringLiteral("Skipped %1: its code holds no principal class %2")
                .arg(bundle->bundlePath(), bundle->objectForInfoDictionaryKey(QStringLiteral("NSPrincipalClass")).toString())
                .trimmed());
    return;
  }
  object->setParent(this);  // kept for the life of the process
  if (!tv::responds(object, "statusbarView")) {
    extraBundles_.append(object);
    return;
  }
  if (auto* module = qobject_cast<VKMGenericModuleController*>(object)) {
    module->initMainApp();
    module->setVkmPreferencesDefault(preferencesForModules_);
  } else {
    // The same two steps in the same order for a module that is not a VKMGenericModuleController:
    // with no common type to call through, they are called by name.
    tv::perform(object, "initMainApp");
    tv::perform(object, "setVkmPreferencesDefault:", {QVariant::fromValue<QObject*>(preferencesForModules_)});
  }
  const QString id = bundle->bundleIdentifier();
  // Modules that are off get a place in the order too, so it does not depend on what is switched
  // on. It is passed on before addModule below, which can then rely on it.
  if (!loadOrder_.contains(id)) {
    loadOrder_.append(id);
    comboController_->setModuleOrder(loadOrder_);
  }
  if (isBundleIdentifierActive(id)) {
    // The table is filled and published before the id is handed round, so a receiver whose
    // "modules" is bound to it can look the object up as soon as it hears of the id.
    modules_.insert(id, QVariant::fromValue<QObject*>(object));
    publishModules();
    generalTimer_->addModule(id);
    iconsForModules_->addIconForBundleIdentifier(id);
    displaynameForModules_->addDisplaynameForBundleIdentifier(id);
    notificationCenterController_->addModule(id);
    comboController_->addModule(id);
    if (preferences_) preferences_->addModule(id);
  } else {
    // A module that is off still gets its icon, display name and preferences entry. It misses only
    // the timer, the notification centre and the combo controller, which are the three that
    // updateChangeFromSettings adds when it is switched on.
    iconsForModules_->addIconForBundleIdentifier(id);
    displaynameForModules_->addDisplaynameForBundleIdentifier(id);
    if (preferences_) preferences_->addModule(id);
    offModules_.insert(id, QVariant::fromValue<QObject*>(object));
  }
}

bool VKMMainController::isBundleIdentifierActive(const QString& bundleIdentifier) const {
  return isBundleIdentifierActive(bundleIdentifier,
                                  VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus),
                                  VKMPreferences::defaultOffModules(), VKMPreferences::defaultOffModules2());
}

// Decides from its arguments alone. With no saved status map at all, defaultOffWithoutStatus lists
// the modules that start off; with a map that has no usable entry for this id, defaultOff does.
bool VKMMainController::isBundleIdentifierActive(const QString& bundleIdentifier, const QVariant& moduleStatus,
                                                 const QStringList& defaultOff,
                                                 const QStringList& defaultOffWithoutStatus) {
  if (moduleStatus.typeId() != QMetaType::QVariantMap) return !defaultOffWithoutStatus.contains(bundleIdentifier);
  // A missing id gives an invalid QVariant, which fails the map test below and so falls back to
  // the default list just as a malformed entry does.
  const QVariant entry = moduleStatus.toMap().value(bundleIdentifier);
  const QVariantMap fields = entry.toMap();
  if (entry.typeId() != QMetaType::QVariantMap || !fields.contains(vkmhost::kModuleStatusEntry))
    return !defaultOff.contains(bundleIdentifier);
  // Only 2 means off. A stored 0 or 1 counts as on, and so does text that is no number, since
  // toLongLong() turns it into 0.
  return fields.value(vkmhost::kModuleStatusEntry).toLongLong() != 2;
}

// Collects the changes first and moves the modules afterwards, because offModules_ is walked in
// place and moving entries during the walk could invalidate its iterator. An entry that goes from
// 2 to 1 puts its id in `activate`.
void VKMMainController::updateChangeFromSettings() {
  QStringList deactivate;
  QStringList activate;
  for (const QString& id : modules_.keys()) {
    if (isBundleIdentifierActive(id)) {
      comboController_->updateChangeFromSettings();
    } else {
      comboController_->removeModule(id);
      deactivate << id;
    }
  }
  for (auto it = offModules_.cbegin(); it != offModules_.cend(); ++it)
    if (isBundleIdentifierActive(it.key())) activate << it.key();

  // The services let go of the module while it is still in modules_; only then is it moved and the
  // table published. The same object is kept, so switching it on again creates nothing anew.
  for (const QString& id : deactivate) {
    generalTimer_->removeModule(id);
    notificationCenterController_->removeModule(id);
    comboController_->removeModule(id);
    offModules_.insert(id, modules_.take(id));
    publishModules();
  }
  // The reverse order: the table is published first, so the services find the module when they are
  // given its id.
  for (const QString& id : activate) {
    modules_.insert(id, offModules_.take(id));
    publishModules();
    generalTimer_->addModule(id);
    notificationCenterController_->addModule(id);
    comboController_->addModule(id);
  }
}

bool VKMMainController::areModulesInCombined() const { return !modules_.isEmpty(); }

void VKMMainController::bindVariables() {
  tv::bind(generalTimer_.get(), "modules", this, "modules");
  tv::bind(notificationCenterController_.get(), "modules", this, "modules");
  if (preferences_) tv::bind(preferences_, "modules", this, "modules");
  tv::bind(comboController_.get(), "modules", this, "modules");
}

// Tests each pointer, unlike bindVariables, so it can also run when some of the controllers do not
// exist.
void VKMMainController::unbindVariables() {
  if (generalTimer_) tv::unbind(generalTimer_.get(), "modules");
  if (notificationCenterController_) tv::unbind(notificationCenterController_.get(), "modules");
  if (preferences_) tv::unbind(preferences_, "modules");
  if (comboController_) tv::unbind(comboController_.get(), "modules");
}

// The list holds QPointers, so objects destroyed in the meantime are left out of the result.
QList<QObject*> VKMMainController::extraBundles() const {
  QList<QObject*> out;
  for (const QPointer<QObject>& o : extraBundles_)
    if (o) out << o.data();
  return out;
}

void VKMMainController::openPreferences() {
  if (preferences_) preferences_->openWindowPreferences();
}

void VKMMainController::openCombinedWindow() {
  // The combined window takes the same route as a module's window, under an identifier reserved
  // for it.
  comboController_->openWindowForBundleIdentifier(vkmhost::kCombinedWindowId);
}

void VKMMainController::openWindowForBundleIdentifier(const QString& bundleIdentifier) {
  comboController_->openWindowForBundleIdentifier(bundleIdentifier);
}

void VKMMainController::closeWindowForBundleIdentifier(const QString&) {}

void VKMMainController::closeAllWindow() { comboController_->closeAllWindow(); }
