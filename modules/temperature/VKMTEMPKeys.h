#pragma once
// Names the temperature module's parts agree on: its notifications, its
// settings keys and its modelData keys.
#include <QString>

namespace temp {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmTEMP");

// Settings announced by the view controller (object: the value as a number).
inline const QString kMenuBarText = QStringLiteral("VKM_TEMP_MenuBarText");
inline const QString kTemperatureType = QStringLiteral("VKM_TEMP_TemperatureType");
inline const QString kShowGraph = QStringLiteral("VKM_TEMP_ShowGraph");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_TEMP_MenuBarGaugeType");
inline const QString kMaxNumberOfSensors = QStringLiteral("VKM_TEMP_MaxNumberOfSensors");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_TEMP_IconSubItemsChanged");
inline const QString kOrderSensors = QStringLiteral("VKM_TEMP_oderSensors");
// Asks the view controller to rebuild the sensor pop-up (the settings pane
// posts it when it is placed into or taken from a window).
inline const QString kNeedToUpdatePopUp = QStringLiteral("VKMTEMPNeedToUpdatePopUpSelectedDisks");
// The option menu's sort order (object: 0 by name, 1 by temperature).
inline const QString kNeedToUpdateSensorsOrder = QStringLiteral("VKMTEMPNeedToUpdateSensorsOrder");

// Keys of the module's settings dictionary.
inline const QString kPrefMaxNumberOfSensors = QStringLiteral("maxNumberOfSensors");
inline const QString kPrefMenuBarText = QStringLiteral("menuBarText");
inline const QString kPrefSubItems = QStringLiteral("subItemsDisplayed");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
inline const QString kPrefSelected = QStringLiteral("selectedTEMPForMenuBar");
inline const QString kPrefGaugeType = QStringLiteral("gaugeType");
inline const QString kPrefTemperatureType = QStringLiteral("temperatureType");
inline const QString kPrefSensorOrder = QStringLiteral("sensorOrder");

// modelData: one entry per sensor key, and the entry the menu bar shows.
inline const QString kSelectedSensor = QStringLiteral("selectedSensorTEMP");
// Choices of the sensor the menu bar shows, besides a sensor key.
inline const QString kMaxTempValue = QStringLiteral("MAX_TEMP_VALUE");
inline const QString kMaxCPUTempValue = QStringLiteral("MAX_CPU_TEMP_VALUE");

// The highest temperature, in degrees Celsius, the percentage counts up to.
constexpr float kFullScale = 127.0f;

// Sub-items mask of the menu-bar view.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;

}  // namespace temp
