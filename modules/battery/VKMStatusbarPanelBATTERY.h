#pragma once
// What the battery module's two panels share: the battery field set (cycle
// count, age, power, charge and health with their bars, the status line,
// temperature, time since the last charge), the charge-history graph under
// it, and the three settings they follow (temperature unit, health source,
// graph). The labels sit `labelBottomConstraint` points above the panel's
// bottom edge: room for the graph while it shows.
#include "common/kit/VKMBatteryBar.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphBar.h"
#include "common/kit/VKMMiniProgressbar.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMBlockPanel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/TextField.h"

#include <QPointer>
#include <optional>

class VKMGraphDataSource;

class VKMStatusbarPanelBATTERY : public VKMBlockPanel {
  Q_OBJECT
 public:
  static constexpr double kNoGraphRoom = 6;
  ~VKMStatusbarPanelBATTERY() override;

  void awakeFromNib() override;
  void registerNotification();
  void temperatureUnitChanged(const tv::Notification& n);
  void healthTypeDidChanged(const tv::Notification& n);
  void showBATGraphDidChanged(const tv::Notification& n);
  // Writes every field from modelData.
  void updateFields() override;
  // The shared fields show "-".
  void clearView() override;
  // The spacing of the model's runs, as its controller paces them.
  double sampleSpacing() const override;

  // The field texts, from the current modelData.
  QString stringTemperature() const;
  static double celciusToFarenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }
  QString stringPowerWatt() const;
  double healthValue() const;
  QString healthValueString() const;
  QString healthString() const;
  QString batteryValueString() const;
  QString batteryString() const;
  QString remainingTimeString() const;
  QString timeToFullString() const;
  QString lastTimeValueString() const;
  QString stringAgeFromComponent(const YRDateComponents& age) const;

  qint64 temperatureunit() const { return temperatureunit_; }
  bool isHealthFromProfiler() const { return isHealthFromProfiler_; }
  bool isBATGraphShown() const { return isGraphShown(); }

  // Outlets.
  QPointer<VKMColor> colorObject;
  tv::TextField *cycleCountLabel = nullptr, *ageLabel = nullptr, *powerLabel = nullptr, *healthValueLabel = nullptr,
                *healthLabel = nullptr, *batteryValueLabel = nullptr, *batteryLabel = nullptr,
                *temperatureValueLabel = nullptr, *lastChargeTimeValueLabel = nullptr, *lastChargeTimeLabel = nullptr;
  QPointer<VKMBatteryBar> progressbarBattery;
  QPointer<VKMMiniProgressbar> progressbarHealth;
  QPointer<VKMGraphBar> batGraph;

 protected:
  // `top`: the space above the labels.
  VKMStatusbarPanelBATTERY(QWidget* parent, double top);

  // Makes the block of `rows` label rows, the field set in its first seven.
  QWidget* buildBlock(VKMColor* colors, int rows);
  // Makes the graph under the block, drawing `history`, and lays the panel out.
  void finishBuild(VKMColor* colors, VKMGraphDataSource* history);
  tv::TextField* caption(QWidget* parent, const QString& key, const QRectF& frame) const;
  tv::TextField* value(QWidget* parent, const QRectF& frame) const;
  // Fields 1 to 10 of the set (all but the time since the last charge).
  void writeFieldsButLastCharge(const QVariantMap& data);

 private:
  QString minutesString(const QString& key) const;

  qint64 temperatureunit_ = 0;  // 1 Celsius, anything else Fahrenheit
  bool isHealthFromProfiler_ = false;
  mutable std::optional<bool> profilerOffered_;  // asked once: it reads /proc and the disk
};
