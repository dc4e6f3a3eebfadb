#pragma once
// The base of a module's alerts pane: it receives the module id and the
// settings store from the view controller and loads its alert settings. Its
// subclasses compare values with thresholds in updateNotificationStatus and
// alert through showNotification (a desktop notification) and runShortcut (a
// user's shortcut). In a widget process the notifications stay silent.
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModelDataSlot.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <initializer_list>

class VKMPreferencesForModules;
namespace tv {
class Button;
class PopUpButton;
class TextField;
}  // namespace tv

class VKMGenericPreferenceNotificationview : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  explicit VKMGenericPreferenceNotificationview(QWidget* parent = nullptr);

  // Decides isWidgetBS from the main bundle's extension point.
  Q_INVOKABLE virtual void awakeFromNib();
  QString VKMLoc(const QString& key) const;
  // Stores the store (unowned), then loadPreferences.
  Q_INVOKABLE virtual void setVkmPreferencesDefault(VKMPreferencesForModules* store);
  Q_INVOKABLE virtual void loadPreferences() {}
  Q_INVOKABLE virtual void updateNotificationStatus() {}

  // Whether a notification is shown while the application is in front: always,
  // outside widgets.
  Q_INVOKABLE bool userNotificationCenter(const QVariant& center, const QVariant& notification) const;
  // A plain alert: the title, an empty body, the default sound and a
  // localised "Close" button. Nothing in a widget process.
  Q_INVOKABLE void showNotification(const QString& title);
  // The graphics-switch alert: "GPU Changed" with the text as its body, no button.
  Q_INVOKABLE void showNotificationForGPUType(const QString& text);
  // Runs the user's shortcut of that name without waiting for it.
  Q_INVOKABLE void runShortcut(const QString& name);

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }
  VKMPreferencesForModules* vkmPreferencesDefault() const;
  bool isWidgetBS() const { return isWidgetBS_; }
  void setIsWidgetBS(bool v) { isWidgetBS_ = v; }
  QString bundleIdentifier() const { return bundleIdentifier_; }
  Q_INVOKABLE void setBundleIdentifier(const QString& id) { bundleIdentifier_ = id; }

  // The shortcut row every alerts pane has: its box and name field (stored
  // as "NotifyWithShortcut" and "NotifyShortcutName") and its "Test" button.
  Q_INVOKABLE void actionNotifyWithShortcut(QObject* sender = nullptr);
  Q_INVOKABLE void actionShortcutName(QObject* sender = nullptr);
  Q_INVOKABLE void testRunAction(QObject* sender = nullptr);
  // Runs the shortcut named in the field when the box is on.
  void runShortcutIfNeeded();

 protected:
  // Polished (before it is first shown or measured) or given another font:
  // the controls get the widths their titles need at the pane's font.
  bool event(QEvent* event) override;
  // Takes the row's controls (vkm::pane::shortcutRow makes them; the pane
  // keeps its own outlets to them) and calls the actions above when the user
  // changes them.
  void takeShortcutRow(tv::Button* active, tv::TextField* name, tv::Button* test);
  // Makes the row at (x, y) with the module's button class, takes it and
  // points the pane's own outlets at its box and name field.
  template <class Button>
  void makeShortcutRow(double x, double y, QPointer<Button>& active, QPointer<tv::TextField>& name) {
    const auto row = vkm::pane::shortcutRow<Button>(this, x, y);
    active = row.active;
    name = row.name;
    takeShortcutRow(row.active, row.name, row.test);
  }
  // Loads the row's box and name.
  void loadShortcutRow();
  // The module's stored setting; nil without a store or a value.
  QVariant storedSetting(const QString& key) const;
  // Writes one setting from a global queue; the value was read on the main queue.
  void storeSetting(const QString& key, const QVariant& value) const;
  // runShortcut with the field's name when the check box is on and the name is not empty.
  void runShortcutIfOn(const tv::Button* active, const tv::TextField* name);
  static bool isOn(const tv::Button* box);
  // Enables `followers` exactly when `box` is on.
  static void enableFollowers(const tv::Button* box, std::initializer_list<QWidget*> followers);
  // Loading: a stored check-box state (none stored: the box keeps its own);
  // its `followers` (the controls that set up its alert) are enabled exactly
  // when the box is on, stored or not. A stored tag selected in a pop-up; a
  // stored text in a field. Nothing stored leaves those as they are.
  void loadCheckBox(const QString& key, tv::Button* box, std::initializer_list<QWidget*> followers = {}) const;
  void loadSelectedTag(const QString& key, tv::PopUpButton* popup) const;
  void loadText(const QString& key, tv::TextField* field) const;
  // Storing what the user chose: a check box's state (with its `followers`
  // enabled as the box is), a pop-up's selected tag.
  void storeCheckBox(const QString& key, const tv::Button* box, std::initializer_list<QWidget*> followers = {}) const;
  void storeSelectedTag(const QString& key, const tv::PopUpButton* popup) const;

 private:
  bool isWidgetBS_ = false;
  QPointer<tv::Button> shortcutActive_;
  QPointer<tv::TextField> shortcutName_;
  VKMModelDataSlot modelData_;
  QPointer<VKMPreferencesForModules> vkmPreferencesDefault_;
  QString bundleIdentifier_;
};
