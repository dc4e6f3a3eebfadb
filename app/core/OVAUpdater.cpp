/*
 * Ties a checkbox to the shared updater's automatic checks and unties it on destruction; a manual
 * check works without that setup.
 */
#include "app/core/OVAUpdater.h"

#include "common/modules/VKMVersionChecker.h"
#include "platform/bundle/Binding.h"
#include "platform/desktop/OutsideServices.h"

OVAUpdater::~OVAUpdater() {
  if (btnAutomaticallyCheck) tv::unbind(btnAutomaticallyCheck, "checked");
  QObject::disconnect(userToggles_);
}

void OVAUpdater::awakeFromNib() {
  if (VKMVersionChecker::sharedObject()->isMASVersion()) return;
  updater = tv::SoftwareUpdater::sharedUpdater();
  if (!btnAutomaticallyCheck) return;
  tv::bind(btnAutomaticallyCheck, "checked", updater, "automaticallyChecksForUpdates");
  // A checkbox's value binding carries the user's clicks back to the updater.
  QPointer<tv::SoftwareUpdater> target = updater;
  // The connection's context is the updater, not this object, so the destructor must drop it
  // through the saved handle.
  userToggles_ = QObject::connect(btnAutomaticallyCheck, &QAbstractButton::clicked, updater, [target](bool on) {
    if (target) target->setAutomaticallyChecksForUpdates(on);
  });
}

void OVAUpdater::checkForUpdates(QObject* sender) {
  // Null when awakeFromNib returned early or never ran.
  if (!updater) updater = tv::SoftwareUpdater::sharedUpdater();
  updater->checkForUpdates(sender);
}
