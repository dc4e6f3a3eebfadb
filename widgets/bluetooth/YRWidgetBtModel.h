#pragma once
// The Bluetooth widget's model: the module's device dictionary as rows (the
// internal battery first, then the dictionary's order, ascending address), the
// rows a view shows, and on every refresh the rows published as `btIntentList`
// for the device-selection command.
#include "widgets/bluetooth/YRWidgetBtData.h"
#include "widgets/bluetooth/intent/YRWidgetBtIntentData.h"
#include "widgets/shared/YRCommonWidget.h"

#include <QList>
#include <QVariant>

class YRWidgetBtModel : public YRCommonWidget {
 public:
  static inline const QString kInternalBatteryAddress = QStringLiteral("zz-zz-zz-zz-zz");

  explicit YRWidgetBtModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}

  void init() override;
  // Rebuilds `data` from the module's "devices" and rewrites `btIntentList`.
  void updateData() override;

  // The rows of a "devices" value (anything but a dictionary gives none).
  static QList<YRWidgetBtData> rowsFromDevices(const QVariant& devices);
  // A device record as a row; anything but a dictionary gives a row with every
  // field absent.
  static YRWidgetBtData btDataFromDictionary(const QVariant& record);
  // Rows with a level above 0 first, each group in row order; at most `limit`.
  QList<YRWidgetBtData> devicesForDisplay(qsizetype limit) const;
  // The rows as `btIntentList` entries (address, name).
  QList<YRWidgetBtIntentData> intentDevices() const;

  QList<YRWidgetBtData> data;
};
