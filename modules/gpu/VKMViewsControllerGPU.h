#pragma once
// The GPU module's view controller: it owns the views and the settings pane's
// controls, stores each setting in the module's dictionary and announces it,
// keeps the GPU pop-up in step with the table, and once per refresh feeds the
// panels' history graph and redraws the views.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/gpu/VKMButtonGPU.h"
#include "modules/gpu/VKMMatrixGPU.h"
#include "modules/gpu/VKMPopUpButtonGPU.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QString>

class VKMViewsControllerGPU : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedGPUForMenuBar READ selectedGPUForMenuBar WRITE setSelectedGPUForMenuBar NOTIFY
                 selectedGPUForMenuBarChanged)
 public:
  VKMViewsControllerGPU() = default;
  ~VKMViewsControllerGPU() override;

  void registerNotification() override;
  void loadPreferences() override;
  void updateViews() override;

  void VKMTodaySettingsDidChangedReceived(const tv::Notification& n);
  // Announces the control's value: the gauge type, the value type or whether
  // the value text shows; nothing for other controls.
  Q_INVOKABLE void preferenceChanged(QObject* control);
  // The sub-items mask the controls give (bit 1 value text, 2 gauge, 4 name),
  // announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  void updatePopUpSelectedGPU();

  // Actions of the settings pane.
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarTextRealText(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeFansForMenuBar(QObject* sender = nullptr);

  QString selectedGPUForMenuBar() const { return selectedGPUForMenuBar_; }
  void setSelectedGPUForMenuBar(const QString& key);

  // Outlets.
  QPointer<VKMMatrixGPU> matrixButtonMenuBarText;
  QPointer<VKMMatrixGPU> matrixButtonMenuBarTextRealText;
  QPointer<VKMButtonGPU> showGauge;
  QPointer<VKMButtonGPU> showModuleName;
  QPointer<VKMPopUpButtonGPU> popupGaugeType;
  QPointer<VKMPopUpButtonGPU> popBtnDiskToDisplayInMenuBar;
  QPointer<VKMGraphArrays> grapharrayobj;

 Q_SIGNALS:
  void selectedGPUForMenuBarChanged(const QString& key);

 private:
  QString selectedGPUForMenuBar_;
};
