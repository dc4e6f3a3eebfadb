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
void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, value); }
}  // namespace

VKMViewsControllerTEMP::~VKMViewsControllerTEMP() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerTEMP::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, temp::kNeedToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelectedTemp(); });
  center.addObserver(this, temp::kNeedToUpdateSensorsOrder,
                     [this](const tv::Notification& n) { updateSensorsOrder(n); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived, [this](const tv::Notification&) { loadPreferences(); });
}

void VKMViewsControllerTEMP::setSelectedTEMPForMenuBar(const QString& key) {
  if (key == selectedTEMPForMenuBar_) return;
  selectedTEMPForMenuBar_ = key;
  Q_EMIT selectedTEMPForMenuBarChanged(key);
}

qint64 VKMViewsControllerTEMP::sensorCountForTag(qint64 tag) {
  switch (tag) {
    case 1: return 16;
    case 2: return 32;
    case 3: return 48;
    case 4: return 64;
    case 5: return 4;
    case 6: return 8;
    default: return 500;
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
  vkm::selectItemWithTag(popBtnMaxOfNumberSensors, v);
  updateViewAsSensorsChanged();
  // 2. Menu-bar text.
  if (storedIntegerSetting(temp::kPrefMenuBarText, &v)) vkm::selectCellWithTag(matrixButtonMenuBarText, v);
  preferenceChanged(matrixButtonMenuBarText);
  // 3. The sub-items, applied in step 5.
  qint64 mask = temp::kSubItemGauge | temp::kSubItemName;
  storedIntegerSetting(temp::kPrefSubItems, &mask);
  // 4. Graph.
  qint64 graph = 0;
  storedIntegerSetting(temp::kPrefShowGraph, &graph);
  if (btnShowGraph) btnShowGraph->setState(graph ? 1 : 0);
  preferenceChanged(btnShowGraph);
  // 5. Gauge and name.
  if (showGauge) showGauge->setState((mask & temp::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & temp::kSubItemName) ? 1 : 0);
  selectSubItemsDisplayed();
  // 6. The sensor the menu bar shows; the model follows through the binding.
  const QVariant selected = storedSetting(temp::kPrefSelected);
  if (selected.typeId() == QMetaType::QString) setSelectedTEMPForMenuBar(selected.toString());
  // 7. Gauge type.
  if (storedIntegerSetting(temp::kPrefGaugeType, &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);
  // 8. Unit, else the system's.
  if (storedIntegerSetting(temp::kPrefTemperatureType, &v))
    vkm::selectCellWithTag(matrixTemperatureButton, v);
  else
    vkm::selectCellWithTag(matrixTemperatureButton, systemTemperature() == QLatin1String("Celsius") ? 0 : 1);
  preferenceChanged(matrixTemperatureButton);
  // 9. Sort order of the panels.
  qint64 order = 0;
  storedIntegerSetting(temp::kPrefSensorOrder, &order);
  post(temp::kOrderSensors, order);
}

void VKMViewsControllerTEMP::preferenceChanged(QObject* control) {
  if (!control) return;
  const qint64 value = valueOfControl(control);
  QString name;
  if (control == btnShowGraph)
    name = temp::kShowGraph;
  else if (control == popupGaugeType)
    name = temp::kMenuBarGaugeType;
  else if (control == matrixButtonMenuBarText)
    name = temp::kMenuBarText;
  else if (control == matrixTemperatureButton)
    name = temp::kTemperatureType;
  if (!name.isEmpty()) post(name, value);
}

qint64 VKMViewsControllerTEMP::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::selectedCellTag(matrixButtonMenuBarText) != 1) mask |= temp::kSubItemText;
  if (showGauge && showGauge->state()) mask |= temp::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= temp::kSubItemName;
  post(temp::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerTEMP::updateViewAsSensorsChanged() {
  post(temp::kMaxNumberOfSensors, sensorCountForTag(vkm::selectedTag(popBtnMaxOfNumberSensors)));
}

void VKMViewsControllerTEMP::updateSensorsOrder(const tv::Notification& notification) {
  const qint64 order = notification.object.toLongLong();
  post(temp::kOrderSensors, order);
  afterGlobalHop([this, order] { storeSetting(order, temp::kPrefSensorOrder); });
}

void VKMViewsControllerTEMP::actionChangeFansForMenuBar(QObject*) {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  const QString key = popup ? vkm::itemToolTip(popup, popup->currentIndex()) : QString();
  if (key.isEmpty()) return;
  storeFromGlobalQueue(key, temp::kPrefSelected, [this, key] { setSelectedTEMPForMenuBar(key); });
}

void VKMViewsControllerTEMP::actionMatrixButtonMenuBarText(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixButtonMenuBarText), temp::kPrefMenuBarText);
  storeSetting(selectSubItemsDisplayed(), temp::kPrefSubItems);
  preferenceChanged(matrixButtonMenuBarText);
}

void VKMViewsControllerTEMP::actionMatrixButtonTemperature(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixTemperatureButton), temp::kPrefTemperatureType);
  preferenceChanged(matrixTemperatureButton);
}

void VKMViewsControllerTEMP::actionSelectShowLabel3Letters(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), temp::kPrefSubItems); });
}

void VKMViewsControllerTEMP::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), temp::kPrefSubItems); });
}

void VKMViewsControllerTEMP::actionSelectShowGraph(QObject*) {
  preferenceChanged(btnShowGraph);
  const qint64 state = btnShowGraph ? btnShowGraph->state() : 0;
  afterGlobalHop([this, state] { storeSetting(state, temp::kPrefShowGraph); });
}

void VKMViewsControllerTEMP::actionSelectGaugeType(QObject*) {
  preferenceChanged(popupGaugeType);
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  afterGlobalHop([this, tag] { storeSetting(tag, temp::kPrefGaugeType); });
}

void VKMViewsControllerTEMP::actionChangeMaxNumberOfSensors(QObject*) {
  const qint64 tag = vkm::selectedTag(popBtnMaxOfNumberSensors);
  afterGlobalHop([this, tag] {
    storeSetting(tag, temp::kPrefMaxNumberOfSensors);
    tv::dispatch::mainAsync(this, [this] { updateViewAsSensorsChanged(); });
  });
}

void VKMViewsControllerTEMP::updatePopUpSelectedTemp() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  popup->clear();
  auto add = [popup](const QString& title, const QString& key) {
    popup->addItem(title);
    popup->setItemData(popup->count() - 1, key, Qt::ToolTipRole);
  };
  add(VKMLoc(QStringLiteral("CPU with highest Temperature")), temp::kMaxCPUTempValue);
  add(VKMLoc(QStringLiteral("Sensor with highest Temperature")), temp::kMaxTempValue);
  // One item per title: sensors that share a title are offered once, for the
  // last key.
  const QVariantMap data = modelData();
  QHash<QString, QString> keyForTitle;
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    if (it.key() == temp::kSelectedSensor) continue;
    keyForTitle.insert(it.value().toMap().value(vkm::sensors::kTitle).toString(), it.key());
  }
  QStringList titles = keyForTitle.keys();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Titles equal but for case keep a fixed order.
  std::sort(titles.begin(), titles.end(), [&](const QString& a, const QString& b) {
    const int c = collator.compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  for (const QString& title : titles) add(title, keyForTitle.value(title));
  popup->setCurrentIndex(-1);
  for (int i = 0; i < popup->count(); ++i)
    if (vkm::itemToolTip(popup, i) == selectedTEMPForMenuBar_) {
      popup->setCurrentIndex(i);
      break;
    }
}

void VKMViewsControllerTEMP::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    if (isTodayExtention()) return;
    const QVariantMap selected = modelData().value(temp::kSelectedSensor).toMap();
    if (grapharrayobj) grapharrayobj->addNewValue(vkm::sensors::value(selected, vkm::sensors::kPercentage) * 100.0f);
    if (auto* v = statusbarview()) v->updateView();
    if (auto* v = statusbarcompactview()) v->updateView();
    if (auto* v = statusbarExpandedViewXCODEFBUG()) v->updateView();
    if (auto* v = preferenceNotificationview()) v->updateNotificationStatus();
  });
}
