#pragma once
// Ties the software updater to the preferences window: a checkbox switches the
// automatic update checks, a button asks for a check at once.
#include <QAbstractButton>
#include <QObject>
#include <QPointer>

namespace tv {
class SoftwareUpdater;
}

class OVAUpdater : public QObject {
  Q_OBJECT
 public:
  OVAUpdater() = default;
  ~OVAUpdater() override;

  // Binds the checkbox to the updater's automatic checks (direct-distribution
  // builds only, which this always is).
  Q_INVOKABLE void awakeFromNib();
  Q_INVOKABLE void checkForUpdates(QObject* sender);

  void setBtnAutomaticallyCheck(QAbstractButton* button) { btnAutomaticallyCheck = button; }

  QPointer<tv::SoftwareUpdater> updater;
  QPointer<QAbstractButton> btnAutomaticallyCheck;

 private:
  QMetaObject::Connection userToggles_;
};
