#pragma once
// The base of a module's alerts pane: it receives the module id and the
// settings store from the view controller and loads its alert settings. Its
// subclasses compare values with thresholds in updateNotificationStatus and
// alert through showNotification (a desktop notification) and runShortcut (a
// user's shortcut). In a widget process the notifications stay silent.
#include "common/modules/VKMModelDataSlot.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class VKMPreferencesForModules;
namespace tv {
class Button;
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

 protected:
  // The module's stored setting; nil without a store or a value.
  QVariant storedSetting(const QString& key) const;
  // Writes one setting from a global queue; the value was read on the main queue.
  void storeSetting(const QString& key, const QVariant& value) const;
  // runShortcut with the field's name when the check box is on and the name is not empty.
  void runShortcutIfOn(const tv::Button* active, const tv::TextField* name);

 private:
  bool isWidgetBS_ = false;
  VKMModelDataSlot modelData_;
  QPointer<VKMPreferencesForModules> vkmPreferencesDefault_;
  QString bundleIdentifier_;
};
