#pragma once
// The base of a module's alerts pane: it receives the module id and the
// settings store from the view controller and loads its alert settings; in a
// widget process it stays silent. (The delivery of alerts and the running of
// shortcuts belong to the panes' drawing and alerts, built apart.)
#include "common/modules/VKMModelDataSlot.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class VKMPreferencesForModules;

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

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }
  VKMPreferencesForModules* vkmPreferencesDefault() const;
  bool isWidgetBS() const { return isWidgetBS_; }
  void setIsWidgetBS(bool v) { isWidgetBS_ = v; }
  QString bundleIdentifier() const { return bundleIdentifier_; }
  Q_INVOKABLE void setBundleIdentifier(const QString& id) { bundleIdentifier_ = id; }

 private:
  bool isWidgetBS_ = false;
  VKMModelDataSlot modelData_;
  QPointer<VKMPreferencesForModules> vkmPreferencesDefault_;
  QString bundleIdentifier_;
};
