#pragma once
// The widget bridge: the one way widget code reaches a module. It loads the
// optional private module and then the one module bundle the extension's Info
// key VKMBundlePlugin names, drives that module the way the host does, and
// answers the widget views: the module's data and settings, its icon and
// name, the theme and appearance settings of the group suite, Bluetooth
// glyphs, the sensor helper's state and the system temperature unit. It
// refreshes the module when another process announces a settings change.
//
// Made with `new`, then init() (the loading calls the hooks below, which a
// constructor could not reach in a subclass). One per extension process,
// owned by the shared widget model.
#include "platform/gui/Image.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class VKMDisplaynameForModules;
class VKMIconsForModules;
class VKMPreferencesForModules;
class VKMGenericModuleController;
namespace tv {
class Bundle;
}

class YRCommonWidgetObjc : public QObject {
  Q_OBJECT
 public:
  YRCommonWidgetObjc();
  ~YRCommonWidgetObjc() override;

  // Builds the state, loads the private module and then the widget's module,
  // and starts observing "YRWidgetSettingsDidChange". Call once.
  Q_INVOKABLE void init();

  bool isItMacbook() const { return isItMacbook_; }
  bool isItHasFans() const { return isItHasFans_; }
  void loadSpecialBundles();
  void loadBundles();
  bool isItForThisPlatform(tv::Bundle* bundle) const;
  void addBundle(tv::Bundle* bundle);
  // Takes a module controller that is already made and init()ed, under its
  // bundle identifier, as the shown module, the way a loaded bundle's is:
  // initMainApp, the settings store, its icon and name. Tests drive a module
  // linked into them this way.
  void addModule(const QString& bundleIdentifier, VKMGenericModuleController* module);
  // The plug-in locator's bundle (VKMPlugIns.framework), which carries the
  // module bundles.
  tv::Bundle* bundlePlugIns() const;

  // Hooks (tests and tools override them).
  // The folder searched for the module: the built-in PlugIns folder of
  // bundlePlugIns().
  virtual QString plugInsFolder() const;
  // The wanted module's name without extension: the main bundle's Info key
  // VKMBundlePlugin; empty when the key is missing.
  virtual QString bundlePluginName() const;
  // The plug-in locator's class, looked up by name at run time; null when it
  // is not there (the private module is then not looked for).
  virtual const QMetaObject* pluginsLoaderClass() const;

  // The module's modelData refreshed, on the calling thread: updateModel then
  // updateViews. Nothing happens without a module.
  void updateModel();
  // Answers of the shown module; null (invalid, empty) without one.
  QVariant modelDataValue() const;  // the dictionary as a QVariant, invalid without a module
  QVariantMap modelData() const;    // empty without a module
  bool hasModelData() const { return modelDataValue().isValid(); }
  VKMPreferencesForModules* preferences() const;
  QVariant preferencesForKey(const QString& key) const;
  // The module icon marked as a template image; null without a module.
  tv::Image icon() const;
  // The localised display name; null without a module.
  QString moduleName() const;

  // Group-suite answers; they need no module.
  qint32 colorAppSetting() const;
  bool isSameAsSystemAppearance() const;
  QVariant getValueFromThePrefDico(const QString& key) const;
  bool isThemeDark() const;

  // A Bluetooth device glyph (1 to 33; anything else gives the generic one),
  // marked as a template image.
  tv::Image btIconForDeviceType(qint32 type) const;
  // The sensor helper's state as the temperature widget shows it; "No
  // Sensors Found" once the module's empty data is the helper's answer.
  QString helperIssueText() const;
  // "Fahrenheit" or "Celsius": the locale's measurement system (the United
  // States' gives Fahrenheit, the metric and the United Kingdom's Celsius).
  // Never empty on Linux.
  static QString systemTemperature();
  static QString systemTemperature(const QLocale& locale);

  // The handler of "YRWidgetSettingsDidChange".
  Q_INVOKABLE void settingsDidChange();

  // State, for widget code and tests.
  QString moduleBundleIdentifier() const { return moduleBundleIdentifier_; }
  QVariantMap modules() const;
  QList<QObject*> extraBundles() const { return extraBundles_; }
  VKMGenericModuleController* module() const;

 private:
  VKMIconsForModules* iconsForModules_ = nullptr;
  VKMDisplaynameForModules* displaynameForModules_ = nullptr;
  VKMPreferencesForModules* preferencesForModules_ = nullptr;
  bool isItMacbook_ = false;
  bool isItHasFans_ = false;
  QList<QObject*> extraBundles_;  // owned
  QString moduleBundleIdentifier_;
  QList<QPair<QString, QObject*>> modules_;  // module id -> controller, owned
  bool initialised_ = false;
};
