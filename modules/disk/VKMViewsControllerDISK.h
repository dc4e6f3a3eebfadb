#pragma once
// The disk module's view controller: it owns the views and the settings
// pane's controls, stores each setting in the module's dictionary and
// announces it (one notification per setting), fills the pop-up of the volume
// shown in the menu bar, holds that volume (which the model follows), opens
// the folder grant and redraws the views on each refresh.
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/disk/VKMButtonDisk.h"
#include "modules/disk/VKMMatrixDisk.h"
#include "modules/disk/VKMPopUpButtonDisk.h"
#include "platform/core/NotificationCenter.h"

#include <QByteArray>
#include <QColor>
#include <QFileDialog>
#include <QPointer>
#include <QString>



class VKMViewsControllerDISK : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedVolumeForMenuBar READ selectedVolumeForMenuBar WRITE setSelectedVolumeForMenuBar NOTIFY
                 selectedVolumeForMenuBarChanged)
 public:
  VKMViewsControllerDISK() = default;
  ~VKMViewsControllerDISK() override;

  void awakeFromNib() override;
  void registerNotification() override;
  void loadPreferences() override;
  void updateViews() override;
  void VKMTodaySettingsDidChangedReceived(const tv::Notification& n);

  // Rebuilds the menu-bar volume pop-up from modelData's volumes.
  void updatePopUpSelectedDisks();
  // Announces a control's value under its notification (a matrix's selected
  // cell tag, a pop-up's item tag, a check box's state); nothing for others.
  Q_INVOKABLE qint64 preferenceChanged(QObject* control);
  // The menu-bar parts the controls give, announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* ignored = nullptr);
  // Announces the well's colour and returns its stored form; empty without one.
  Q_INVOKABLE QByteArray changeColorForArrow(QObject* well);
  void colorWellActionSetup();
  // Announces the row count of the chosen maximum.
  void updateViewAsDiskChanged();
  // The graph needs the activity sampler: style 3 turns it off and disables it.
  void updateIndicatorDependency();
  void buildGaugePopUp() {}
  // Tags 1 to 5 stand for 1, 2, 4, 6 and 8 rows; any other for all (1000).
  static qint64 rowsForMaxTag(qint64 tag);

  // Actions of the settings pane.
  Q_INVOKABLE void actionChangeMaxNumberOfDisks(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarDisplay(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionButtonEjectOneShot(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectDiskActivityStyle(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonColoring(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGraphType(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectDataType(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeColorWellValue(QObject* well);
  Q_INVOKABLE void actionChangeVolumeForMenuBar(QObject* sender = nullptr);
  // A folders-only chooser opening in /media; the folder chosen becomes the grant.
  Q_INVOKABLE void actionGrantPermissions(QObject* sender = nullptr);
  // The chooser while it is open (tests drive it).
  QFileDialog* grantPanel() const { return grantPanel_; }

  QString selectedVolumeForMenuBar() const { return selectedVolumeForMenuBar_; }
  void setSelectedVolumeForMenuBar(const QString& uuid);

  static QColor defaultReadColor();
  static QColor defaultWriteColor();

  // Outlets.
  QPointer<VKMButtonDisk> showModuleName;
  QPointer<VKMButtonDisk> showGauge;
  QPointer<VKMPopUpButtonDisk> popupGaugeType;
  QPointer<VKMMatrixDisk> matrixButtonMenuBarDisplay;
  QPointer<VKMMatrixDisk> matrixButtonMenuBarText;
  QPointer<VKMPopUpButtonDisk> popBtnMaxOfNumberDisks;
  QPointer<VKMPopUpButtonDisk> popBtnDiskToDisplayInMenuBar;
  QPointer<VKMButtonDisk> btnEjectAllInOneShot;
  QPointer<VKMPopUpButtonDisk> popBtnDiskActivityStyle;
  QPointer<VKMMatrixDisk> matrixButtonColoring;
  QPointer<KPColorWell> colorWellRead;
  QPointer<KPColorWell> colorWellWrite;
  QPointer<VKMButtonDisk> btnShowGraph;
  QPointer<VKMPopUpButtonDisk> popupGraphType;
  QPointer<VKMPopUpButtonDisk> popupDataType;

 Q_SIGNALS:
  void selectedVolumeForMenuBarChanged(const QString& uuid);

 private:
  QString selectedVolumeForMenuBar_;
  QPointer<QFileDialog> grantPanel_;
};
