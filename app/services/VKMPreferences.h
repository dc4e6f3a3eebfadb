#pragma once
// The preferences object of the main nib: the preferences window with its
// toolbar tabs (General, Appearance, Modules, Notification, Utilities, backup),
// the list of loaded modules with each module's settings and alerts panes and
// its display choice (`moduleStatus`), the global settings of the General and
// Appearance tabs, and the about window.
#include <QCheckBox>
#include <QMainWindow>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/services/MHPreferenceContentView.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "platform/core/Clock.h"

class JNColorThemeButton;
class QAction;
class QActionGroup;
class QLabel;

class QScrollArea;
class QSlider;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;
class VKMButtonMainBS;
class VKMOpenAtLogin;
class VKMPreferencesShortcutUtilities;
class YRAboutButton;
namespace tv {
class Button;
class PopUpButton;
class ShortcutRecorder;
}  // namespace tv

class VKMPreferences : public QObject {
  Q_OBJECT
  // Bound to the main controller's table of active modules.
  Q_PROPERTY(QVariantMap modules READ modules WRITE setModules)
 public:
  // The tags of `buttonModuleStatus`'s items.
  enum VKMModuleStatus : qint64 { Combined = 0, OwnStatusItem = 1, Off = 2 };

  VKMPreferences();
  ~VKMPreferences() override;

  // Once, before any module is loaded: sets the window up and reads the global
  // settings back into its controls. A second call does nothing.
  Q_INVOKABLE void initPreferencesObject();
  // A loaded module (active or not) joins the module list.
  Q_INVOKABLE void addModule(const QString& bundleIdentifier);
  Q_INVOKABLE void removeModule(const QString& bundleIdentifier);

  QVariantMap modules() const { return modules_; }
  void setModules(const QVariantMap& modules) { modules_ = modules; }

  Q_INVOKABLE void openWindowPreferences();
  Q_INVOKABLE void showPreferences();
  Q_INVOKABLE void showAboutMenu();
  Q_INVOKABLE void showAbout(QObject* sender);

  // Module ids that start off while they have no status of their own.
  static QStringList defaultOffModules();
  // The list used while no module status is stored at all.
  static QStringList defaultOffModules2();
  // The same for a main screen with or without a camera housing (an auxiliary
  // area at its top left). Linux reports no such area.
  static QStringList defaultOffModules2(bool screenHasCameraHousing);

  // What the module pane shows for a module: the pop-up's tag, whether the
  // module is in the combined item now (the checkbox: combined and chosen to
  // show there), whether the module is off (its placeholder says so), and the
  // stored choice to show in the combined item (shown unless stored
  // otherwise), which a module keeps while it is elsewhere.
  struct StatusDisplay {
    qint64 tag = Combined;
    bool inCombinedItem = true;
    bool moduleOff = false;
    bool menuBarChoice = true;
  };
  static StatusDisplay statusDisplay(const QString& bundleIdentifier, const QVariant& moduleStatus,
                                     const QStringList& defaultOff, const QStringList& defaultOffWithoutStatus);

  VKMPreferencesShortcutUtilities* shortcutstoappView() const { return shortcutsUtilities_.get(); }

  // The write path of the global settings: an integer, then a widget reload.
  Q_INVOKABLE void updateThePrefDico(qint64 value, const QString& key);
  static QVariant getValueFromThePrefDico(const QString& key);

  // Tabs.
  Q_INVOKABLE void actionButtonToolBarPressed(QObject* sender);
  void setTabPosition(qint64 position);
  qint64 tabPosition() const { return tabPosition_; }
  // The toolbar item shown as selected; empty when none is.
  QString selectedToolbarItemIdentifier() const;
  QList<QAction*> toolbarItems() const;
  QWidget* tabViewForPosition(qint64 position) const;

  // Module list and module panes.
  Q_INVOKABLE void actionChangeModuleStatus(QObject* sender);
  Q_INVOKABLE void actionShowInMenubarModule(QObject* sender);
  void selectModuleRow(int row);        // in the module outline (row 0 is the header)
  void selectNotificationRow(int row);  // in the notification outline
  QStringList moduleListEntries() const;  // the display names, in list order
  QVariantList identifiersArray() const { return identifiersArray_; }
  QString moduleViewSelectedBundleIdentifier() const { return moduleViewSelectedBundleIdentifier_; }

  // Puts a pane into a scroll view: a shorter pane takes the scroll view's
  // width at the top of a document as tall as the scroll view; a taller one
  // makes the document its height, shown from the top.
  static void replaceModuleView(QWidget* pane, QScrollArea* scrollView);

  // Global settings (General and Appearance tabs).
  Q_INVOKABLE void actionSlideInterval(QObject* sender);
  Q_INVOKABLE void actionSlideOpacity(QObject* sender);
  Q_INVOKABLE void actionSlideCombinedItemSpacing(QObject* sender);
  Q_INVOKABLE void actionButtonApplicationTypeMode(QObject* sender);
  Q_INVOKABLE void actionButtonMenubarItemBackgroundHighlightType(QObject* sender);
  Q_INVOKABLE void actionWindowTransparency(QObject* sender);
  Q_INVOKABLE void actionWindowColorAsMenuBar(QObject* sender);
  Q_INVOKABLE void actionVisibleInAllSpace(QObject* sender);
  Q_INVOKABLE void actionShowWindowAtLogin(QObject* sender);
  Q_INVOKABLE void actionOpenAtLogin(QObject* sender);
  Q_INVOKABLE void actionKeepIconsVisibleInDockMode(QObject* sender);
  Q_INVOKABLE void actionSelectColorFromImageView(QObject* sender);
  void actionSelectColorFromIdentifier(const QString& index);
  void actionChangeSelectTheme(qint64 index);
  void selectColorView(const QString& index);
  void actionWindowColorAsMenuBarAsBool(bool on);
  void updateApplicationTypeDependencies();
  bool isMenuBarDarkTheme() const;
  // A system appearance change: re-applies "Same as system appearance" 0.05 s later.
  void themeChangedNotification();
  void windowColorUpdateAfterDelay();
  void loadPreferences();
  // The sliders' labels: "%us" and "%u%%" of the table, filled.
  static QString intervalText(qint64 seconds);
  static QString percentText(qint64 percent);

  // Outlets.
  void setShortcutsRecorder(VKMShortcutsRecorder* recorder) { recorder_ = recorder; }
  VKMShortcutsRecorder* shortcutsRecorder() const { return recorder_; }
  QMainWindow* window() const { return window_.get(); }
  MHPreferenceContentView* contentView() const { return contentView_; }
  QWidget* aboutWindow() const { return aboutWindow_; }
  QWidget* aboutView() const { return aboutView_.get(); }
  QCheckBox* btnAutomaticallyCheck() const { return btnAutomaticallyCheck_; }
  QPushButton* buttonmoreplugin() const { return buttonmoreplugin_; }
  QTreeView* moduleOutlineView() const { return moduleOutlineView_; }
  QTreeView* notificationOutlineView() const { return notificationOutlineView_; }
  QStandardItemModel* outlineModel() const { return outlineModel_; }
  tv::PopUpButton* buttonModuleStatus() const { return buttonModuleStatus_; }
  tv::Button* buttonShowInStatusbar() const { return buttonShowInStatusbar_; }
  QScrollArea* moduleScrollViewContainer() const { return moduleScrollViewContainer_; }
  QWidget* moduleViewContainer() const { return moduleViewContainer_; }
  QScrollArea* moduleScrollViewNotification() const { return moduleScrollViewNotification_; }
  QWidget* moduleNotificationViewContainer() const { return moduleNotificationViewContainer_; }
  QWidget* emptyModuleSettings() const { return emptyModuleSettings_.get(); }
  QWidget* emptyModuleNotifications() const { return emptyModuleNotifications_.get(); }
  QWidget* headerModuleSettings() const { return headerModuleSettings_; }
  QWidget* helperMissingNew2021() const { return helperMissingNew2021_; }
  QLabel* textNoModulePrefs() const { return textNoModulePrefs_; }
  QLabel* textNoModuleNotifs() const { return textNoModuleNotifs_; }
  QLabel* aboutIconView() const { return aboutIconView_; }
  QSlider* intervalUpdate() const { return intervalUpdate_; }
  QLabel* intervalUpdateLabel() const { return intervalUpdateLabel_; }
  QSlider* windowOpacity() const { return windowOpacity_; }
  QLabel* windowOpacityLabel() const { return windowOpacityLabel_; }
  QSlider* combinedItemsSpacing() const { return combinedItemsSpacing_; }
  QLabel* combinedItemsSpacingLabel() const { return combinedItemsSpacingLabel_; }
  tv::PopUpButton* buttonDetachWindow() const { return buttonDetachWindow_; }
  tv::PopUpButton* buttonMenubarHighlightType() const { return buttonMenubarHighlightType_; }
  tv::Button* windowTransparency() const { return windowTransparency_; }
  VKMButtonMainBS* windowColorAsMenubar() const { return windowColorAsMenubar_; }
  tv::Button* buttonVisibleInAllSpace() const { return buttonVisibleInAllSpace_; }
  tv::Button* showWindowAtLogin() const { return showWindowAtLogin_; }
  tv::Button* openAtLogin() const { return openAtLogin_; }
  tv::Button* keepIconsVisible() const { return keepIconsVisible_; }
  tv::ShortcutRecorder* theGlobalKeyRecorderCombined() const { return theGlobalKeyRecorderCombined_; }
  tv::ShortcutRecorder* theGlobalKeyRecorderForModules() const { return theGlobalKeyRecorderForModules_; }
  QLabel* moduleShortcutLabel() const { return moduleShortcutLabel_; }
  QList<JNColorThemeButton*> colorSwatches() const;
  VKMOpenAtLogin* openAtLoginObj() const { return openAtLoginObj_.get(); }

  bool isInitialized() const { return isAlreadyAwake_; }

 private:
  void buildWindow();
  void buildGeneralView();
  void buildAppearanceView();
  void buildModulesView();
  void buildNotificationView();
  void buildAboutView();
  void setToolbarImages();
  // Sets the room before the first tab: the tabs stand centred in the
  // narrowest tab's width, at the same place from the window's left edge
  // whatever the tab shown.
  void placeTabs();
  void applyDefaultAccessibilityLabels();
  void applyModuleAccessibilityLabels(const QString& displayName);
  void applyNotificationAccessibilityLabels(const QString& displayName);
  void reloadOutlines();
  // The rows' template pictures in the lists' text colour.
  void tintOutlineIcons();
  void outlineViewSelectionDidChange(QTreeView* sender);
  void showModulePane(int row);
  void showModuleSettingsPane(const QString& bundleIdentifier);
  void showNotificationPane(int row);
  // "Module Off." for a module that is off, else `whenOn`, localised.
  QString placeholderText(const QString& bundleIdentifier, const QString& whenOn) const;
  void enableControlsForTag(qint64 tag);
  // Stores the selected module's status and choice, shows them and has the
  // host follow.
  void storeModuleStatus(qint64 tag, bool menuBarChoice);
  void releaseContainer(QWidget* container);
  void aboutWindowWillClose();
  QString bundleIdentifierForRow(int row) const;
  QString localizedFormat(const QString& key, const QString& argument) const;
  QObject* controllerFor(const QString& bundleIdentifier) const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window takes the tab's size under the toolbar, within the usable area
  // of its screen; a tab that cannot fit scrolls.
  void fitWindowToTab();

  QVariantMap modules_;
  QPointer<VKMShortcutsRecorder> recorder_;
  std::unique_ptr<VKMPreferencesShortcutUtilities> shortcutsUtilities_;
  std::unique_ptr<VKMOpenAtLogin> openAtLoginObj_;

  // The window and what moves between containers: tab views, placeholders and
  // the about panel are ours, module panes their modules'; none is deleted
  // with a container.
  std::unique_ptr<QMainWindow> window_;
  QPointer<MHPreferenceContentView> contentView_;
  // Around the content view: a tab taller (or wider) than the usable area of
  // the window's screen scrolls within it.
  QScrollArea* contentScroll_ = nullptr;
  // The window manager's decoration last seen around the window; until it
  // has been shown, a title bar's guess.
  std::optional<QMargins> decoration_;
  QToolBar* toolBar_ = nullptr;
  QWidget* tabsInset_ = nullptr;  // the toolbar's room before the first tab
  QActionGroup* toolbarGroup_ = nullptr;
  std::unique_ptr<QWidget> generalView_, appearanceView_, modulesView_, notificationView_,
      backupRestoreView_;
  std::unique_ptr<QWidget> emptyModuleSettings_, emptyModuleNotifications_, aboutView_;
  QPointer<QWidget> aboutWindow_;

  QCheckBox* btnAutomaticallyCheck_ = nullptr;
  tv::ShortcutRecorder* theGlobalKeyRecorderCombined_ = nullptr;
  tv::ShortcutRecorder* theGlobalKeyRecorderForModules_ = nullptr;
  QLabel* moduleShortcutLabel_ = nullptr;
  QPushButton* buttonmoreplugin_ = nullptr;
  QStandardItemModel* outlineModel_ = nullptr;
  QStandardItem* rootItem_ = nullptr;
  QTreeView* moduleOutlineView_ = nullptr;
  QTreeView* notificationOutlineView_ = nullptr;
  QScrollArea* moduleScrollViewContainer_ = nullptr;
  QWidget* moduleViewContainer_ = nullptr;
  QScrollArea* moduleScrollViewNotification_ = nullptr;
  QWidget* moduleNotificationViewContainer_ = nullptr;
  QWidget* headerModuleSettings_ = nullptr;
  QWidget* helperMissingNew2021_ = nullptr;
  QLabel* textNoModulePrefs_ = nullptr;
  QLabel* textNoModuleNotifs_ = nullptr;
  tv::PopUpButton* buttonModuleStatus_ = nullptr;
  tv::Button* buttonShowInStatusbar_ = nullptr;
  QLabel* aboutIconView_ = nullptr;
  YRAboutButton* likeBtn_ = nullptr;
  YRAboutButton* twitterBtn_ = nullptr;
  YRAboutButton* moreappsBtn_ = nullptr;

  QSlider* intervalUpdate_ = nullptr;
  QLabel* intervalUpdateLabel_ = nullptr;
  QSlider* windowOpacity_ = nullptr;
  QLabel* windowOpacityLabel_ = nullptr;
  QSlider* combinedItemsSpacing_ = nullptr;
  QLabel* combinedItemsSpacingLabel_ = nullptr;
  tv::PopUpButton* buttonDetachWindow_ = nullptr;
  tv::PopUpButton* buttonMenubarHighlightType_ = nullptr;
  tv::Button* windowTransparency_ = nullptr;
  VKMButtonMainBS* windowColorAsMenubar_ = nullptr;
  tv::Button* buttonVisibleInAllSpace_ = nullptr;
  tv::Button* showWindowAtLogin_ = nullptr;
  tv::Button* openAtLogin_ = nullptr;
  tv::Button* keepIconsVisible_ = nullptr;
  JNColorThemeButton* colors_[5] = {};

  QVariantList identifiersArray_;  // one-entry maps {module id: display name}, sorted by name
  QString moduleViewSelectedBundleIdentifier_;
  qint64 tabPosition_ = -1;
  bool isAlreadyAwake_ = false;
  std::optional<tv::Clock::TimerId> themeTimer_;
};
