/*
 * Connects the GPU module's settings controls, its stored preferences and its views. Loading goes
 * from storage to the controls and on to notifications, while a user's action goes from the
 * control to storage and a notification. The views follow those notifications and do not read the
 * controls. The chosen GPU is kept as a key, announced by a signal when it changes and matched
 * against the model whenever the pop-up is rebuilt. Model updates pass through updateViews, which
 * adds to the history and then refreshes the views on the main queue.
 */
#include "modules/gpu/VKMViewsControllerGPU.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMConstants.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

TV_REGISTER_CLASS(VKMViewsControllerGPU)

VKMViewsControllerGPU::~VKMViewsControllerGPU() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

// The handlers capture this; the destructor removes them all.
void VKMViewsControllerGPU::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, vkm::kModulesViewFrameDidChanged, [this](const tv::Notification&) { updateViews(); });
  center.addObserver(this, gpu::kNeedToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelectedGPU(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

void VKMViewsControllerGPU::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

void VKMViewsControllerGPU::setSelectedGPUForMenuBar(const QString& key) {
  // An unchanged key ends here, so callers may set it repeatedly without the signal being sent
  // again.
  if (key == selectedGPUForMenuBar_) return;
  selectedGPUForMenuBar_ = key;
  Q_EMIT selectedGPUForMenuBarChanged(key);
}

// Each stored value is put into its control first, and then preferenceChanged posts whatever the
// control shows. With nothing stored, the control's preset is posted, so the views still get a
// value.
void VKMViewsControllerGPU::loadPreferences() {
  qint64 v = 0;
  if (storedIntegerSetting(gpu::kPrefMenuBarText, &v))
    vkm::selectCellWithTag(matrixButtonMenuBarText, v == 3 ? 0 : v);  // 3 was a type of older versions
  preferenceChanged(matrixButtonMenuBarText);
  if (storedIntegerSetting(gpu::kPrefMenuBarTextRealText, &v))
    vkm::selectCellWithTag(matrixButtonMenuBarTextRealText, v);
  preferenceChanged(matrixButtonMenuBarTextRealText);
  // Default for when no mask is stored: 7 shows all parts and 6 leaves out the text. It depends on
  // the matrix set just above, and on storedIntegerSetting leaving mask alone when it finds
  // nothing.
  qint64 mask = vkm::isCellWithTagSelected(matrixButtonMenuBarTextRealText, 1) ? 6 : 7;
  storedIntegerSetting(gpu::kPrefSubItems, &mask);
  if (showGauge) showGauge->setState((mask & gpu::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & gpu::kSubItemName) ? 1 : 0);
  // Builds the mask again from the controls and posts it. The text bit therefore follows the
  // matrix, not the stored mask.
  selectSubItemsDisplayed();
  const QVariant selected = storedSetting(gpu::kPrefSelectedGPU);
  // A stored value of another type is ignored and the current key stays.
  if (selected.typeId() == QMetaType::QString) setSelectedGPUForMenuBar(selected.toString());
  if (storedIntegerSetting(gpu::kPrefGaugeType, &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);
}

// Posts the control's value under the notification that belongs to it. A null control or one not
// listed here posts nothing.
void VKMViewsControllerGPU::preferenceChanged(QObject* control) {
  if (!control) return;
  const qint64 value = valueOfControl(control);
  QString name;
  if (control == popupGaugeType)
    name = gpu::kMenuBarGaugeType;
  else if (control == matrixButtonMenuBarTextRealText)
    name = gpu::kMenuBarTextRealText;
  else if (control == matrixButtonMenuBarText)
    name = gpu::kMenuBarText;
  if (!name.isEmpty()) tv::NotificationCenter::defaultCenter().post(name, value);
}

// Derives the mask from the controls' present state, posts it and returns it so that the caller
// can store the same number. A missing check box counts as off.
qint64 VKMViewsControllerGPU::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::isCellWithTagSelected(matrixButtonMenuBarTextRealText, 0)) mask |= gpu::kSubItemText;
  if (showGauge && showGauge->state()) mask |= gpu::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= gpu::kSubItemName;
  tv::NotificationCenter::defaultCenter().post(gpu::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerGPU::actionMatrixButtonMenuBarText(QObject*) {
  const qint64 tag = vkm::selectedCellTag(matrixButtonMenuBarText);
  storeSetting(tag, gpu::kPrefMenuBarText);
  storeSetting(selectSubItemsDisplayed(), gpu::kPrefSubItems);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarText, tag);
}

void VKMViewsControllerGPU::actionMatrixButtonMenuBarTextRealText(QObject*) {
  const qint64 tag = vkm::selectedCellTag(matrixButtonMenuBarTextRealText);
  storeSetting(tag, gpu::kPrefMenuBarTextRealText);
  // Computed after the click has changed the matrix, because its cell 0 decides whether the text
  // is part of the mask.
  storeSetting(selectSubItemsDisplayed(), gpu::kPrefSubItems);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarTextRealText, tag);
}

void VKMViewsControllerGPU::actionSelectShowLabel3Letters(QObject*) {
  // The check boxes are read when the deferred block runs, not at the time of the call.
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), gpu::kPrefSubItems); });
}

void VKMViewsControllerGPU::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), gpu::kPrefSubItems); });
}

// The tag is read and posted at once so the gauge changes immediately. Only the storing is
// deferred, with the tag captured by value.
void VKMViewsControllerGPU::actionSelectGaugeType(QObject*) {
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarGaugeType, tag);
  afterGlobalHop([this, tag] { storeSetting(tag, gpu::kPrefGaugeType); });
}

// Handles the choice of a GPU. The key is read from the item's tooltip, because the visible title
// is made for display and does not identify the GPU.
void VKMViewsControllerGPU::actionChangeFansForMenuBar(QObject*) {
  const QString key = popBtnDiskToDisplayInMenuBar
                          ? vkm::itemToolTip(popBtnDiskToDisplayInMenuBar, popBtnDiskToDisplayInMenuBar->currentIndex())
                          : QString();
  // The model follows from its next update.
  setSelectedGPUForMenuBar(key);
  // An empty key is not stored, so it cannot overwrite an earlier choice. The forced update is
  // posted after the storing.
  afterGlobalHop([this, key] {
    if (!key.isEmpty()) storeSetting(key, gpu::kPrefSelectedGPU);
    tv::NotificationCenter::defaultCenter().post(gpu::kForceUpdate);
  });
}

// Rebuilds the pop-up from the model and selects the chosen GPU again, since clearing it loses the
// current item.
void VKMViewsControllerGPU::updatePopUpSelectedGPU() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  const QVariantMap gpus = modelData().value(gpu::kGpus).toMap();
  const QString selected = selectedGPUForMenuBar_;
  popup->clear();
  bool matched = false;
  // A GPU without a model name gets a readable title, told apart from the
  // others by a number, not by its PCI slot.
  const QMap<QString, QString> titles = VKMGPUValues::titles(gpus);
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it) {
    popup->addItem(titles.value(it.key()));
    // The key travels with the item as its tooltip; the search below and
    // actionChangeFansForMenuBar read it back from there.
    popup->setItemData(popup->count() - 1, it.key(), Qt::ToolTipRole);
    if (!selected.isEmpty() && it.key() == selected) matched = true;
  }
  // Without any GPU there is nothing to choose: the pop-up says so.
  popup->setEnabled(!gpus.isEmpty());
  if (gpus.isEmpty()) popup->addItem(QStringLiteral("-"));
  // If the chosen GPU is not listed, the first key takes over. The map is sorted by key, so this
  // is also the pop-up's first item. The fallback is not written to the preferences here.
  if (selected.isEmpty() || !matched) {
    // A stored choice stays while no GPU is listed.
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
  // The controller may be destroyed before the queued block runs; the QPointer is null then and
  // the block ends.
  QPointer<VKMViewsControllerGPU> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    // In the extension only its own three views are refreshed, and no history sample is added.
    if (self->isTodayExtention()) {
      if (auto* v = self->statusbarTodayExpandedview()) v->updateView();
      if (auto* v = self->statusbarTodayCompactview()) v->updateView();
      if (auto* v = self->statusbarTodayOverviewview()) v->updateView();
      return;
    }
    const QVariantMap data = self->modelData();
    // The history follows the chosen GPU's utilisation; a GPU that publishes
    // none adds no sample.
    const std::optional<double> busy = VKMGPUValues::utilization(data.value(gpu::kSelectedGpu).toMap());
    // Added before the views refresh, so the graphs can draw the newest sample in the same pass.
    // The test is for the presence of a reading, so 0 is recorded like any other figure.
    if (busy && self->grapharrayobj) self->grapharrayobj->addNewValue(static_cast<float>(*busy));
    if (auto* v = self->statusbarview()) v->updateView();
    if (auto* v = self->statusbarcompactview()) v->updateView();
    if (auto* v = self->statusbarExpandedview()) v->updateView();
    if (auto* v = self->preferenceNotificationview()) v->updateNotificationStatus();
  });
}
