/*
 * Finds, loads and drives the module behind a widget, and answers the views from it. init()
 * prepares the hardware flags and the stores, then loads the bundles, whose controllers pass
 * through addBundle() to addModule(). The identifier set there selects the current module, which
 * module() looks up for the data, icon and name queries. Appearance queries read the settings
 * suite instead and work without a module. A settings notification leads back to updateModel().
 */
#include "widgets/shared/YRCommonWidgetObjc.h"

#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YRSytemTemperatureSettting.h"
#include "common/modules/YRTodayStandAloneViewController.h"
#include "common/services/VKMHelperObject.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"
#include "pluginsloader/VKMPluginsLoader.h"

#include <QFileInfo>
#include <QStringList>

namespace {
const QString kBundleSuffix = QStringLiteral(".vkmbundle3");
const QString kSettingsChangedReceived = QStringLiteral("VKMTodaySettingsChangedReceived");
}  // namespace

YRCommonWidgetObjc::YRCommonWidgetObjc() = default;

YRCommonWidgetObjc::~YRCommonWidgetObjc() {
  // The observer is removed first, so that no settings notification arrives while the modules are
  // being deleted.
  if (YRGroupNotificationCenter* center = YRGroupNotificationCenter::defaultCenter()) center->removeObserver(this);
  for (auto& entry : modules_) delete entry.second;
  qDeleteAll(extraBundles_);
}

void YRCommonWidgetObjc::init() {
  if (initialised_) return;
  // Raised before the loading, so that a second call, even one made during it, returns at once and
  // adds no second observer.
  initialised_ = true;
  // The flags and stores must be set before a bundle is loaded: isItForThisPlatform() passes the
  // flags on, and addModule() gives the module its preferences and registers its icon and name.
  isItMacbook_ = VKMIsLaptop::isHardwareLaptop();
  isItHasFans_ = VKMIsLaptop::isHardwareHaveFans();
  preferencesForModules_ = VKMPreferencesForModules::standardUserDefaults();
  iconsForModules_ = VKMIconsForModules::icons();
  displaynameForModules_ = VKMDisplaynameForModules::displayname();
  loadSpecialBundles();
  // The widget's own module comes after the special one, because addModule() makes the latest
  // arrival the current module.
  loadBundles();
  YRGroupNotificationCenter::defaultCenter()->addObserver(this, "settingsDidChange", vkm::kWidgetSettingsDidChange);
}

const QMetaObject* YRCommonWidgetObjc::pluginsLoaderClass() const {
  return tv::ClassRegistry::classNamed(QStringLiteral("VKMPluginsLoader"));
}

void YRCommonWidgetObjc::loadSpecialBundles() {
  // The locator is linked; finding it by name is what tells that it is there.
  const QMetaObject* loader = pluginsLoaderClass();
  // A hook that returns null or some other class skips the special bundle; loadBundles() still
  // runs afterwards.
  if (!loader || loader != &VKMPluginsLoader::staticMetaObject) return;
  if (tv::Bundle* special = VKMPluginsLoader::specialBundle()) addBundle(special);
}

tv::Bundle* YRCommonWidgetObjc::bundlePlugIns() const {
  return tv::Bundle::bundleForClass(&VKMPluginsLoader::staticMetaObject);
}

QString YRCommonWidgetObjc::plugInsFolder() const {
  tv::Bundle* plugIns = bundlePlugIns();
  return plugIns ? plugIns->builtInPlugInsPath() : QString();
}

QString YRCommonWidgetObjc::bundlePluginName() const {
  return tv::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("VKMBundlePlugin")).toString();
}

void YRCommonWidgetObjc::loadBundles() {
  const QString name = bundlePluginName();
  const QString folder = plugInsFolder();
  bool added = false;
  if (!name.isEmpty() && !folder.isEmpty()) {
    const QString wanted = name + kBundleSuffix;
    // Depth first in name order, so of two bundles of that name the same one
    // always wins; a match that is refused or fails to load lets the walk go on.
    tv::paths::walkByName(folder, [&](const QString& path) {
      // False continues the walk and true ends it. The whole file name must match, so a longer
      // name that merely ends with the wanted one is passed over.
      if (!path.endsWith(kBundleSuffix) || QFileInfo(path).fileName() != wanted) return false;
      tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
      // The platform check comes before load(), so a bundle refused for this hardware is not
      // loaded here.
      if (!bundle || !isItForThisPlatform(bundle) || !bundle->load()) return false;
      const qsizetype before = modules_.size();
      const QString previous = moduleBundleIdentifier_;
      addBundle(bundle);
      // A replaced module leaves the count unchanged, so the current identifier is compared as
      // well. A principal object that goes to extraBundles_ changes neither, and the module ids
      // are then logged below.
      added = modules_.size() != before || moduleBundleIdentifier_ != previous;
      // The walk ends at the first matching bundle that loads, even when addBundle() found no
      // module in it.
      return true;
    });
  }
  if (!added) {
    QStringList ids;
    for (const auto& entry : modules_) ids << entry.first;
    tv::log(QStringLiteral("modules {%1}").arg(ids.join(QStringLiteral(", "))));
  }
}

bool YRCommonWidgetObjc::isItForThisPlatform(tv::Bundle* bundle) const {
  return YRTodayStandAloneViewController::isItForThisPlatform(bundle, isItMacbook_, isItHasFans_);
}

void YRCommonWidgetObjc::addBundle(tv::Bundle* bundle) {
  // The special bundle comes here straight from the locator, while loadBundles() has already
  // loaded its own, so the load is requested here for both paths.
  if (!bundle || !bundle->load()) return;
  QObject* principal = tv::ClassRegistry::create(bundle->principalClass());
  if (!principal) return;
  auto* module = qobject_cast<VKMGenericModuleController*>(principal);
  // Being a VKMGenericModuleController is not enough: the object must also respond to
  // statusbarView. Anything else is kept alive until the bridge goes, but is never offered as the
  // current module.
  if (!module || !tv::responds(principal, "statusbarView")) {
    extraBundles_.append(principal);
    return;
  }
  addModule(bundle->bundleIdentifier(), module);
}

void YRCommonWidgetObjc::addModule(const QString& bundleIdentifier, VKMGenericModuleController* module) {
  if (!module) return;
  module->initMainApp();
  module->setVkmPreferencesDefault(preferencesForModules_);
  moduleBundleIdentifier_ = bundleIdentifier;
  bool replaced = false;
  for (auto& entry : modules_) {
    // A known identifier keeps its place in the list and only its controller changes. Identifiers
    // thus stay unique, which module() relies on when it returns the first match.
    if (entry.first != moduleBundleIdentifier_) continue;
    entry.second = module;  // the earlier instance stays alive with the process
    replaced = true;
  }
  if (!replaced) modules_.append({moduleBundleIdentifier_, module});
  iconsForModules_->addIconForBundleIdentifier(moduleBundleIdentifier_);
  displaynameForModules_->addDisplaynameForBundleIdentifier(moduleBundleIdentifier_);
}

VKMGenericModuleController* YRCommonWidgetObjc::module() const {
  // The identifier is empty until a module has been added; the queries below turn the null into an
  // empty answer.
  if (moduleBundleIdentifier_.isEmpty()) return nullptr;
  for (const auto& entry : modules_)
    if (entry.first == moduleBundleIdentifier_) return qobject_cast<VKMGenericModuleController*>(entry.second);
  return nullptr;
}

QVariantMap YRCommonWidgetObjc::modules() const {
  QVariantMap map;
  // The map is sorted by identifier, so the order in which the modules were loaded is lost here.
  for (const auto& entry : modules_) map.insert(entry.first, QVariant::fromValue<QObject*>(entry.second));
  return map;
}

void YRCommonWidgetObjc::updateModel() {
  VKMGenericModuleController* m = module();
  if (!m) return;
  m->updateModel();
  m->updateViews();
}

QVariant YRCommonWidgetObjc::modelDataValue() const {
  VKMGenericModuleController* m = module();
  // An invalid value means that there is no module, while a module with an empty dictionary still
  // gives a valid one. hasModelData() depends on this difference, which modelData() cannot
  // express.
  return m ? QVariant(m->modelData()) : QVariant();
}

QVariantMap YRCommonWidgetObjc::modelData() const {
  VKMGenericModuleController* m = module();
  return m ? m->modelData() : QVariantMap();
}

VKMPreferencesForModules* YRCommonWidgetObjc::preferences() const {
  VKMGenericModuleController* m = module();
  return m ? m->vkmPreferencesDefault() : nullptr;
}

QVariant YRCommonWidgetObjc::preferencesForKey(const QString& key) const {
  VKMPreferencesForModules* store = preferences();
  // The store is the one the module itself reports, and the key is looked up under the current
  // module's identifier.
  return store ? store->objectForKey(key, moduleBundleIdentifier_) : QVariant();
}

tv::Image YRCommonWidgetObjc::icon() const {
  if (!module() || !iconsForModules_) return {};
  tv::Image image = tv::Image::fromBitmap(iconsForModules_->iconForBundleIdentifier(moduleBundleIdentifier_));
  image.setTemplate(true);
  return image;
}

QString YRCommonWidgetObjc::moduleName() const {
  if (!module() || !displaynameForModules_) return {};
  return displaynameForModules_->displaynameForBundleIdentifier(moduleBundleIdentifier_);
}

qint32 YRCommonWidgetObjc::colorAppSetting() const {
  // When the system appearance is followed, dark becomes 0 and light becomes 1, the index that
  // themeColor() maps to white. Otherwise the stored number is used; a missing or non-numeric
  // value converts to 0.
  if (isSameAsSystemAppearance()) return isThemeDark() ? 0 : 1;
  return static_cast<qint32>(getValueFromThePrefDico(QStringLiteral("vkmBackgroundColor")).toLongLong());
}

bool YRCommonWidgetObjc::isSameAsSystemAppearance() const {
  return tv::UserDefaults::boolValue(getValueFromThePrefDico(QStringLiteral("vkmWindowColorAsMenuBar")));
}

QVariant YRCommonWidgetObjc::getValueFromThePrefDico(const QString& key) const {
  // A fresh handle: it re-reads the suite when another process changed it.
  return VKMUserDefaults::getValueFromThePrefDico(key);
}

bool YRCommonWidgetObjc::isThemeDark() const {
  const QString name = tv::Appearance::instance().currentName();
  // Only the two light names are tested, so an empty or unknown appearance name counts as dark.
  return name != tv::appearanceName::Aqua && name != tv::appearanceName::VibrantLight;
}

tv::Image YRCommonWidgetObjc::btIconForDeviceType(qint32 type) const {
  tv::Image image = VKMBluetoothIcons::iconForDeviceType(type);
  image.setTemplate(true);
  return image;
}

QString YRCommonWidgetObjc::helperIssueText() const {
  // Asked at each drawing: the prompt follows the helper, its running and its
  // answers, from one entry to the next, not from one refresh to the next.
  const VKMGenericModuleController* m = module();
  // Without a module the argument is false, and the text then rests on the helper's state alone.
  return VKMHelperObject::currentPromptText(m && m->helperAnsweredWithNone());
}

QString YRCommonWidgetObjc::systemTemperature() { return systemTemperature(QLocale()); }

QString YRCommonWidgetObjc::systemTemperature(const QLocale& locale) {
  // Only a setting of 1 selects Fahrenheit; other values fall through to Celsius.
  return YRSytemTemperatureSettting::temperatureSettingForLocale(locale) == 1 ? QStringLiteral("Fahrenheit")
                                                                              : QStringLiteral("Celsius");
}

void YRCommonWidgetObjc::settingsDidChange() {
  // Posted before the refresh, so an observer that reads the module during the post still sees its
  // earlier data.
  tv::NotificationCenter::defaultCenter().post(kSettingsChangedReceived);
  tv::log(QStringLiteral("VKM- YRWidgetSettingsDidChange"));
  // This refreshes the module only. The typed fields of the widget model change at its next
  // updateData(), which this method does not call.
  updateModel();
}
