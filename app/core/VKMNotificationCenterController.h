#pragma once
// Receives the module notices of the main controller and does nothing with
// them; it holds the bound table of active modules.
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class VKMNotificationCenterController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modules READ modules WRITE setModules)
 public:
  VKMNotificationCenterController() = default;

  Q_INVOKABLE void addModule(const QString&) {}
  Q_INVOKABLE void removeModule(const QString&) {}
  Q_INVOKABLE void bundleIdentifierActivatedChange(const QString&) {}

  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QVariantMap modules() const { return modules_; }
  void setModules(const QVariantMap& modules) { modules_ = modules; }

 private:
  QPointer<QObject> delegate_;
  QVariantMap modules_;
};
