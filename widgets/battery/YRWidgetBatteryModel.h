#pragma once
// The battery widget's model: the battery module's figures as typed fields,
// and the texts the views show.
#include "widgets/shared/YRCommonWidget.h"

#include "common/kit/YRFormat.h"

#include <QString>
#include <optional>

struct YRWidgetBatData {
  std::optional<YRDateComponents> age;
  std::optional<qint64> amperage;
  std::optional<qint64> batteryInstalled;
  std::optional<QString> condition;
  std::optional<qint64> currentCapacity;
  std::optional<qint64> currentCapacity2;
  std::optional<qint64> cycleCount;
  std::optional<qint64> designCapacity;
  std::optional<qint64> externalConnected;
  std::optional<qint64> fullyCharged;
  std::optional<qint64> isCharging;
  std::optional<qint64> maxCapacity;
  std::optional<qint64> maxCapacity2;
  std::optional<qint64> temperature;
  std::optional<qint64> timeToEmpty;
  std::optional<qint64> timeToFull;
  std::optional<qint64> voltage;

  // Reads the seventeen keys of a battery module's data; a missing or
  // mistyped key leaves its field empty.
  static YRWidgetBatData fromModelData(const QVariantMap& modelData);

  // The charge in percent, capped at 100 (0 when empty).
  double chargePercent() const;
  // Full-charge over design capacity, capped at 1; 0 when it cannot be told
  // (no maximum, or a design capacity of 0).
  double healthRatio() const;
  QString chargeText() const;
  QString healthText() const;
  QString energyText() const;
  QString timeText() const;
  QString cycleText() const;
  QString ageText(bool shortUnits) const;
};

// "2:05" for 125 minutes; "-" for none or less than one.
QString hoursMinutesText(std::optional<qint64> minutes);

class YRWidgetBatteryModel : public YRCommonWidget {
 public:
  explicit YRWidgetBatteryModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}
  void init() override { updateData(); }
  void updateData() override;

  YRWidgetBatData data;
  // The message of every view on a machine without a battery.
  static QString noBatteryText();
};
