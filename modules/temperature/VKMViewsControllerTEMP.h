#pragma once
// The temperature module's view controller: it owns the views and the
// settings pane's controls, stores each setting in the module's dictionary and
// announces it, keeps the sensor pop-up in step with modelData, and once per
// refresh feeds the panels' history graph and redraws the views.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/temperature/VKMButtonTEMP.h"
#include "modules/temperature/VKMMatrixTEMP.h"
#include "modules/temperature/VKMPopUpButtonTEMP.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QString>

class VKMViewsControllerTEMP : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedTEMPForMenuBar READ selectedTEMPForMenuBar WRITE setSelectedTEMPForMenuBar NOTIFY
                 selectedTEMPForMenuBarChanged)
 public:
  VKMViewsControllerTEMP() = default;
  ~VKMViewsControllerTEMP() override;

  void registerNotification() override;
  // Reads every setting and announces it, so loading configures every view.
  void loadPreferences() override;
  void updateViews() override;

  // Announces the control's value: the graph, gauge type, menu-bar text or
  // unit; nothing for other controls.
  Q_INVOKABLE void preferenceChanged(QObject* control);
  // The sub-items mask the controls give (bit 1 text, 2 gauge, 4 name),
  // announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  // Announces the number of rows the expanded panel shows before it scrolls.
  void updateViewAsSensorsChanged();
  // The option menu's order: announced at once, stored after.
  void updateSensorsOrder(const tv::Notification& notification);
  // Rebuilds the sensor pop-up: the two hottest-sensor choices, then one item
  // per sensor title, sorted, each with its key as tooltip.
  void updatePopUpSelectedTemp();

  // Actions of the settings pane.
  Q_INVOKABLE void actionChangeFansForMenuBar(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonTemperature(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeMaxNumberOfSensors(QObject* sender = nullptr);

  // Rows without scrolling for a tag of the count pop-up: 1..4 give 16..64,
  // 5 gives 4, 6 gives 8, any other 500.
  static qint64 sensorCountForTag(qint64 tag);
  // The system's unit: "Fahrenheit" where the locale measures in US units,
  // else "Celsius".
  static QString systemTemperature();

  QString selectedTEMPForMenuBar() const { return selectedTEMPForMenuBar_; }
  void setSelectedTEMPForMenuBar(const QString& key);

  // Outlets.
  QPointer<VKMPopUpButtonTEMP> popBtnDiskToDisplayInMenuBar;
  QPointer<VKMMatrixTEMP> matrixButtonMenuBarText;
  QPointer<VKMMatrixTEMP> matrixTemperatureButton;
  QPointer<VKMButtonTEMP> showModuleName;
  QPointer<VKMButtonTEMP> showGauge;
  QPointer<VKMPopUpButtonTEMP> popupGaugeType;
  QPointer<VKMButtonTEMP> btnShowGraph;
  QPointer<VKMPopUpButtonTEMP> popBtnMaxOfNumberSensors;
  QPointer<VKMGraphArrays> grapharrayobj;

 Q_SIGNALS:
  void selectedTEMPForMenuBarChanged(const QString& key);

 private:
  QString selectedTEMPForMenuBar_;
};
