#pragma once
// The Bluetooth widget's views: the lists of the regular widget (small: glyph
// and level, medium and large: name and level) and the rings of the circle
// widget (one device in small, the chosen ones side by side in medium).
#include "platform/gui/DeclarativeUI.h"
#include "platform/gui/Image.h"
#include "widgets/bluetooth/YRWidgetBtData.h"
#include "widgets/bluetooth/intent/SelectBluetoothDevicesIntent.h"

#include <QString>

class YRWidgetBtModel;

// What the rings say where the model has no device.
inline const QString kYRWidgetBtNoDevices = QStringLiteral("No devices available");

struct YRWidgetViewSmall {
  const YRWidgetBtModel& widgetModel;
  static constexpr qsizetype kLimit = 5;
  tv::ui::View body() const;
};

struct YRWidgetViewMedium {
  const YRWidgetBtModel& widgetModel;
  static constexpr qsizetype kLimit = 5;
  tv::ui::View body() const;
};

struct YRWidgetViewLarge {
  const YRWidgetBtModel& widgetModel;
  static constexpr qsizetype kLimit = 12;
  tv::ui::View body() const;
};

// The device's name (a key of the extension's string table), its level and a
// battery gauge.
struct YRWidgetViewRowBattery {
  QString title;
  QString value;
  double progress = 0;  // a percentage
  tv::ui::View body() const;
};

// The device's glyph (16 x 16), its level and a battery gauge.
struct YRWidgetViewRowBatteryIcon {
  tv::Image icon;
  QString value;
  double progress = 0;  // a percentage
  tv::ui::View body() const;
};

// The glyph of a row's icon type (0 when absent) through the bridge.
tv::Image YRWidgetBtGlyph(const YRWidgetBtModel& model, const YRWidgetBtData& row);

// The circle widget's small view: the first chosen device's ring, or the first
// row when nothing (or nothing still paired) is chosen.
struct YRWidgetViewCircleSmall {
  const YRWidgetBtModel& widgetModel;
  std::optional<SelectBluetoothDevicesIntent> configuration;
  std::optional<YRWidgetBtData> firstSelectedDevice() const;
  tv::ui::View body() const;
};

// The circle widget's medium view: up to five chosen devices side by side, in
// the order chosen; without a choice the first four of devicesForDisplay.
struct YRWidgetViewCircleMedium {
  static constexpr qsizetype kMaxUnits = 5;
  static constexpr qsizetype kDefaultUnits = 4;
  const YRWidgetBtModel& widgetModel;
  std::optional<SelectBluetoothDevicesIntent> configuration;
  QList<YRWidgetBtData> selectedDevices() const;
  tv::ui::View body() const;
};

// One device of the medium circle view: ring with the glyph, level under it.
struct YRWidgetViewCircleUnit {
  YRWidgetBtData widgetData;
  tv::Image icon;
  tv::ui::View body() const;
};
