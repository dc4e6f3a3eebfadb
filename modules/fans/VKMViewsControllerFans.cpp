#include "modules/fans/VKMViewsControllerFans.h"

#include "common/kit/VKMControlTags.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

TV_REGISTER_CLASS(VKMViewsControllerFans)

namespace {
void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, value); }
}  // namespace

VKMViewsControllerFans::~VKMViewsControllerFans() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerFans::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, fans::kNeedToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelectedFans(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived, [this](const tv::Notification&) { loadPreferences(); });
}

void VKMViewsControllerFans::setSelectedFansForMenuBar(const QString& key) {
  if (key == selectedFansForMenuBar_) return;
  selectedFansForMenuBar_ = key;
  Q_EMIT selectedFansForMenuBarChanged(key);
}

void VKMViewsControllerFans::loadPreferences() {
  qint64 v = 0;
  if (storedIntegerSetting(fans::kPrefMenuBarText, &v)) vkm::selectCellWithTag(matrixButtonMenuBarText, v);
  preferenceChanged(matrixButtonMenuBarText);
  qint64 mask = fans::kSubItemGauge | fans::kSubItemName;
  storedIntegerSetting(fans::kPrefSubItems, &mask);
  qint64 graph = 0;
  storedIntegerSetting(fans::kPrefShowGraph, &graph);
  if (btnShowGraph) btnShowGraph->setState(graph ? 1 : 0);
  preferenceChanged(btnShowGraph);
  if (showGauge) showGauge->setState((mask & fans::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & fans::kSubItemName) ? 1 : 0);
  selectSubItemsDisplayed();
  const QVariant selected = storedSetting(fans::kPrefSelected);
  if (selected.typeId() == QMetaType::QString) setSelectedFansForMenuBar(selected.toString());
  if (storedIntegerSetting(fans::kPrefGaugeType, &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);
}

void VKMViewsControllerFans::preferenceChanged(QObject* control) {
  if (!control) return;
  const qint64 value = valueOfControl(control);
  QString name;
  if (control == popupGaugeType)
    name = fans::kMenuBarGaugeType;
  else if (control == matrixButtonMenuBarText)
    name = fans::kMenuBarText;
  else if (control == btnShowGraph)
    name = fans::kShowGraph;
  if (!name.isEmpty()) post(name, value);
}

qint64 VKMViewsControllerFans::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::selectedCellTag(matrixButtonMenuBarText) != fans::kTextNone) mask |= fans::kSubItemText;
  if (showGauge && showGauge->state()) mask |= fans::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= fans::kSubItemName;
  post(fans::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerFans::actionChangeFansForMenuBar(QObject*) {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  const QString key = popup ? vkm::itemToolTip(popup, popup->currentIndex()) : QString();
  if (key.isEmpty()) return;
  storeFromGlobalQueue(key, fans::kPrefSelected, [this, key] { setSelectedFansForMenuBar(key); });
}

void VKMViewsControllerFans::actionMatrixButtonMenuBarText(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixButtonMenuBarText), fans::kPrefMenuBarText);
  storeSetting(selectSubItemsDisplayed(), fans::kPrefSubItems);
  preferenceChanged(matrixButtonMenuBarText);
}

void VKMViewsControllerFans::actionSelectShowLabel3Letters(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), fans::kPrefSubItems); });
}

void VKMViewsControllerFans::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), fans::kPrefSubItems); });
}

void VKMViewsControllerFans::actionSelectShowGraph(QObject*) {
  preferenceChanged(btnShowGraph);
  const qint64 state = btnShowGraph ? btnShowGraph->state() : 0;
  afterGlobalHop([this, state] { storeSetting(state, fans::kPrefShowGraph); });
}

void VKMViewsControllerFans::actionSelectGaugeType(QObject*) {
  preferenceChanged(popupGaugeType);
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  afterGlobalHop([this, tag] { storeSetting(tag, fans::kPrefGaugeType); });
}

void VKMViewsControllerFans::updatePopUpSelectedFans() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  popup->clear();
  auto add = [popup](const QString& title, const QString& key) {
    popup->addItem(title);
    popup->setItemData(popup->count() - 1, key, Qt::ToolTipRole);
  };
  add(VKMLoc(QStringLiteral("Fan with highest rpm")), fans::kMaxFansValue);
  const QVariantMap data = modelData();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it)
    if (it.key() != fans::kSelectedFan) add(VKMLoc(it.value().toMap().value(vkm::sensors::kTitle).toString()), it.key());
  popup->setCurrentIndex(-1);
  for (int i = 0; i < popup->count(); ++i)
    if (vkm::itemToolTip(popup, i) == selectedFansForMenuBar_) {
      popup->setCurrentIndex(i);
      break;
    }
}

void VKMViewsControllerFans::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    if (isTodayExtention()) return;
    const QVariantMap data = modelData();
    // No graph point while there is nothing to show (no reply, or none now).
    if (!data.isEmpty() && grapharrayobj) {
      const QVariantMap selected = data.value(fans::kSelectedFan).toMap();
      grapharrayobj->addNewValue(vkm::sensors::value(selected, vkm::sensors::kPercentage) * 100.0f);
    }
    if (auto* v = statusbarview()) v->updateView();
    if (auto* v = statusbarcompactview()) v->updateView();
    if (auto* v = statusbarExpandedview()) v->updateView();
    if (auto* v = preferenceNotificationview()) v->updateNotificationStatus();
  });
}
