#pragma once
// The temperature module's view controller: the shared sensor settings (see
// VKMSensorViewController) with the temperature keys, plus the unit, the rows
// the expanded panel shows before it scrolls and the panels' sort order. Its
// pop-up offers the two hottest-sensor choices, then one item per sensor
// title.
#include "common/modules/VKMSensorViewController.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QString>

class VKMViewsControllerTEMP : public VKMSensorViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedTEMPForMenuBar READ selectedTEMPForMenuBar WRITE setSelectedTEMPForMenuBar NOTIFY
                 selectedTEMPForMenuBarChanged)
 public:
  VKMViewsControllerTEMP();

  void registerNotification() override;
  // The rows, the shared settings, the unit (else the system's), the order.
  void loadPreferences() override;
  // The shared controls, and the unit.
  void preferenceChanged(QObject* control) override;
  // Announces the number of rows the expanded panel shows before it scrolls.
  void updateViewAsSensorsChanged();
  // The option menu's order: announced at once, stored after.
  void updateSensorsOrder(const tv::Notification& notification);

  // Actions of the settings pane's own controls.
  Q_INVOKABLE void actionMatrixButtonTemperature(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeMaxNumberOfSensors(QObject* sender = nullptr);

  // Rows without scrolling for a tag of the count pop-up: 1..4 give 16..64,
  // 5 gives 4, 6 gives 8, any other 500.
  static qint64 sensorCountForTag(qint64 tag);
  // The system's unit: "Fahrenheit" where the locale measures in US units,
  // else "Celsius".
  static QString systemTemperature();

  QString selectedTEMPForMenuBar() const { return selectedForMenuBar(); }
  void setSelectedTEMPForMenuBar(const QString& key) { setSelectedForMenuBar(key); }

  // Outlets of the module's own controls.
  QPointer<tv::Matrix> matrixTemperatureButton;
  QPointer<tv::PopUpButton> popBtnMaxOfNumberSensors;

 Q_SIGNALS:
  void selectedTEMPForMenuBarChanged(const QString& key);

 protected:
  void selectedForMenuBarDidChange(const QString& key) override { Q_EMIT selectedTEMPForMenuBarChanged(key); }
  // The two hottest-sensor choices, then one item per title, sorted; each
  // with its key as tooltip.
  std::vector<std::pair<QString, QString>> popUpItems() const override;
};
