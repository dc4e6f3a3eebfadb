#pragma once
// The battery module's alerts pane: an alert when the adapter is unplugged or
// plugged in, when the charge reaches a level while charging (once per
// charge) and when it drops to a level on battery (once per discharge, and
// with the reminder again after every further drop of more than 5 points);
// optionally a shortcut with each alert. The check reads the pane's controls,
// so a changed level counts before the store has written it.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "modules/battery/VKMButtonBATTERY.h"
#include "modules/battery/VKMPopUpButtonBATTERY.h"
#include "platform/gui/TextField.h"

#include <QPointer>

class VKMPreferenceNotificationviewBATTERY : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewBATTERY(QWidget* parent = nullptr);

  // Makes the pane's controls (the nib calls it).
  void buildContent();

  void loadPreferences() override;
  // The check, on every refresh of the host.
  void updateNotificationStatus() override;

  Q_INVOKABLE void actionNotifyLess(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyLessValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionRemindEvery5(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThan(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThanValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMagsafeUnplugged(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMagsafePlugged(QObject* sender = nullptr);

  bool isCheckedAtLeastOnce() const { return isCheckedAtLeastOnce_; }
  bool isExternalConnected() const { return isExternalConnected_; }
  bool hasBeenAlertedCharging() const { return hasBeenAlertedCharging_; }
  bool hasBeenAlertedUnCharging() const { return hasBeenAlertedUnCharging_; }
  float lastPercUnCharging() const { return lastPercUnCharging_; }
  float lastPercUnChargingAtAlert() const { return lastPercUnChargingAtAlert_; }

  // Outlets.
  QPointer<VKMButtonBATTERY> btnNotifyLess;
  QPointer<VKMPopUpButtonBATTERY> popNotifyLessValue;
  QPointer<VKMButtonBATTERY> btnRemindEvery5;
  QPointer<VKMButtonBATTERY> btnNotifyMoreThan;
  QPointer<VKMPopUpButtonBATTERY> popNotifyMoreThanValue;
  QPointer<VKMButtonBATTERY> btnNotifyMagsafeUnplugged;
  QPointer<VKMButtonBATTERY> btnNotifyMagsafePlugged;
  QPointer<VKMButtonBATTERY> btnShotcutActive;
  QPointer<tv::TextField> txtFieldShortcut;

 private:
  // Shows the text and runs the shortcut when it is on.
  void alert(const QString& text);

  bool isCheckedAtLeastOnce_ = false;
  bool isExternalConnected_ = false;
  bool hasBeenAlertedCharging_ = false;
  bool hasBeenAlertedUnCharging_ = false;
  float lastPercUnCharging_ = 0;
  float lastPercUnChargingAtAlert_ = 0;
};
