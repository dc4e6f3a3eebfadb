#pragma once
// The notification-centre variant of the module view controller, made by
// initNCApp for Today-style hosts.
#include "platform/bundle/ViewController.h"

#include <QString>

class VKMNCGenericViewController : public tv::ViewController {
  Q_OBJECT
 public:
  VKMNCGenericViewController() = default;
  Q_INVOKABLE virtual void updateViews() {}
  QString bundleIdentifier() const { return bundleIdentifier_; }
  Q_INVOKABLE void setBundleIdentifier(const QString& id) { bundleIdentifier_ = id; }

 private:
  QString bundleIdentifier_;
};
