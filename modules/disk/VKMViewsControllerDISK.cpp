/*
 * Links the disk settings controls with the stored settings and with the notifications that the
 * disk views observe. loadPreferences moves stored values into the controls and posts them; the
 * user actions store and post in the same way. Both go through preferenceChanged and
 * selectSubItemsDisplayed, which read what the controls show at that moment, so a control has to
 * be set before they are called. updatePopUpSelectedDisks refills the volume list from the model,
 * and updateViews passes new figures on to the views and the alert check.
 */
#include "modules/disk/VKMViewsControllerDISK.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDiskPermissions.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"
#include "platform/gui/FileDialogColumns.h"
#include "platform/gui/WindowHints.h"

#include <QFileDialog>
#include <optional>

TV_REGISTER_CLASS(VKMViewsControllerDISK)

namespace {

// rowsForMaxTag has no case for this tag, so it falls to the default of 1000 rows, in effect no
// limit.
constexpr qint64 kMaxTagAll = 6;

void post(const QString& name, const QVariant& object = {}) {
  tv::NotificationCenter::defaultCenter().post(name, object);
}

}  // namespace

// The hue is a fraction of the colour circle: 7/9 is 280 degrees, a violet of about red 170, green
// 0, blue 255.
QColor VKMViewsControllerDISK::defaultReadColor() { return QColor::fromHsvF(7.0f / 9.0f, 1.0f, 1.0f, 1.0f).toRgb(); }
// 7/12 of the circle is 210 degrees, a blue of about red 0, green 128, blue 255.
QColor VKMViewsControllerDISK::defaultWriteColor() { return QColor::fromHsvF(7.0f / 12.0f, 1.0f, 1.0f, 1.0f).toRgb(); }

// A tag is a position in the pop-up, not a row count: tag 3 means 4 rows and tag 5 means 8.
qint64 VKMViewsControllerDISK::rowsForMaxTag(qint64 tag) {
  switch (tag) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 6;
    case 5: return 8;
    default: return 1000;
  }
}

VKMViewsControllerDISK::~VKMViewsControllerDISK() {
  // The observers hold a plain this pointer, so they have to go before the object does.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  // The panel can have no parent, or a window that outlives this controller, so it is deleted
  // here; a null pointer makes this a no-op.
  delete grantPanel_.data();
}

void VKMViewsControllerDISK::awakeFromNib() {
  VKMGenericViewController::awakeFromNib();
  for (KPColorWell* well : {colorWellRead.data(), colorWellWrite.data()})
    if (well) {
      well->setSizeType(0);
      well->setIsShowAlpha(true);
      well->initcontrol();
    }
}

void VKMViewsControllerDISK::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, disk::kNeedToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelectedDisks(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
  center.addObserver(this, vkm::kModulesViewFrameDidChanged, [this](const tv::Notification&) { updateViews(); });
}

// Reloads everything, which also posts the settings again and so brings the views up to date.
void VKMViewsControllerDISK::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

void VKMViewsControllerDISK::setSelectedVolumeForMenuBar(const QString& uuid) {
  // An unchanged identifier emits no signal, so loading the settings again or refilling the pop-up
  // does not disturb the listeners.
  if (uuid == selectedVolumeForMenuBar_) return;
  selectedVolumeForMenuBar_ = uuid;
  Q_EMIT selectedVolumeForMenuBarChanged(uuid);
}

// Reads the control's value, finds the notification that belongs to it and posts the two together.
// A gauge pop-up at tag 1, for instance, posts kMenuBarGaugeType with 1, which the menu-bar view
// turns into gauge type 2. The value is also returned, even for a control that has no
// notification.
qint64 VKMViewsControllerDISK::preferenceChanged(QObject* control) {
  // A missing outlet posts nothing, so the views keep the setting they have.
  if (!control) return 0;
  const qint64 value = valueOfControl(control);
  QString name;
  if (control == popupGaugeType)
    name = disk::kMenuBarGaugeType;
  else if (control == matrixButtonMenuBarDisplay)
    name = disk::kMenuBarType;
  else if (control == popBtnDiskActivityStyle)
    name = disk::kActivityIndStyle;
  else if (control == matrixButtonColoring)
    name = disk::kActivityIndColoringStyle;
  else if (control == matrixButtonMenuBarText)
    name = disk::kMenuBarText;
  else if (control == btnEjectAllInOneShot)
    name = disk::kEjectAllOneShot;
  else if (control == btnShowGraph)
    name = disk::kShowGraph;
  else if (control == popupGraphType)
    name = disk::kGraphType;
  else if (control == popupDataType)
    name = disk::kDataType;
  if (!name.isEmpty()) post(name, value);
  return value;
}

// Builds the mask of visible parts from the controls, posts it and returns it for storing. Gauge
// and name have boxes of their own, while text and activity follow from their style controls not
// being at "none". With the gauge box off, the name box on, a percentage text and no activity
// style, the mask is kSubItemName with kSubItemText.
qint64 VKMViewsControllerDISK::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (showGauge && showGauge->state()) mask |= disk::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= disk::kSubItemName;
  if (!vkm::isCellWithTagSelected(matrixButtonMenuBarText, disk::kMenuBarTextNone)) mask |= disk::kSubItemText;
  if (vkm::selectedTag(popBtnDiskActivityStyle) != disk::kActivityStyleNone) mask |= disk::kSubItemActivity;
  post(disk::kIconSubItemsChanged, mask);
  return mask;
}

// Posts the well's colour and returns it encoded for storing. Empty bytes mean that the sender was
// no colour well or had no valid colour, and then nothing is posted.
QByteArray VKMViewsControllerDISK::changeColorForArrow(QObject* well) {
  auto* w = qobject_cast<KPColorWell*>(well);
  if (!w) return {};
  const QColor color = w->color().toRgb();
  if (!color.isValid()) return {};
  // Any well other than the read one counts as the write well.
  post(w == colorWellRead ? disk::kArrowColorRead : disk::kArrowColorWrite, QVariant::fromValue(color));
  return tv::colorData::encode(color);
}

void VKMViewsControllerDISK::colorWellActionSetup() {
  for (KPColorWell* well : {colorWellRead.data(), colorWellWrite.data()})
    if (well) {
      well->setTarget(this);
      // The text names actionChangeColorWellValue, so renaming that method means changing it here
      // as well.
      well->setAction("actionChangeColorWellValue:");
    }
}

void VKMViewsControllerDISK::updateViewAsDiskChanged() {
  // What travels is the row count, not the tag, so the receivers need not know the pop-up's
  // numbering.
  post(disk::kMaxNumberOfDisk, rowsForMaxTag(vkm::selectedTag(popBtnMaxOfNumberDisks)));
}

void VKMViewsControllerDISK::updateIndicatorDependency() {
  if (!btnShowGraph) return;
  if (vkm::selectedTag(popBtnDiskActivityStyle) != disk::kActivityStyleNone) {
    // Only the box is enabled again; its earlier tick is not restored, since switching the
    // activity off also cleared the stored value.
    btnShowGraph->setEnabled(true);
    return;
  }
  // Without the activity sampler there is nothing to draw.
  btnShowGraph->setEnabled(false);
  btnShowGraph->setState(0);
  // Stored as well as shown, or the next loadPreferences would read the old tick back.
  storeSetting(qint64(0), disk::kPrefShowGraph);
  post(disk::kShowGraph, qint64(0));
}

// Brings the controls to the stored settings and posts the results, in an order that matters: the
// default parts depend on the text choice, the mask on the activity style, and the graph box on
// both its own setting and that style.
void VKMViewsControllerDISK::loadPreferences() {
  // v is shared by the steps. Where it gets a default first, the control is set either way; where
  // the lookup is tested, an absent setting leaves the control as it is and the value left from an
  // earlier step is not used.
  qint64 v = 0;

  // 1. Rows of the panels.
  v = 2;
  storedIntegerSetting(disk::kPrefMaxNumberOfDisks, &v);
  // A tag no item carries stands for "All", as it counts.
  if (!vkm::selectItemWithTag(popBtnMaxOfNumberDisks, v)) vkm::selectItemWithTag(popBtnMaxOfNumberDisks, kMaxTagAll);
  updateViewAsDiskChanged();

  // 2, 3. What the menu bar shows.
  if (storedIntegerSetting(disk::kPrefMenuBarDisplay, &v)) vkm::selectCellWithTag(matrixButtonMenuBarDisplay, v);
  preferenceChanged(matrixButtonMenuBarDisplay);
  if (storedIntegerSetting(disk::kPrefMenuBarText, &v)) vkm::selectCellWithTag(matrixButtonMenuBarText, v);
  preferenceChanged(matrixButtonMenuBarText);

  // 4. The parts of the item.
  v = vkm::isCellWithTagSelected(matrixButtonMenuBarText, disk::kMenuBarTextNone) ? 6 : 7;
  storedIntegerSetting(disk::kPrefSubItemsDisplayed, &v);
  // Only the gauge and name bits are taken from the stored mask; selectSubItemsDisplayed works out
  // the text and activity bits from their own controls.
  if (showGauge) showGauge->setState((v & disk::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((v & disk::kSubItemName) ? 1 : 0);
  selectSubItemsDisplayed();

  // 5. One-click eject.
  if (bool on = false; storedBoolSetting(disk::kPrefEjectOneClick, &on) && btnEjectAllInOneShot)
    btnEjectAllInOneShot->setState(on ? 1 : 0);
  preferenceChanged(btnEjectAllInOneShot);

  // 6. The volume of the menu bar.
  const QVariant selected = storedSetting(disk::kPrefSelectedDiskForMenuBar);
  // A setting that is absent or not a string leaves the held volume alone. Whether that volume is
  // present is checked later, in updatePopUpSelectedDisks.
  if (selected.typeId() == QMetaType::QString) setSelectedVolumeForMenuBar(selected.toString());

  // 7. Gauge.
  if (storedIntegerSetting(disk::kPrefGaugeType, &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);

  // 8. Activity style, then the parts again with it in place.
  v = disk::kActivityStyleNone;
  storedIntegerSetting(disk::kPrefActivityStyle, &v);
  vkm::selectItemWithTag(popBtnDiskActivityStyle, v);
  preferenceChanged(popBtnDiskActivityStyle);
  selectSubItemsDisplayed();

  // 9 to 11. The arrow colours. The wells get them with no target, so loading
  // sends no action (and writes nothing); the target comes after.
  const auto colorOr = [this](const QString& key, const QColor& fallback) {
    const QVariant data = storedSetting(key);
    if (!data.isValid()) return std::optional<QColor>(fallback);
    // Stored data that does not decode gives no colour: the well keeps its own.
    return data.typeId() == QMetaType::QByteArray ? tv::colorData::decode(data.toByteArray()) : std::nullopt;
  };
  for (KPColorWell* well : {colorWellRead.data(), colorWellWrite.data()})
    if (well) well->setTarget(nullptr);
  if (colorWellRead) {
    if (const auto c = colorOr(disk::kPrefArrowReadColor, defaultReadColor())) colorWellRead->setColor(*c);
    // Called even when the well kept its own colour, so that the arrows are drawn in the colour
    // the well shows.
    changeColorForArrow(colorWellRead);
  }
  if (colorWellWrite) {
    if (const auto c = colorOr(disk::kPrefArrowWriteColor, defaultWriteColor())) colorWellWrite->setColor(*c);
    changeColorForArrow(colorWellWrite);
  }
  colorWellActionSetup();

  // 12 to 14. Colouring, graph, graph type.
  if (storedIntegerSetting(disk::kPrefIndColoringStyle, &v)) vkm::selectCellWithTag(matrixButtonColoring, v);
  preferenceChanged(matrixButtonColoring);
  if (bool on = false; storedBoolSetting(disk::kPrefShowGraph, &on) && btnShowGraph) btnShowGraph->setState(on ? 1 : 0);
  preferenceChanged(btnShowGraph);
  if (storedIntegerSetting(disk::kPrefGraphStyle, &v)) vkm::selectItemWithTag(popupGraphType, v);
  preferenceChanged(popupGraphType);

  // 15. Bytes or operations.
  v = 0;
  storedIntegerSetting(disk::kPrefDataType, &v);
  vkm::selectItemWithTag(popupDataType, v);

  // 16. The folder grant.
  const QVariant grant = storedSetting(disk::kPrefDiskPermission);
  // Only stored bytes replace the grant now held; an absent setting leaves it in place.
  if (grant.typeId() == QMetaType::QByteArray) VKMDiskPermissions::sharedInstance().setBookmarkData(grant.toByteArray());

  // 17.
  preferenceChanged(popupDataType);
  // Comes last because it needs the activity style and the graph box already loaded: with the
  // style at "none" it takes back a tick that step 13 has just set and posted.
  updateIndicatorDependency();
}

// Refills the pop-up from the model's volumes and settles which of them is selected. The
// identifier is kept as each item's tool tip, where actionChangeVolumeForMenuBar reads it back,
// because two volumes can have the same name.
void VKMViewsControllerDISK::updatePopUpSelectedDisks() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  popup->clear();
  const QVariantList disks = modelData().value(disk::kDisks).toList();
  QString rootUUID;
  bool matched = false;
  for (const QVariant& v : disks) {
    const QVariantMap record = v.toMap();
    const QString uuid = record.value(disk::kVolumeUUID).toString();
    popup->addItem(record.value(disk::kName).toString());
    // The item just added is the last one, hence count minus 1. A volume without an identifier
    // gets no tool tip.
    if (!uuid.isEmpty()) popup->setItemData(popup->count() - 1, uuid, Qt::ToolTipRole);
    if (record.value(disk::kPath).toString() == QLatin1String("/")) rootUUID = uuid;
    if (!selectedVolumeForMenuBar_.isEmpty() && uuid == selectedVolumeForMenuBar_) matched = true;
  }
  // The setting keeps the old choice until the user chooses again.
  if (selectedVolumeForMenuBar_.isEmpty() || !matched) setSelectedVolumeForMenuBar(rootUUID);
  for (int i = 0; i < popup->count(); ++i)
    if (vkm::itemToolTip(popup, i) == selectedVolumeForMenuBar_) {
      // The first item with the identifier wins, so a volume listed twice selects its first entry.
      popup->setCurrentIndex(i);
      break;
    }
}

void VKMViewsControllerDISK::actionChangeMaxNumberOfDisks(QObject*) {
  afterGlobalHop([this] {
    // The tag is read inside the block, so what gets stored is the choice at the time the block
    // runs.
    storeSetting(vkm::selectedTag(popBtnMaxOfNumberDisks), disk::kPrefMaxNumberOfDisks);
    updateViewAsDiskChanged();
  });
}

void VKMViewsControllerDISK::actionMatrixButtonMenuBarDisplay(QObject*) {
  afterGlobalHop([this] {
    storeSetting(vkm::selectedCellTag(matrixButtonMenuBarDisplay), disk::kPrefMenuBarDisplay);
    preferenceChanged(matrixButtonMenuBarDisplay);
  });
}

void VKMViewsControllerDISK::actionMatrixButtonMenuBarText(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixButtonMenuBarText), disk::kPrefMenuBarText);
  // The text choice also decides the text bit of the mask, so the mask is stored with it: choosing
  // "none" drops kSubItemText.
  storeSetting(selectSubItemsDisplayed(), disk::kPrefSubItemsDisplayed);
  preferenceChanged(matrixButtonMenuBarText);
}

void VKMViewsControllerDISK::actionSelectShowLabel3Letters(QObject*) {
  // The name and gauge boxes share one stored mask, so either action works it out afresh from all
  // the controls instead of changing a single bit.
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), disk::kPrefSubItemsDisplayed); });
}

void VKMViewsControllerDISK::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), disk::kPrefSubItemsDisplayed); });
}

void VKMViewsControllerDISK::actionButtonEjectOneShot(QObject*) {
  // A missing box is stored as 0, that is, off.
  storeSetting(qint64(btnEjectAllInOneShot ? btnEjectAllInOneShot->state() : 0), disk::kPrefEjectOneClick);
  preferenceChanged(btnEjectAllInOneShot);
}

void VKMViewsControllerDISK::actionSelectGaugeType(QObject*) {
  afterGlobalHop([this] {
    storeSetting(vkm::selectedTag(popupGaugeType), disk::kPrefGaugeType);
    preferenceChanged(popupGaugeType);
  });
}

// The views and the graph box follow at once and only the store waits for the hop. Choosing "none"
// posts the style, clears and disables the graph box, and then posts a mask without the activity
// part.
void VKMViewsControllerDISK::actionSelectDiskActivityStyle(QObject*) {
  preferenceChanged(popBtnDiskActivityStyle);
  updateIndicatorDependency();
  selectSubItemsDisplayed();
  afterGlobalHop([this] { storeSetting(vkm::selectedTag(popBtnDiskActivityStyle), disk::kPrefActivityStyle); });
}

void VKMViewsControllerDISK::actionMatrixButtonColoring(QObject*) {
  afterGlobalHop([this] {
    storeSetting(vkm::selectedCellTag(matrixButtonColoring), disk::kPrefIndColoringStyle);
    preferenceChanged(matrixButtonColoring);
  });
}

void VKMViewsControllerDISK::actionSelectShowGraph(QObject*) {
  afterGlobalHop([this] {
    storeSetting(qint64(btnShowGraph ? btnShowGraph->state() : 0), disk::kPrefShowGraph);
    preferenceChanged(btnShowGraph);
  });
}

void VKMViewsControllerDISK::actionSelectGraphType(QObject*) {
  // Posted before the hop, so the graph changes at once and does not wait for the store.
  preferenceChanged(popupGraphType);
  afterGlobalHop([this] { storeSetting(vkm::selectedTag(popupGraphType), disk::kPrefGraphStyle); });
}

void VKMViewsControllerDISK::actionSelectDataType(QObject*) {
  preferenceChanged(popupDataType);
  afterGlobalHop([this] { storeSetting(vkm::selectedTag(popupDataType), disk::kPrefDataType); });
}

void VKMViewsControllerDISK::actionChangeColorWellValue(QObject* well) {
  const QByteArray data = changeColorForArrow(well);
  // With no usable colour nothing is written, and the saved one stays.
  if (data.isEmpty()) return;
  const QString key = well == colorWellRead ? disk::kPrefArrowReadColor : disk::kPrefArrowWriteColor;
  // No follow-up is passed, because changeColorForArrow has already posted the colour.
  storeFromGlobalQueue(data, key, nullptr);
}

void VKMViewsControllerDISK::actionChangeVolumeForMenuBar(QObject*) {
  // Controls are read on the main thread; the string travels.
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  // The identifier comes from the tool tip set in updatePopUpSelectedDisks; without a pop-up, or
  // for a volume that has none, it is empty.
  const QString uuid = popup ? vkm::itemToolTip(popup, popup->currentIndex()) : QString();
  // An empty identifier goes to the store as an invalid QVariant instead of an empty string.
  storeFromGlobalQueue(uuid.isEmpty() ? QVariant() : QVariant(uuid), disk::kPrefSelectedDiskForMenuBar,
                       [this, uuid] {
                         // The selection is set before the forced update is posted, so that the
                         // update already works with the new volume.
                         setSelectedVolumeForMenuBar(uuid);
                         post(disk::kForceUpdate);
                       });
}

void VKMViewsControllerDISK::actionGrantPermissions(QObject*) {
  // One panel at a time: a second request brings the open one to the front.
  if (grantPanel_) {
    grantPanel_->raise();
    grantPanel_->activateWindow();
    return;
  }
  // Held by the settings window it is asked from, where that shows.
  QWidget* pane = preferencesview();
  QWidget* owner = pane && pane->window()->isVisible() ? pane->window() : nullptr;
  auto* panel = new QFileDialog(owner, QString(), VKMDiskPermissions::grantPanelFolder());
  if (!owner) tv::WindowHints::setDialogWithoutParent(panel);
  // Closing the panel deletes it, so a later request finds no open panel and makes a new one.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setFileMode(QFileDialog::Directory);
  panel->setOption(QFileDialog::ShowDirsOnly, true);
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setLabelText(QFileDialog::Accept, VKMLoc(QStringLiteral("Grant Access")));
  tv::fitFileDialogColumns(panel);
  panel->setWindowModality(Qt::NonModal);
  grantPanel_ = panel;
  QPointer<VKMViewsControllerDISK> self(this);
  // The panel is not modal and show returns at once, so the choice is handled here when the user
  // finishes.
  QObject::connect(panel, &QFileDialog::finished, this, [self, panel](int result) {
    if (!self) return;
    // A cancel, or nothing chosen, keeps the grant there was.
    const QStringList chosen = panel->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) return;
    const QByteArray bookmark = VKMDiskPermissions::bookmarkForPath(chosen.first());
    // The grant is stored for the next loadPreferences and also given to the shared object, so it
    // applies without a reload.
    self->storeSetting(bookmark, disk::kPrefDiskPermission);
    VKMDiskPermissions::sharedInstance().setBookmarkData(bookmark);
  });
  panel->show();
}

void VKMViewsControllerDISK::updateViews() {
  QPointer<VKMViewsControllerDISK> self(this);
  // The block is queued without an owner object, so the guarded pointer is what tells it that the
  // controller has gone in the meantime.
  tv::dispatch::mainAsync([self] {
    if (!self || self->isTodayExtention()) return;  // no view of this module is shown in a widget
    if (auto* v = self->statusbarview()) v->updateView();
    if (auto* v = self->statusbarcompactview()) v->updateView();
    if (auto* v = self->statusbarExpandedview()) v->updateView();
    // The free-space alert is checked with each of these updates, next to the views.
    if (auto* v = self->preferenceNotificationview()) v->updateNotificationStatus();
  });
}
