#pragma once
// The preferences object of the main nib: the preferences window, its module
// lists, the about window and the global settings it writes. The window's
// panes come later; what start-up and module loading need works now.
#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class VKMPreferencesShortcutUtilities;
class VKMShortcutsRecorder;

class VKMPreferences : public QObject {
  Q_OBJECT
  // Bound to the main controller's table of active modules.
  Q_PROPERTY(QVariantMap modules READ modules WRITE setModules)
 public:
  VKMPreferences();
  ~VKMPreferences() override;

  // Once, before any module is loaded: loads the controls from the group suite,
  // writes the window transparency and colour-as-menu-bar settings back and
  // announces the transparency and, when stored, the combined spacing. A second
  // call does nothing.
  Q_INVOKABLE void initPreferencesObject();
  // A loaded module (active or not) joins the module lists and gets its
  // shortcut slot.
  Q_INVOKABLE void addModule(const QString& bundleIdentifier);
  Q_INVOKABLE void removeModule(const QString& bundleIdentifier);

  QVariantMap modules() const { return modules_; }
  void setModules(const QVariantMap& modules) { modules_ = modules; }

  Q_INVOKABLE void openWindowPreferences();
  Q_INVOKABLE void showPreferences();
  Q_INVOKABLE void showAboutMenu();

  // Module ids that start off while they have no status of their own.
  static QStringList defaultOffModules();
  // The list used while no module status is stored at all.
  static QStringList defaultOffModules2();
  // The same for a main screen with or without a camera housing (an auxiliary
  // area at its top left). Linux reports no such area.
  static QStringList defaultOffModules2(bool screenHasCameraHousing);

  VKMPreferencesShortcutUtilities* shortcutstoappView() const { return shortcutsUtilities_.get(); }

  // Stores an integer global setting, then asks the widgets to reload.
  Q_INVOKABLE void updateThePrefDico(qint64 value, const QString& key);

  // Outlets.
  void setShortcutsRecorder(VKMShortcutsRecorder* recorder) { recorder_ = recorder; }
  VKMShortcutsRecorder* shortcutsRecorder() const { return recorder_; }

  QWidget* window() const { return window_.get(); }
  QWidget* aboutWindow() const { return aboutWindow_.get(); }
  QCheckBox* btnAutomaticallyCheck() const { return btnAutomaticallyCheck_; }
  QPushButton* buttonmoreplugin() const { return buttonmoreplugin_; }

  // The module lists: display names, sorted.
  QStringList moduleListEntries() const;
  int selectedTab() const { return selectedTab_; }
  bool isInitialized() const { return initialized_; }

 private:
  void bringToFront(QWidget* window);

  QVariantMap modules_;
  QPointer<VKMShortcutsRecorder> recorder_;
  std::unique_ptr<VKMPreferencesShortcutUtilities> shortcutsUtilities_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<QWidget> aboutWindow_;
  QCheckBox* btnAutomaticallyCheck_ = nullptr;
  QPushButton* buttonmoreplugin_ = nullptr;
  struct Entry {
    QString bundleIdentifier;
    QString name;
  };
  QList<Entry> entries_;
  int selectedTab_ = -1;
  bool initialized_ = false;
};
