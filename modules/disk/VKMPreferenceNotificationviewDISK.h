#pragma once
// The disk module's alerts pane: an alert when the free share of the volume
// the model publishes as selected (the menu bar's, else "/") falls below a
// chosen level, once per crossing, re-armed when the share rises more than 5
// points above the last alert and, with the reminder, when it falls more than
// 2 points below it; optionally a shortcut with each alert. The check runs
// only while its box is on: an unchecked box skips it whole, re-arming too.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "modules/disk/VKMButtonDisk.h"
#include "modules/disk/VKMPopUpButtonDisk.h"
#include "platform/gui/TextField.h"

#include <QPointer>

class VKMPreferenceNotificationviewDISK : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewDISK(QWidget* parent = nullptr);

  // Makes the pane's controls (the nib calls it).
  void buildContent();

  void loadPreferences() override;
  void updateNotificationStatus() override;

  Q_INVOKABLE void actionNotifyLess(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyLessValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionRemindEvery5(QObject* sender = nullptr);

  bool isAlreadyNotified() const { return isAlreadyNotified_; }
  float valueAtNotif() const { return valueAtNotif_; }

  // Outlets.
  QPointer<VKMButtonDisk> btnNotifyLess;
  QPointer<VKMButtonDisk> btnRemindEvery5;
  QPointer<VKMPopUpButtonDisk> popNotifyLessValue;
  QPointer<VKMButtonDisk> btnShotcutActive;
  QPointer<tv::TextField> txtFieldShortcut;

 private:
  bool isAlreadyNotified_ = false;
  float valueAtNotif_ = 0;  // the free share at the last alert
};
