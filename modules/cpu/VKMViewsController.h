#pragma once
// The CPU module's view controller: owns the module's views through outlets,
// carries the settings pane, writes each setting into the module's settings
// and announces it (one notification per setting, object: the value), feeds
// the history graphs every cycle and, outside widgets, watches the graphics
// card in use.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/cpu/GFXObject.h"
#include "modules/cpu/VKMButtonCPU.h"
#include "modules/cpu/VKMCPUCores.h"
#include "modules/cpu/VKMMatrixCPU.h"
#include "modules/cpu/VKMPopUpButtonCPU.h"
#include "modules/cpu/VKMTextFieldCPU.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <memory>

class VKMStatusbarview;
class VKMStatusbarCompactview;
class VKMStatusbarExpandedview;
class VKMStatusbarOverviewView;
class VKMPreferenceNotificationview;

class VKMViewsController : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(bool gfxGPUCardInUse READ gfxGPUCardInUse WRITE setGfxGPUCardInUse)
 public:
  VKMViewsController();
  ~VKMViewsController() override;

  void viewDidLoad() override { VKMGenericViewController::viewDidLoad(); }
  void awakeFromNib() override;
  void registerNotification() override;
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void loadPreferences() override;
  void updateViews() override;

  Q_INVOKABLE void actionSelectBarDisplay(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectCPUTop5Type(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectCPUCoresDisplayed(QObject* sender = nullptr);
  Q_INVOKABLE void actionMonitorGfxGPU(QObject* sender = nullptr);

  // The control's value, announced by the control's notification.
  qint64 selectedMattrixButtonState(QObject* control);
  // The sub-items mask from the controls, announced.
  qint64 selectSubItemsDisplayed(QObject* ignored = nullptr);
  // The core counts; may arrive on the model's queue.
  void updateBasicCpuCoresInformation(const QVariantMap& info);
  bool gfxGPUCardInUse() const { return gfxGPUCardInUse_; }
  void setGfxGPUCardInUse(bool inUse);
  // The graphics-switching delegate call; may arrive on the graphics queue.
  Q_INVOKABLE void GPUCardTypeIs(const QVariant& type);

  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_; }
  qint64 numberOfLogicalCores() const { return cores_.logical(); }
  qint64 numberOfPhysicalCores() const { return cores_.physical(); }
  GFXObject* gfxObject() const { return gfxObject_.get(); }

  // Outlets.
  QPointer<VKMMatrixCPU> showDisplayButton;
  QPointer<VKMButtonCPU> showGauge;
  QPointer<VKMButtonCPU> showModuleName;
  QPointer<VKMPopUpButtonCPU> popupGaugeType;
  QPointer<VKMButtonCPU> btnShowGraph;
  QPointer<VKMPopUpButtonCPU> popupCPUTop5Type;
  QPointer<VKMPopUpButtonCPU> popupCPUCoresDisplayed;
  QPointer<VKMButtonCPU> gpugfxBtn;
  QPointer<VKMTextFieldCPU> gpugfxTxtField;
  QPointer<VKMGraphArraysMultiple> grapharrayobjMultiple;
  QPointer<VKMGraphArrays> grapharrayobj;

 private:
  void store(const QString& key, qint64 value);
  VKMStatusbarview* menuBarView() const;
  VKMPreferenceNotificationview* alertsPane() const;

  std::unique_ptr<GFXObject> gfxObject_;
  qint64 cpudisplayedcoretype_ = 0;
  VKMCPUCores cores_;
  bool gfxGPUCardInUse_ = false;
};
