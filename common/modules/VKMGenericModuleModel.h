#pragma once
// The base of every module model. The model builds a new dictionary on the
// refresh queue and publishes it with setModelData, which is thread-safe; the
// binding delivers it to the view controller on the same thread.
#include "common/modules/VKMModelDataSlot.h"

#include <QObject>
#include <QVariantMap>
#include <atomic>

class VKMGenericModuleModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData NOTIFY modelDataChanged)
 public:
  VKMGenericModuleModel();
  ~VKMGenericModuleModel() override;

  // Starts the model with an empty dictionary, then registerNotification.
  Q_INVOKABLE virtual void init();
  QString VKMLoc(const QString& key) const;
  virtual void registerNotification() {}
  Q_INVOKABLE virtual void updateModel() {}
  Q_INVOKABLE virtual void updateTopProcess() {}

  QVariantMap modelData() const { return modelData_.get(); }
  void setModelData(const QVariantMap& modelData);

  bool isStatusViewVisible() const { return isStatusViewVisible_; }
  void setIsStatusViewVisible(bool v) { isStatusViewVisible_ = v; }
  bool isStatusCompactViewVisible() const { return isStatusCompactViewVisible_; }
  void setIsStatusCompactViewVisible(bool v) { isStatusCompactViewVisible_ = v; }
  bool isStatusExpandedViewVisible() const { return isStatusExpandedViewVisible_; }
  void setIsStatusExpandedViewVisible(bool v) { isStatusExpandedViewVisible_ = v; }
  bool isNotificationCenterViewVisible() const { return isNotificationCenterViewVisible_; }
  void setIsNotificationCenterViewVisible(bool v) { isNotificationCenterViewVisible_ = v; }
  // Whether the sensor helper's last answer held no readings for the module,
  // so an empty modelData means none were found, not that no answer came
  // yet. Asked of the answer itself, not of the last refresh: an answer that
  // came since shows at once (a widget refreshes once a minute). Main thread.
  virtual bool helperAnsweredWithNone() const { return false; }

 Q_SIGNALS:
  void modelDataChanged(const QVariantMap& modelData);

 private:
  VKMModelDataSlot modelData_;
  std::atomic<bool> isStatusViewVisible_{false};
  std::atomic<bool> isStatusCompactViewVisible_{false};
  std::atomic<bool> isStatusExpandedViewVisible_{false};
  std::atomic<bool> isNotificationCenterViewVisible_{false};
};
