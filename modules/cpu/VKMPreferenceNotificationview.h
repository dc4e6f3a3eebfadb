#pragma once
// The CPU module's alerts pane: a process that keeps using more than a chosen
// share of a core for a chosen number of minutes (with an optional shortcut
// run), and a switch of the graphics card in use.
//
// Process alerts: at most one per check, more than 120 seconds apart, the
// first no sooner than 120 seconds after the pane woke; a process that stays
// above the threshold is alerted again after a further full duration. The
// first graphics report after waking is the card in use at start: silent.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "modules/cpu/VKMButtonCPU.h"
#include "modules/cpu/VKMPopUpButtonCPU.h"
#include "platform/gui/TextField.h"

#include <QMap>
#include <QPointer>

class VKMPreferenceNotificationview : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
  Q_PROPERTY(bool gfxGPUCardInUse READ gfxGPUCardInUse WRITE setGfxGPUCardInUse)
  Q_PROPERTY(qint64 gpuType READ gpuType WRITE setGpuType)
 public:
  explicit VKMPreferenceNotificationview(QWidget* parent = nullptr);

  // Makes the pane's controls (the nib calls it).
  void buildContent();

  void awakeFromNib() override;
  void loadPreferences() override;
  void updateNotificationStatus() override;

  Q_INVOKABLE void actionNotifyMoreThan(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThanValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionTimeWhereValueMoreThan(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyGfxGPUCardSwitch(QObject* sender = nullptr);

  void notifyThresholdValue();
  bool isActivated() const;
  float currentThresholdValue() const;
  static QString processNameForPid(int pid);

  bool gfxGPUCardInUse() const { return gfxGPUCardInUse_; }
  void setGfxGPUCardInUse(bool inUse);
  qint64 gpuType() const { return gpuType_; }
  void setGpuType(qint64 type);

  // Outlets.
  QPointer<VKMButtonCPU> btnNotifyMoreThan;
  QPointer<VKMPopUpButtonCPU> popNotifyMoreThanValue;
  QPointer<VKMPopUpButtonCPU> popTimeWhereValueMoreThan;
  QPointer<VKMButtonCPU> btnNotifygfxGPUCardSwitch;
  QPointer<VKMButtonCPU> btnShotcutActive;
  QPointer<tv::TextField> txtFieldShortcut;

  const QMap<qint64, double>& dicoMonitored() const { return dicoMonitored_; }
  double lastNotif() const { return lastNotif_; }
  double minTimeToRespectBetween2Notif() const { return minTimeToRespectBetween2Notif_; }

 private:
  QMap<qint64, double> dicoMonitored_;  // pid -> when first seen above the threshold
  double lastNotif_ = 0;
  double minTimeToRespectBetween2Notif_ = 120.0;
  bool isProcessing_ = false;
  bool gfxGPUCardInUse_ = false;
  qint64 gpuType_ = -1;
};
