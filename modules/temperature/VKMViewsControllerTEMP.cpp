/*
 * Connects the temperature settings pane with the views that show its values. A change made by the
 * user is stored and posted as a notification, which the panels and the menu-bar view observe;
 * loadPreferences() replays the stored values through the same notifications. The settings shared
 * with other sensor modules are left to the base class, steered by the keys from tempKeys(). Unit,
 * row limit and sort order are handled here.
 */
#include "modules/temperature/VKMViewsControllerTEMP.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/YRSytemTemperatureSettting.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

TV_REGISTER_CLASS(VKMViewsControllerTEMP)

namespace {
VKMSensorViewController::Keys tempKeys() {
  VKMSensorViewController::Keys k;
  k.prefMenuBarText = temp::kPrefMenuBarText;
  k.prefSubItems = temp::kPrefSubItems;
  k.prefShowGraph = temp::kPrefShowGraph;
  k.prefSelected = temp::kPrefSelected;
  k.prefGaugeType = temp::kPrefGaugeType;
  k.menuBarText = temp::kMenuBarText;
  k.showGraph = temp::kShowGraph;
  k.menuBarGaugeType = temp::kMenuBarGaugeType;
  k.iconSubItemsChanged = temp::kIconSubItemsChanged;
  k.needToUpdatePopUp = temp::kNeedToUpdatePopUp;
  k.selectedEntry = temp::kSelectedSensor;
  k.defaultChoice = temp::kMaxCPUTempValue;
  // Matches the menu-bar view, which shows no text at type 1.
  k.textHiddenTag = 1;
  // 2 | 4 = 6: gauge and name are on by default, the text is off.
  k.defaultSubItems = temp::kSubItemGauge | temp::kSubItemName;
  k.historyWhileEmpty = true;
  return k;
}
}  // namespace

VKMViewsControllerTEMP::VKMViewsControllerTEMP() : VKMSensorViewController(tempKeys()) {}

void VKMViewsControllerTEMP::registerNotification() {
  VKMSensorViewController::registerNotification();
  tv::NotificationCenter::defaultCenter().addObserver(this, temp::kNeedToUpdateSensorsOrder,
                                                      [this](const tv::Notification& n) { updateSensorsOrder(n); });
}

// The tag is what gets stored, not the count, so the numbers must keep their meaning for existing
// settings; that is why 4 and 8 rows sit at the end. Tag 0, used when nothing is stored, gives
// 500.
qint64 VKMViewsControllerTEMP::sensorCountForTag(qint64 tag) {
  switch (tag) {
    case 1:
      return 16;
    case 2:
      return 32;
    case 3:
      return 48;
    case 4:
      return 64;
    case 5:
      return 4;
    case 6:
      return 8;
    default:
      return 500;
  }
}

QString VKMViewsControllerTEMP::systemTemperature() {
  return YRSytemTemperatureSettting::temperatureSettingForLocale(QLocale()) == 1 ? QStringLiteral("Fahrenheit")
                                                                                 : QStringLiteral("Celsius");
}

void VKMViewsControllerTEMP::loadPreferences() {
  qint64 v = 0;
  // 1. Rows of the expanded panel.
  if (!storedIntegerSetting(temp::kPrefMaxNumberOfSensors, &v)) v = 0;
  // The pop-up must be set first, because the announcement below reads the tag back from it.
  vkm::selectItemWithTag(popBtnMaxOfNumberSensors, v);
  updateViewAsSensorsChanged();
  // 2. The shared settings.
  VKMSensorViewController::loadPreferences();
  // 3. Unit, else the system's.
  if (storedIntegerSetting(temp::kPrefTemperatureType, &v))
    vkm::selectCellWithTag(matrixTemperatureButton, v);
  else
    vkm::selectCellWithTag(matrixTemperatureButton, systemTemperature() == QLatin1String("Celsius") ? 0 : 1);
  // The unit is posted but not stored, so without a choice by the user it is taken from the system
  // again at the next load.
  preferenceChanged(matrixTemperatureButton);
  // 4. Sort order of the panels.
  qint64 order = 0;
  // Order starts at 0, by name, for the case that nothing is stored.
  storedIntegerSetting(temp::kPrefSensorOrder, &order);
  post(temp::kOrderSensors, order);
}

void VKMViewsControllerTEMP::preferenceChanged(QObject* control) {
  // The null check matters: a null control would otherwise equal an outlet that is not connected
  // and post a unit.
  if (control && control == matrixTemperatureButton)
    post(temp::kTemperatureType, valueOfControl(control));
  else
    VKMSensorViewController::preferenceChanged(control);
}

void VKMViewsControllerTEMP::updateViewAsSensorsChanged() {
  post(temp::kMaxNumberOfSensors, sensorCountForTag(vkm::selectedTag(popBtnMaxOfNumberSensors)));
}

void VKMViewsControllerTEMP::updateSensorsOrder(const tv::Notification& notification) {
  const qint64 order = notification.object.toLongLong();
  post(temp::kOrderSensors, order);
  // The order is captured by value, because the notification may be gone when the setting is
  // stored.
  afterGlobalHop([this, order] { storeSetting(order, temp::kPrefSensorOrder); });
}

void VKMViewsControllerTEMP::actionMatrixButtonTemperature(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixTemperatureButton), temp::kPrefTemperatureType);
  preferenceChanged(matrixTemperatureButton);
}

void VKMViewsControllerTEMP::actionChangeMaxNumberOfSensors(QObject*) {
  // Read here, before the hop, so the stored tag is the one chosen at the time of the action.
  const qint64 tag = vkm::selectedTag(popBtnMaxOfNumberSensors);
  afterGlobalHop([this, tag] {
    storeSetting(tag, temp::kPrefMaxNumberOfSensors);
    // Goes back to the main thread because the announcement reads the pop-up and its observers lay
    // out widgets.
    tv::dispatch::mainAsync(this, [this] { updateViewAsSensorsChanged(); });
  });
}

std::vector<std::pair<QString, QString>> VKMViewsControllerTEMP::popUpItems() const {
  std::vector<std::pair<QString, QString>> items{
      {VKMLoc(QStringLiteral("CPU with highest Temperature")), temp::kMaxCPUTempValue},
      {VKMLoc(QStringLiteral("Sensor with highest Temperature")), temp::kMaxTempValue}};
  // One item per title: sensors that share a title are offered once, for the
  // last key.
  const QVariantMap data = modelData();
  // The map is walked in ascending key order and insert() replaces, so if keys "A" and "B" share a
  // title, the item selects "B".
  QHash<QString, QString> keyForTitle;
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    // This entry repeats the sensor shown in the menu bar and is not one of its own.
    if (it.key() == temp::kSelectedSensor) continue;
    keyForTitle.insert(it.value().toMap().value(vkm::sensors::kTitle).toString(), it.key());
  }
  // The hash returns its keys in no fixed order, so sorting is what keeps the menu the same
  // between rebuilds.
  QStringList titles = keyForTitle.keys();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Titles equal but for case keep a fixed order.
  std::sort(titles.begin(), titles.end(), [&](const QString& a, const QString& b) {
    const int c = collator.compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  for (const QString& title : titles) items.emplace_back(title, keyForTitle.value(title));
  return items;
}
