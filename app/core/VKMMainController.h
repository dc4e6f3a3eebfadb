#pragma once
// The host's main controller: copies the built-in modules to the shared
// folder, sets up the refresh timer, the status-item controller, the registries
// and the menus, finds and loads the module bundles and keeps them in two
// tables (active and inactive) for the life of the process.
#include "app/services/VKMPreferences.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "app/services/YRWhatNewControl.h"
#include "platform/menu/Menu.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class VKMComboController;
class VKMDisplaynameForModules;
class VKMIconsForModules;
class VKMNotificationCenterController;
class VKMPreferencesForModules;
class VKMTimer;
namespace tv {
class Bundle;
}

class VKMMainController : public QObject {
  Q_OBJECT
  // The active-module table (module id to principal object), republished whole
  // on every change so that bound objects follow it.
  Q_PROPERTY(QVariantMap modules READ modules NOTIFY modulesChanged)
  Q_PROPERTY(int windowMode READ windowMode WRITE setWindowMode)

 public:
  VKMMainController();
  ~VKMMainController() override;

  // Start-up: the copy of the built-in modules, then initController.
  Q_INVOKABLE void awakeFromNib();
  void initController();

  // Discovery and loading.
  void loadSpecialBundles();
  void loadBundles();
  void loadExternalBundles();
  // The folders loadExternalBundles searches, in order.
  QStringList externalBundleFolders() const;
  QString pathToExternalModules() const;
  bool isItForThisPlatform(tv::Bundle* bundle) const;
  void addBundle(tv::Bundle* bundle);
  bool isBundleIdentifierActive(const QString& bundleIdentifier) const;
  // Whether a module id stands for an active module given the stored module
  // status and the default-off lists.
  static bool isBundleIdentifierActive(const QString& bundleIdentifier, const QVariant& moduleStatus,
                                       const QStringList& defaultOff, const QStringList& defaultOffWithoutStatus);
  Q_INVOKABLE void updateChangeFromSettings();
  Q_INVOKABLE bool areModulesInCombined() const;
  void bindVariables();
  void unbindVariables();
  Q_INVOKABLE void openPreferences();
  Q_INVOKABLE void openCombinedWindow();
  Q_INVOKABLE void openWindowForBundleIdentifier(const QString& bundleIdentifier);
  Q_INVOKABLE void closeWindowForBundleIdentifier(const QString& bundleIdentifier);
  Q_INVOKABLE void closeAllWindow();

  // Menus.
  void buildAppMenu();
  void buildDynamicAppUtilitiesMenu();
  // A new Dock menu (the status items' windows); the caller owns it.
  Q_INVOKABLE tv::Menu* menuForDockIcon();
  Q_INVOKABLE void openPreferenceWindow(QObject* sender);
  // Quits, once `setQuitConfirmation`'s question (if any) says so.
  Q_INVOKABLE void actionQuit(QObject* sender);
  // Asked before the Quit item quits: false keeps the application running.
  // A logout or a kill quits without it.
  void setQuitConfirmation(std::function<bool()> confirm) { quitConfirmation_ = std::move(confirm); }
  Q_INVOKABLE void actionShowAbout(QObject* sender);
  Q_INVOKABLE void actionReleaseNotes(QObject* sender);
  Q_INVOKABLE void actionCredits(QObject* sender);
  Q_INVOKABLE void actionCustomerSupport(QObject* sender);
  Q_INVOKABLE void actionMenuHelp(QObject* sender);
  Q_INVOKABLE void actionTwitter(QObject* sender);
  Q_INVOKABLE void actionFacebook(QObject* sender);
  Q_INVOKABLE void actionMoreApps(QObject* sender);
  Q_INVOKABLE void actionPlugins(QObject* sender);
  Q_INVOKABLE void actionRateAppStore(QObject* sender);

  // The addresses the menu actions (and the welcome tour's links) open.
  static QString addressForAction(const QByteArray& action);
  // Opens an action's address; an action without one opens nothing.
  static void openAddress(const QByteArray& action);

  // Tables.
  QVariantMap modules() const { return modules_; }
  QVariantMap offModules() const { return offModules_; }
  QList<QObject*> extraBundles() const;

  // Owned objects.
  VKMComboController* comboController() const { return comboController_.get(); }
  VKMTimer* generalTimer() const { return generalTimer_.get(); }
  VKMNotificationCenterController* notificationCenterController() const { return notificationCenterController_.get(); }
  // The application menu: the status items' menu and the template of every
  // module window's preferences menu.
  tv::Menu* appMenu() const { return appMenu_.get(); }
  bool isItMacbook() const { return isItMacbook_; }
  bool isItHasFans() const { return isItHasFans_; }

  // Outlets of the main nib.
  void setMainUtilitiesMenu(tv::Menu* menu) { mainUtilitiesMenu_ = menu; }
  tv::Menu* mainUtilitiesMenu() const { return mainUtilitiesMenu_; }
  void setMainHelpMenu(tv::Menu* menu) { mainHelpMenu_ = menu; }
  tv::Menu* mainHelpMenu() const { return mainHelpMenu_; }
  // The main menu bar (application, Window, Utilities and Help menus), which a
  // window with a menu bar shows.
  void setMainMenu(tv::Menu* menu) { mainMenu_ = menu; }
  Q_INVOKABLE tv::Menu* mainMenu() const { return mainMenu_; }
  void setPreferences(VKMPreferences* preferences) { preferences_ = preferences; }
  VKMPreferences* preferences() const { return preferences_; }
  void setShortcutsRecorderObject(VKMShortcutsRecorder* recorder) { shortcutsRecorderObject_ = recorder; }
  void setWhatsnewController(YRWhatNewControl* controller) { whatsnewController_ = controller; }
  void setButtonmoreplugin(QAbstractButton* button) { buttonmoreplugin_ = button; }

  int windowMode() const { return windowMode_; }
  void setWindowMode(int mode) { windowMode_ = mode; }
  tv::Menu* applicationMenu() const { return applicationMenu_; }
  void setApplicationMenu(tv::Menu* menu) { applicationMenu_ = menu; }

 signals:
  void modulesChanged(const QVariantMap& modules);

 private:
  // Walks a folder depth first, entries by name, not into linked folders, and
  // hands every bundle found to `loadBundleAtPath`.
  void loadBundlesInFolder(const QString& folder, bool skipPrivateModule);
  void loadBundleAtPath(const QString& path);
  void publishModules();

  std::function<bool()> quitConfirmation_;
  QPointer<tv::Menu> mainUtilitiesMenu_;
  QPointer<tv::Menu> mainHelpMenu_;
  QPointer<tv::Menu> mainMenu_;
  QVariantMap modules_;
  QVariantMap offModules_;
  std::unique_ptr<VKMTimer> generalTimer_;
  std::unique_ptr<VKMComboController> comboController_;
  std::unique_ptr<VKMNotificationCenterController> notificationCenterController_;
  QPointer<VKMPreferencesForModules> preferencesForModules_;
  VKMIconsForModules* iconsForModules_ = nullptr;
  VKMDisplaynameForModules* displaynameForModules_ = nullptr;
  QPointer<VKMPreferences> preferences_;
  QPointer<VKMShortcutsRecorder> shortcutsRecorderObject_;
  bool isItMacbook_ = false;
  bool isItHasFans_ = false;
  QPointer<QAbstractButton> buttonmoreplugin_;
  QList<QPointer<QObject>> extraBundles_;
  QPointer<YRWhatNewControl> whatsnewController_;
  int windowMode_ = 0;
  QPointer<tv::Menu> applicationMenu_;
  std::unique_ptr<tv::Menu> appMenu_;
  // Module id to the bundle folder it was first found in: a second bundle of the
  // same id is skipped before its code is loaded.
  QHash<QString, QString> loadedIdentifiers_;
  // The module ids in the order their bundles load (on or off): the order a
  // start lays the modules out in.
  QStringList loadOrder_;
  bool initialized_ = false;
};
