#pragma once
// Turns the host's active modules into status items: each module is either
// combined (one shared item whose window stacks the module panels) or stands
// alone (its own item and window). Keeps every item's window in step with the
// global window settings and builds the menus that list the modules.
//
// The combined status-item view, the combined window view and the module
// container are found by class name ("VKMCombinedStatusItemView",
// "VKMCombinedWindowView", "VKMWindowViewModuleContainer") in the class
// registry and driven by name: their dictionaries (`statusItemViews`,
// `combinedWindowViews`, `combinedMenuPreferences`, module id to object) are
// QVariantMap properties replaced whole, and `identifiersUpdated`,
// `removeBundleIdentifier:` are invokable methods.
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/core/VKMApplicationType.h"
#include "app/core/VKMBackgroundColor.h"
#include "platform/menu/Menu.h"

#include "app/core/VKMMenubarItemController.h"

class VKMComboController : public QObject {
  Q_OBJECT
  // The active-module table (module id to principal object), bound by the main controller.
  Q_PROPERTY(QVariantMap modules READ modules WRITE setModules)
  Q_PROPERTY(QObject* delegate READ delegate WRITE setDelegate)
  Q_PROPERTY(QVariantMap combinedWindowViews READ combinedWindowViews WRITE setCombinedWindowViews)
  Q_PROPERTY(QVariantMap statusItemViews READ statusItemViews WRITE setStatusItemViews)

 public:
  static constexpr const char* CombinedIdentifier = "com.brantholm.combinedwindow";

  VKMComboController();
  ~VKMComboController() override;

  // Creation: observers, settings, dictionaries, the combined status-item view.
  Q_INVOKABLE void init();

  // A module becomes active or inactive.
  Q_INVOKABLE void addModule(const QString& bundleIdentifier);
  Q_INVOKABLE void removeModule(const QString& bundleIdentifier);
  // Moves the modules whose placement (combined or not) changed in the settings.
  Q_INVOKABLE void updateChangeFromSettings();
  Q_INVOKABLE bool isStatusItemCombined(const QString& bundleIdentifier) const;
  // The module's stored status is 2 (off): it never reaches a status item.
  bool isModuleSwitchedOff(const QString& bundleIdentifier) const;

  Q_INVOKABLE void openWindowForBundleIdentifier(const QString& statusIdentifier);
  Q_INVOKABLE void closeWindowForBundleIdentifier(const QString& statusIdentifier);
  Q_INVOKABLE void closeAllWindow();
  // Start-time window set-up, called once after the modules are loaded.
  Q_INVOKABLE void restoreWindowPosition();

  // Menus. The caller owns every returned menu.
  Q_INVOKABLE tv::Menu* menuForDockIcon();
  Q_INVOKABLE void actionFromMenuDockToOpenWindow(tv::MenuItem* item);
  Q_INVOKABLE tv::Menu* prefStandaloneMenu(const QString& bundleIdentifier);
  Q_INVOKABLE tv::Menu* prefComboMenu();
  Q_INVOKABLE tv::Menu* mainUtilitiesMenu();

  Q_INVOKABLE double moduleContainerTitleBarHeight() const { return 22.0; }
  Q_INVOKABLE QWidget* moduleContainerForIdentifier(const QString& bundleIdentifier, bool isCompact);

  // Building blocks of adding and removing.
  Q_INVOKABLE void addCombinedCombo();
  Q_INVOKABLE void removeCombinedCombo();
  Q_INVOKABLE void addBundleIdentifierToCombinedCombo(const QString& bundleIdentifier);
  Q_INVOKABLE void removeBundleIdentifierFromCombinedCombo(const QString& bundleIdentifier);
  Q_INVOKABLE void addComboForIdentifier(const QString& bundleIdentifier);
  Q_INVOKABLE void removeStanAloneModule(const QString& statusIdentifier);

  // Settings.
  void loadPreferences();
  QVariant getValueFromThePrefDico(const QString& key) const;
  void getColorFromUserDefault();
  void getWindowTransparency();
  void getWindowMode();
  void getWindowInAllSpace();
  void getWindowOpacity();
  void getWindowVisibleAtLaunch();
  void updateBackgroundColor();
  void updateTransparency();
  void updateWindowMode();
  void updateVisibleInAllSpace();
  void updateOpacity();
  void updateWindowAtLaunch();
  void updateVKMColorForNewIdentifier();
  Q_INVOKABLE void windowBackgroundColorChangedInteger(qint64 index);
  Q_INVOKABLE void updateThePrefDico(qint64 value, const QString& key);

  // Notification handlers (object: the new value as a number).
  Q_INVOKABLE void windowBackgroundColorChanged(const QVariant& object);
  Q_INVOKABLE void windowTransparencyChanged(const QVariant& object);
  Q_INVOKABLE void windowModeChanged(const QVariant& object);
  Q_INVOKABLE void windowVisibleInAllSpaceChanged(const QVariant& object);
  Q_INVOKABLE void windowOpacity(const QVariant& object);

  // Accessors.
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QVariantMap modules() const { return modules_; }
  void setModules(const QVariantMap& modules) { modules_ = modules; }
  QVariantMap combinedWindowViews() const { return combinedWindowViews_; }
  void setCombinedWindowViews(const QVariantMap& views) { combinedWindowViews_ = views; }
  QVariantMap statusItemViews() const { return statusItemViews_; }
  void setStatusItemViews(const QVariantMap& views) { statusItemViews_ = views; }
  Q_INVOKABLE tv::Menu* applicationMenu() const { return applicationMenu_.get(); }
  // Takes a copy of the application menu: the template of every window's preferences menu.
  Q_INVOKABLE void setApplicationMenu(tv::Menu* menu);

  // The module ids in the order a start loads them (the main controller's):
  // items, and the modules in the combined item and window, take the place
  // the next start will give them (VKMModuleOrder).
  Q_INVOKABLE void setModuleOrder(const QStringList& loaded);
  QStringList moduleOrder() const { return moduleOrder_; }

  // State, for the main controller and tests.
  VKMMenubarItemController* comboForIdentifier(const QString& statusIdentifier) const;
  // Status ids of the items, in the dictionary's (sorted key) order.
  QStringList comboIdentifiers() const;
  // Module id to true (combined) or false (own item).
  QVariantMap bundleIdentifiers() const { return bundleIdentifiers_; }
  QWidget* combinedWindowView() const { return combinedWindowView_; }
  QWidget* combinedStatusItemView() const { return combinedStatusItemView_; }
  VKMApplicationType* applicationTypeObject() const { return applicationTypeObject_.get(); }
  qint64 backgroundColor() const { return backgroundColor_; }
  bool windowTransparency() const { return windowTransparency_; }
  qint64 visibleInAllSpace() const { return visibleInAllSpace_; }
  qint64 applicationType() const { return applicationType_; }
  qint64 windowOpacityValue() const { return windowOpacity_; }
  qint64 visibleAtLaunch() const { return visibleAtLaunch_; }

  // The combined item's shown module views, left to right.
  QList<QWidget*> combinedModuleViews() const;
  // The ids of the combined modules shown, in the combined order.
  QStringList combinedModuleIdentifiers() const;
  // The combined item's tool tip: each shown module and its value, one a line.
  QString combinedToolTip() const;

 protected:
  // A combined module's view changed its tool tip or was shown or hidden.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateCombinedToolTip();
  // The combined modules shown, in the combined order, each with its view.
  QList<QPair<QString, QWidget*>> shownModules() const;
  // The shown modules' ids and views, for the compact form: one refresh asks
  // for them several times per part, so they are looked up once per pass of
  // the event loop (and again after a module comes or goes).
  struct CompactParts {
    QStringList ids;
    QList<QPointer<QWidget>> views;
  };
  const CompactParts& compactParts() const;
  QWidget* compactView(int part) const;
  QString compactId(int part) const;
  mutable std::optional<CompactParts> compactParts_;
  QObject* moduleObject(const QString& bundleIdentifier) const;
  QWidget* moduleView(const QString& bundleIdentifier, const char* selector) const;
  QString displayName(const QString& bundleIdentifier) const;
  // A module's item (or square) in a tray's list of items: "CPU · Tally Vane";
  // empty for a module without a name.
  QString trayName(const QString& bundleIdentifier) const;
  tv::Menu* moduleMenuPref(const QString& bundleIdentifier) const;
  // Copies of the items of the menus, first item of each title only.
  QList<tv::MenuItem*> collectUniqueItems(const QVariantMap& menus) const;
  tv::Menu* applicationMenuWith(const QList<tv::MenuItem*>& items) const;
  void forEachCombo(const std::function<void(VKMMenubarItemController*)>& fn) const;
  // Where an item stands in the status bar: a module's item by its module's
  // place in the load order; the combined item by its first module's, as a
  // start makes it when that module comes.
  int itemOrder(const QString& statusIdentifier) const;
  // Each item to its place, after the modules changed.
  void updateItemOrders();
  void setViewDictionary(QObject* view, const char* property, const QString& key, QObject* value);

  QPointer<QObject> nubrixtracker_;
  QPointer<QWidget> combinedWindowView_;
  QPointer<QWidget> combinedStatusItemView_;
  std::unique_ptr<VKMBackgroundColor> backgroundColorObject_;
  std::unique_ptr<VKMApplicationType> applicationTypeObject_;
  std::map<QString, VKMMenubarItemController*> combos_;
  QVariantMap bundleIdentifiers_;
  qint64 backgroundColor_ = 0;
  bool windowTransparency_ = true;
  qint64 visibleInAllSpace_ = 0;
  qint64 applicationType_ = 0;
  qint64 windowOpacity_ = 0;
  qint64 visibleAtLaunch_ = 0;
  QVariantMap appUtilitiesForMenu_;  // module id to tv::Menu* (module-owned)
  QPointer<QObject> delegate_;
  QVariantMap modules_;
  QVariantMap combinedWindowViews_;
  QVariantMap statusItemViews_;
  std::unique_ptr<tv::Menu> applicationMenu_;
  QStringList moduleOrder_;
  bool initialized_ = false;
  bool destroying_ = false;
};
