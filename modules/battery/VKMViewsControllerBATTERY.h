#pragma once
// The battery module's view controller: it owns the views and the settings
// pane's controls, stores each setting in the module's dictionary and
// announces it (one notification per setting, object: the value, posted on
// the main queue), and on every refresh redraws the views and, at most every
// 600 seconds, adds the charge to the charge history the panels' graphs draw.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/battery/VKMButtonBATTERY.h"
#include "modules/battery/VKMMatrixBATTERY.h"
#include "modules/battery/VKMPopUpButtonBATTERY.h"
#include "modules/battery/VKMTextFieldBATTERY.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <optional>

class VKMViewsControllerBATTERY : public VKMGenericViewController {
  Q_OBJECT
 public:
  VKMViewsControllerBATTERY() = default;
  ~VKMViewsControllerBATTERY() override;

  void viewDidLoad() override;
  // Hides the health source controls where the profiler is never asked (not ARM).
  void awakeFromNib() override;
  void registerNotification() override;
  void VKMTodaySettingsDidChangedReceived(const tv::Notification& n);
  void loadPreferences() override;
  void updateViews() override;

  // The control's value (a matrix's selected cell tag, a pop-up's selected
  // item tag, a button's state), announced on the main queue when the control
  // is one of the six settings.
  Q_INVOKABLE qint64 selectedMattrixButtonState(QObject* control);
  static void selectMattrixButton(tv::Matrix* matrix, qint64 tag);

  // Charge history: a sample now when none was taken yet or the last one is
  // more than 600 seconds old.
  void updateGraph();
  void updateGraphValue();
  float valueForGrapth() const;

  // The system's temperature unit: "Celsius", "Fahrenheit", or null when it
  // has none (the locale's measurement system here).
  static QString systemTemperature();
  // Replaces the system's answer (tests); nullopt restores it, a null string is "no unit".
  static void setSystemTemperatureForTesting(std::optional<QString> unit);

  // Actions of the settings pane.
  Q_INVOKABLE void actionSelectBarDisplay(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectTemperature(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionButtonShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectIconType(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectHealthType(QObject* sender = nullptr);

  static constexpr double kGraphInterval = 600.0;

  // Outlets.
  QPointer<VKMMatrixBATTERY> showDisplayButton;
  QPointer<VKMMatrixBATTERY> temperatureButton;
  QPointer<VKMButtonBATTERY> showIconButton;
  QPointer<VKMButtonBATTERY> buttonShowGraph;
  QPointer<VKMPopUpButtonBATTERY> popupIconType;
  QPointer<VKMPopUpButtonBATTERY> healthType;
  QPointer<VKMTextFieldBATTERY> healthLabel;
  QPointer<VKMGraphBarArrays> grapharrayobj;

 private:
  // Stores the control's value under `key` and announces it, in a main-queue
  // block reached through a global-queue block.
  void storeAndAnnounce(QObject* control, const QString& key);

  std::optional<double> lastDate_;  // monotonic seconds of the last history sample
};
