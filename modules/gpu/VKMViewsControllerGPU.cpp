#include "modules/gpu/VKMViewsControllerGPU.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

TV_REGISTER_CLASS(VKMViewsControllerGPU)

namespace {
// A stored integer setting; false when nothing usable is stored.
bool storedInteger(const QVariant& value, qint64* out) {
  if (!value.isValid()) return false;
  bool ok = false;
  const qint64 v = value.toLongLong(&ok);
  if (!ok) return false;
  *out = v;
  return true;
}
}  // namespace

VKMViewsControllerGPU::~VKMViewsControllerGPU() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerGPU::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, vkm::kModulesViewFrameDidChanged, [this](const tv::Notification&) { updateViews(); });
  center.addObserver(this, gpu::kNeedToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelectedGPU(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

void VKMViewsControllerGPU::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

void VKMViewsControllerGPU::setSelectedGPUForMenuBar(const QString& key) {
  if (key == selectedGPUForMenuBar_) return;
  selectedGPUForMenuBar_ = key;
  Q_EMIT selectedGPUForMenuBarChanged(key);
}

void VKMViewsControllerGPU::store(const QVariant& value, const QString& key) {
  if (VKMPreferencesForModules* s = vkmPreferencesDefault(); s && value.isValid())
    s->setObject(value, key, bundleIdentifier());
}

void VKMViewsControllerGPU::afterGlobalHop(std::function<void()> fn) {
  QPointer<VKMViewsControllerGPU> self(this);
  tv::dispatch::globalAsync([self, fn = std::move(fn)] {
    tv::dispatch::mainAsync([self, fn] {
      if (self) fn();
    });
  });
}

void VKMViewsControllerGPU::loadPreferences() {
  VKMPreferencesForModules* s = vkmPreferencesDefault();
  const QString id = bundleIdentifier();
  auto stored = [s, &id](const QString& key) { return s ? s->objectForKey(key, id) : QVariant(); };
  qint64 v = 0;
  if (storedInteger(stored(gpu::kPrefMenuBarText), &v))
    vkm::selectCellWithTag(matrixButtonMenuBarText, v == 3 ? 0 : v);  // 3 was a type of older versions
  preferenceChanged(matrixButtonMenuBarText);
  if (storedInteger(stored(gpu::kPrefMenuBarTextRealText), &v))
    vkm::selectCellWithTag(matrixButtonMenuBarTextRealText, v);
  preferenceChanged(matrixButtonMenuBarTextRealText);
  qint64 mask = vkm::isCellWithTagSelected(matrixButtonMenuBarTextRealText, 1) ? 6 : 7;
  storedInteger(stored(gpu::kPrefSubItems), &mask);
  if (showGauge) showGauge->setState((mask & gpu::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & gpu::kSubItemName) ? 1 : 0);
  selectSubItemsDisplayed();
  const QVariant selected = stored(gpu::kPrefSelectedGPU);
  if (selected.typeId() == QMetaType::QString) setSelectedGPUForMenuBar(selected.toString());
  if (storedInteger(stored(gpu::kPrefGaugeType), &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);
}

void VKMViewsControllerGPU::preferenceChanged(QObject* control) {
  if (!control) return;
  qint64 value = 0;
  if (auto* matrix = qobject_cast<tv::Matrix*>(control))
    value = vkm::selectedCellTag(matrix);
  else if (auto* popup = qobject_cast<tv::PopUpButton*>(control))
    value = vkm::selectedTag(popup);
  else if (auto* button = qobject_cast<tv::Button*>(control))
    value = button->state();
  QString name;
  if (control == popupGaugeType)
    name = gpu::kMenuBarGaugeType;
  else if (control == matrixButtonMenuBarTextRealText)
    name = gpu::kMenuBarTextRealText;
  else if (control == matrixButtonMenuBarText)
    name = gpu::kMenuBarText;
  if (!name.isEmpty()) tv::NotificationCenter::defaultCenter().post(name, value);
}

qint64 VKMViewsControllerGPU::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::isCellWithTagSelected(matrixButtonMenuBarTextRealText, 0)) mask |= gpu::kSubItemText;
  if (showGauge && showGauge->state()) mask |= gpu::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= gpu::kSubItemName;
  tv::NotificationCenter::defaultCenter().post(gpu::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerGPU::selectMattrixButton(tv::Matrix* matrix, qint64 tag) {
  if (!matrix) return;
  for (tv::Button* cell : matrix->cells()) cell->setChecked(false);
  vkm::selectCellWithTag(matrix, tag);
}

void VKMViewsControllerGPU::actionMatrixButtonMenuBarText(QObject*) {
  const qint64 tag = vkm::selectedCellTag(matrixButtonMenuBarText);
  store(tag, gpu::kPrefMenuBarText);
  store(selectSubItemsDisplayed(), gpu::kPrefSubItems);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarText, tag);
}

void VKMViewsControllerGPU::actionMatrixButtonMenuBarTextRealText(QObject*) {
  const qint64 tag = vkm::selectedCellTag(matrixButtonMenuBarTextRealText);
  store(tag, gpu::kPrefMenuBarTextRealText);
  store(selectSubItemsDisplayed(), gpu::kPrefSubItems);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarTextRealText, tag);
}

void VKMViewsControllerGPU::actionSelectShowLabel3Letters(QObject*) {
  afterGlobalHop([this] { store(selectSubItemsDisplayed(), gpu::kPrefSubItems); });
}

void VKMViewsControllerGPU::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { store(selectSubItemsDisplayed(), gpu::kPrefSubItems); });
}

void VKMViewsControllerGPU::actionSelectGaugeType(QObject*) {
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarGaugeType, tag);
  afterGlobalHop([this, tag] { store(tag, gpu::kPrefGaugeType); });
}

void VKMViewsControllerGPU::actionChangeFansForMenuBar(QObject*) {
  const QString key = popBtnDiskToDisplayInMenuBar
                          ? vkm::itemToolTip(popBtnDiskToDisplayInMenuBar, popBtnDiskToDisplayInMenuBar->currentIndex())
                          : QString();
  // The model follows from its next update.
  setSelectedGPUForMenuBar(key);
  afterGlobalHop([this, key] {
    if (!key.isEmpty()) store(key, gpu::kPrefSelectedGPU);
    tv::NotificationCenter::defaultCenter().post(gpu::kForceUpdate);
  });
}

void VKMViewsControllerGPU::updatePopUpSelectedGPU() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  const QVariantMap gpus = modelData().value(gpu::kGpus).toMap();
  const QString selected = selectedGPUForMenuBar_;
  popup->clear();
  bool matched = false;
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it) {
    const QString name = it.value().toMap().value(gpu::kVendorFullName).toString();
    // A GPU without a model name is told apart by its slot.
    popup->addItem(name.isEmpty() ? it.key() : name);
    popup->setItemData(popup->count() - 1, it.key(), Qt::ToolTipRole);
    if (!selected.isEmpty() && it.key() == selected) matched = true;
  }
  if (selected.isEmpty() || !matched) {
    // Without any GPU listed there is nothing to choose: a stored choice stays.
    if (!gpus.isEmpty()) setSelectedGPUForMenuBar(gpus.firstKey());
    return;
  }
  for (int i = 0; i < popup->count(); ++i)
    if (vkm::itemToolTip(popup, i) == selected) {
      popup->setCurrentIndex(i);
      break;
    }
}

void VKMViewsControllerGPU::updateViews() {
  QPointer<VKMViewsControllerGPU> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->isTodayExtention()) {
      if (auto* v = self->statusbarTodayExpandedview()) v->updateView();
      if (auto* v = self->statusbarTodayCompactview()) v->updateView();
      if (auto* v = self->statusbarTodayOverviewview()) v->updateView();
      return;
    }
    const QVariantMap data = self->modelData();
    // The history follows the chosen GPU's utilisation.
    if (!data.isEmpty() && self->grapharrayobj)
      self->grapharrayobj->addNewValue(data.value(gpu::kSelectedGpu).toMap().value(gpu::kDeviceUtilization).toFloat());
    if (auto* v = self->statusbarview()) v->updateView();
    if (auto* v = self->statusbarcompactview()) v->updateView();
    if (auto* v = self->statusbarExpandedview()) v->updateView();
    if (auto* v = self->preferenceNotificationview()) v->updateNotificationStatus();
  });
}
