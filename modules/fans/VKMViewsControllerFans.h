#pragma once
// The fans module's view controller: it owns the views and the settings
// pane's controls, stores each setting in the module's dictionary and
// announces it, keeps the fan pop-up in step with modelData, and once per
// refresh feeds the panels' history graph and redraws the views.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/fans/VKMButtonFans.h"
#include "modules/fans/VKMMatrixFans.h"
#include "modules/fans/VKMPopUpButtonFans.h"

#include <QPointer>
#include <QString>

class VKMViewsControllerFans : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedFansForMenuBar READ selectedFansForMenuBar WRITE setSelectedFansForMenuBar NOTIFY
                 selectedFansForMenuBarChanged)
 public:
  VKMViewsControllerFans() = default;
  ~VKMViewsControllerFans() override;

  void registerNotification() override;
  // Reads every setting and announces it, so loading configures every view.
  void loadPreferences() override;
  void updateViews() override;

  // Announces the control's value: the gauge type, menu-bar text or graph;
  // nothing for other controls.
  Q_INVOKABLE void preferenceChanged(QObject* control);
  // The sub-items mask the controls give (bit 1 text, 2 gauge, 4 name),
  // announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  // Rebuilds the fan pop-up: "Fan with highest rpm", then the fans in key order.
  void updatePopUpSelectedFans();

  // Actions of the settings pane.
  Q_INVOKABLE void actionChangeFansForMenuBar(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);

  QString selectedFansForMenuBar() const { return selectedFansForMenuBar_; }
  void setSelectedFansForMenuBar(const QString& key);

  // Outlets.
  QPointer<VKMPopUpButtonFans> popBtnDiskToDisplayInMenuBar;
  QPointer<VKMMatrixFans> matrixButtonMenuBarText;
  QPointer<VKMButtonFans> showModuleName;
  QPointer<VKMButtonFans> showGauge;
  QPointer<VKMPopUpButtonFans> popupGaugeType;
  QPointer<VKMButtonFans> btnShowGraph;
  QPointer<VKMGraphArrays> grapharrayobj;

 Q_SIGNALS:
  void selectedFansForMenuBarChanged(const QString& key);

 private:
  QString selectedFansForMenuBar_;
};
