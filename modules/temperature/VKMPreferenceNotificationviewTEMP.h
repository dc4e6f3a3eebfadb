#pragma once
// The temperature module's alerts pane: an alert when the watched sensor (the
// hottest processor sensor, or the hottest of all) reads strictly above the
// chosen threshold, at most once every 120 seconds and never in the first 120
// seconds after the pane woke; optionally a shortcut run with each alert.
// Thresholds are compared in degrees Celsius; the unit setting only changes
// how they and the alert read.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "modules/temperature/VKMButtonTEMP.h"
#include "modules/temperature/VKMPopUpButtonTEMP.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/TextField.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <array>

class VKMPreferenceNotificationviewTEMP : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewTEMP(QWidget* parent = nullptr);

  // Makes the pane's controls (the nib calls it).
  void buildContent();

  void awakeFromNib() override;
  void loadPreferences() override;
  void updateNotificationStatus() override;

  void buildCPUSensors();
  void updatePopUpSelectedTemp();
  void updatePopUpTempValues();
  void loadSelectedTemp();
  void menuBarUnitTempDidChange(const tv::Notification& notification);
  // The key of the sensor the alert watches; empty when none qualifies.
  QString updateKeyForNotificationTemperature() const;

  Q_INVOKABLE void actionNotifyMoreThan(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThanValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeFansForMenuBar(QObject* sender = nullptr);

  // Thresholds in degrees Celsius; an item's tag is its index.
  static constexpr std::array<double, 6> temps{75, 80, 85, 90, 95, 100};

  qint64 tempUnitType() const { return tempUnitType_; }
  // Monotonic seconds of the last alert (of waking, before the first).
  double lastNotif() const { return lastNotif_; }
  double minTimeToRespectBetween2Notif() const { return minTimeToRespectBetween2Notif_; }
  const QStringList& arrayOfCPUSensors() const { return arrayOfCPUSensors_; }

  // Outlets.
  QPointer<VKMButtonTEMP> btnNotifyMoreThan;
  QPointer<VKMPopUpButtonTEMP> popNotifyMoreThanValue;
  QPointer<VKMPopUpButtonTEMP> popBtnDiskToDisplayInMenuBar;
  QPointer<VKMButtonTEMP> btnShotcutActive;
  QPointer<tv::TextField> txtFieldShortcut;

 private:
  QString stringFormat() const;
  // A threshold or reading as the unit setting shows it.
  QString displayed(double celsius) const;

  QStringList arrayOfCPUSensors_;
  QSet<QString> cpuSensors_;
  qint64 tempUnitType_ = 0;
  double lastNotif_ = 0;
  double minTimeToRespectBetween2Notif_ = 120.0;
  bool isProcessing_ = false;
};
