/*
 * Ties the Bluetooth settings controls to the stored preferences and passes refreshes to the
 * module's views. Two maps keyed by device address hold the settings: loadPreferences fills them,
 * selecting a row copies one entry into the controls, and an action rebuilds that entry from the
 * controls, posts the whole map and stores it. The posts are how the menu bar and the alerts learn
 * of a change. The tables are rebuilt on request, and the two selected addresses carry the user's
 * choice across each rebuild.
 */
#include "modules/bluetooth/VKMViewsControllerBT.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QUrl>

TV_REGISTER_CLASS(VKMViewsControllerBT)

namespace {

void post(const QString& name, const QVariant& object = {}) {
  tv::NotificationCenter::defaultCenter().post(name, object);
}

// The glyph as a 20 x 20 template icon of the pop-up and the tables.
QIcon glyphIcon(int type) {
  // 40 pixels for a 20-point icon leaves enough detail for a display scale of 2, and keeping the
  // aspect ratio stops narrow glyphs from being stretched.
  const QImage image = VKMBluetoothIcons::iconForDeviceType(type).bitmap(1.0);
  QIcon icon(QPixmap::fromImage(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  icon.setIsMask(true);
  return icon;
}

// A missing button reads as 0, so an entry saved without it holds that option as off.
int state(const QPointer<VKMButtonBT>& b) { return b ? b->state() : 0; }
void setState(const QPointer<VKMButtonBT>& b, int s) {
  if (b) b->setState(s);
}
void setEnabled(QWidget* w, bool on) {
  if (w) w->setEnabled(on);
}

// Selects the row that carries *address. When no row does, the address is cleared, so the caller
// can tell from it whether the selection survived.
void reselect(QListWidget* table, QString* address) {
  if (!table) return;
  // Without this, setCurrentRow would signal a selection change and queue the handler that
  // updateTableView calls itself.
  const QSignalBlocker quiet(table);
  for (int i = 0; i < table->count(); ++i)
    if (!address->isEmpty() && table->item(i)->data(Qt::UserRole).toString() == *address) {
      table->setCurrentRow(i);
      return;
    }
  address->clear();
}

QString selectedAddress(const QListWidget* table) {
  if (!table) return {};
  const QListWidgetItem* item = table->currentItem();
  // Qt can keep a current item that is no longer selected, so both are asked for; otherwise a
  // deselected device would still count as chosen.
  return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace

// The observers capture this and must not outlive it.
VKMViewsControllerBT::~VKMViewsControllerBT() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerBT::awakeFromNib() {
  VKMGenericViewController::awakeFromNib();
  // The handlers and the saved address deal with one device at a time, so a table must not allow
  // several selected rows.
  for (QListWidget* table : {preferencesModuleTableView.data(), preferencesNotificationTableView.data()})
    if (table) table->setSelectionMode(QAbstractItemView::SingleSelection);
  // The handler runs in a later turn and reads the selection then, so it acts on the row that is
  // selected by that time.
  if (preferencesModuleTableView)
    connect(preferencesModuleTableView, &QListWidget::itemSelectionChanged, this,
            [this] { tv::dispatch::mainAsync(this, [this] { moduleSelectionDidChange(); }); });
  if (preferencesNotificationTableView)
    connect(preferencesNotificationTableView, &QListWidget::itemSelectionChanged, this,
            [this] { tv::dispatch::mainAsync(this, [this] { notificationSelectionDidChange(); }); });
}

// Two notifications reload the tables. bt::kNeedToUpdatePopUp is debounced, since more than one
// view can post it as the preferences window is put together; bt::kNeedToUpdatePairedDidChange
// goes round the debounce, so its reload is not dropped.
void VKMViewsControllerBT::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, vkm::kModulesViewFrameDidChanged, [this](const tv::Notification&) { updateViews(); });
  center.addObserver(this, bt::kNeedToUpdatePopUp, [this](const tv::Notification&) { updateTableViewNotif(); });
  center.addObserver(this, bt::kNeedToUpdatePairedDidChange,
                     [this](const tv::Notification&) { updateTableViewNotifForce(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

void VKMViewsControllerBT::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

QStringList VKMViewsControllerBT::realBTKeys() const {
  // QMap returns its keys sorted, so the table rows follow the addresses, not the names.
  QStringList keys = modelData().value(bt::kDevices).toMap().keys();
  keys.removeAll(bt::kInternalBatteryAddress);
  return keys;
}

void VKMViewsControllerBT::populateIconsPopUP() {
  if (!deviceIconType) return;
  deviceIconType->clear();
  deviceIconType->setIconSize(QSize(20, 20));
  // Each item's tag is its icon type, 0 to 32 inclusive, which lets a stored type select its item
  // directly.
  for (int tag = 0; tag <= 32; ++tag) deviceIconType->addItem(glyphIcon(tag), QString(), qint64(tag));
  isPopulateIconsPopUPAlready_ = true;
  // clear() has dropped the pop-up's choice, so the selected device's type is put back.
  const QString address = selectedAddress(preferencesModuleTableView);
  if (address.isEmpty()) return;
  const QVariantMap entry = devicesModuleSettings_.value(address).toMap();
  const QVariantMap record = modelData().value(bt::kDevices).toMap().value(address).toMap();
  // Tests for the key rather than its value: a stored type of 0 is a choice too and must win over
  // the type in the record.
  vkm::selectItemWithTag(deviceIconType, entry.contains(bt::kIconType) ? entry.value(bt::kIconType).toLongLong()
                                                                        : record.value(bt::kRecIconIdentifier).toLongLong());
}

void VKMViewsControllerBT::loadPreferences() {
  // The pop-up is filled once; later loads keep its items and its choice.
  if (!isPopulateIconsPopUPAlready_) populateIconsPopUP();
  qint64 mask = bt::kSubItemsDefault;
  storedIntegerSetting(bt::kSubItemsDisplayed, &mask);
  setState(showMainBTIcon, (mask & bt::kSubItemGlyph) ? 1 : 0);
  setState(showModuleName, (mask & bt::kSubItemName) ? 1 : 0);
  // Reads the mask back from the two buttons, so it has to follow their setting. It posts the mask
  // to the menu bar without storing it again.
  selectSubItemsDisplayed(nullptr);

  VKMPreferencesForModules* store = vkmPreferencesDefault();
  const QVariant disable = store ? store->objectForKey(bt::kDisableConnection, bundleIdentifier()) : QVariant();
  const bool disabled = tv::UserDefaults::boolValue(disable);
  setState(disableConnectionDisconnection, disabled ? 1 : 0);
  devicesModuleSettings_ =
      store ? store->objectForKey(bt::kDevicesModuleSettings, bundleIdentifier()).toMap() : QVariantMap();
  devicesNotificationSettings_ =
      store ? store->objectForKey(bt::kDevicesNotificationSettings, bundleIdentifier()).toMap() : QVariantMap();

  // Posted even when empty, so that observers replace the maps they had.
  post(bt::kModulesDeviceIconDidChanged, devicesModuleSettings_);
  post(bt::kNotificationPreferencesDidChanged, devicesNotificationSettings_);
  // A preference that was never stored goes out as an invalid variant, so observers can tell it
  // from a stored 0.
  post(bt::kDisableMenuBarConnection, disable.isValid() ? QVariant(qint64(disabled ? 1 : 0)) : QVariant());
}

void VKMViewsControllerBT::updateViews() {
  // The update runs in a later turn, when the controller may be gone; the QPointer is then null
  // and the update is skipped.
  QPointer<VKMViewsControllerBT> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self || self->isTodayExtention()) return;  // the widget draws its own views
    if (auto* v = self->statusbarview()) v->updateView();
    if (auto* v = self->statusbarcompactview()) v->updateView();
    if (auto* v = self->statusbarExpandedview()) v->updateView();
    if (auto* v = self->preferenceNotificationview()) v->updateNotificationStatus();
  });
}

qint64 VKMViewsControllerBT::selectSubItemsDisplayed(QObject*) {
  // The bits are distinct, so adding them equals combining them: with 16 for the glyph and 4 for
  // the name, both give 20 and the name alone gives 4.
  const qint64 mask = (state(showMainBTIcon) ? bt::kSubItemGlyph : 0) + (state(showModuleName) ? bt::kSubItemName : 0);
  post(bt::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerBT::actionSelectShowLabel3Letters(QObject*) {
  QPointer<VKMViewsControllerBT> self(this);
  // The trip through the global queue only defers the work; the button is read and the setting
  // stored back on the main queue.
  tv::dispatch::globalAsync([self] {
    tv::dispatch::mainAsync([self] {
      if (!self) return;
      const qint64 mask = self->selectSubItemsDisplayed(nullptr);
      if (auto* store = self->vkmPreferencesDefault()) store->setObject(mask, bt::kSubItemsDisplayed, self->bundleIdentifier());
    });
  });
}

void VKMViewsControllerBT::actionDisableConnectionDisconnection(QObject*) {
  QPointer<VKMViewsControllerBT> self(this);
  tv::dispatch::globalAsync([self] {
    tv::dispatch::mainAsync([self] {
      if (!self) return;
      const qint64 on = state(self->disableConnectionDisconnection);
      // Stored before the post, so an observer that reads the preference back finds the new value.
      if (auto* store = self->vkmPreferencesDefault()) store->setObject(on, bt::kDisableConnection, self->bundleIdentifier());
      post(bt::kDisableMenuBarConnection, on);
    });
  });
}

void VKMViewsControllerBT::actionOpenBluetoothPref(QObject*) {
  const QString pane = QStringLiteral("/System/Library/PreferencePanes/Bluetooth.prefPane");
  tv::Workspace::shared().openOrExplain(QUrl::fromLocalFile(pane), pane);
}

void VKMViewsControllerBT::testRunAction(QObject*) {
  if (selectedNotificationAddress_.isEmpty()) return;
  // The payload is the device's address, under which the alerts view looks up the shortcut to run.
  post(bt::kRunTestWithName, selectedNotificationAddress_);
}

void VKMViewsControllerBT::fillTable(QListWidget* table, const QStringList& keys, const QVariantMap& devices) {
  if (!table) return;
  // clear() would otherwise signal a lost selection and queue a handler for a state that lasts
  // only until the rows are back.
  const QSignalBlocker quiet(table);
  table->clear();
  for (const QString& address : keys) {
    const QVariantMap record = devices.value(address).toMap();
    const QVariantMap entry = devicesModuleSettings_.value(address).toMap();
    const int type = entry.contains(bt::kIconType) ? entry.value(bt::kIconType).toInt()
                                                   : record.value(bt::kRecIconIdentifier).toInt();
    // Passing the table as parent appends the item and makes the table its owner.
    auto* item = new QListWidgetItem(glyphIcon(type), record.value(bt::kRecName).toString(), table);
    item->setToolTip(item->text());
    // Rows are matched by this address later, as two devices may share a name.
    item->setData(Qt::UserRole, address);
    item->setSizeHint(QSize(table->width(), int(kRowHeight)));
  }
}

// Rebuilds both tables from the model data. The order matters: the selected addresses are read
// before fillTable destroys the rows, looked up again among the new rows, and only then used to
// load the controls.
void VKMViewsControllerBT::updateTableView() {
  // The controls start disabled and stay so unless the selected device survives the reload.
  for (QWidget* w : std::initializer_list<QWidget*>{deviceIconType, deviceShowIcon, deviceShowBatteryLevel,
                                                    deviceBatteryLevelType, deviceShowInWindow})
    setEnabled(w, false);
  const QVariantMap devices = modelData().value(bt::kDevices).toMap();
  const QStringList keys = realBTKeys();
  // The tables' own selection is the user's latest choice: its handler may
  // still be queued behind this reload.
  if (preferencesModuleTableView) selectedModuleAddress_ = selectedAddress(preferencesModuleTableView);
  if (preferencesNotificationTableView)
    selectedNotificationAddress_ = selectedAddress(preferencesNotificationTableView);
  fillTable(preferencesModuleTableView, keys, devices);
  fillTable(preferencesNotificationTableView, keys, devices);
  // A selection follows its device, not its row, and that device's settings
  // stay loaded and editable; a device that left drops it.
  reselect(preferencesModuleTableView, &selectedModuleAddress_);
  reselect(preferencesNotificationTableView, &selectedNotificationAddress_);
  // Both tables were silent while their rows changed, so the handlers are called directly here.
  if (!selectedModuleAddress_.isEmpty()) moduleSelectionDidChange();
  if (!selectedNotificationAddress_.isEmpty()) notificationSelectionDidChange();
  ++reloads_;
}

void VKMViewsControllerBT::updateTableViewNotif() {
  const double now = tv::Clock::current().monotonic();
  if (lastReceivedNotifDate_ >= 0 && now - lastReceivedNotifDate_ <= kReloadDebounce) {
    lastReceivedNotifDate_ = now;
    return;
  }
  lastReceivedNotifDate_ = now;
  updateTableView();
}

void VKMViewsControllerBT::updateTableViewNotifForce() {
  QPointer<VKMViewsControllerBT> self(this);
  auto force = [self] {
    if (!self) return;
    // The first reset opens the debounce for this reload; the second lets the next ordinary
    // request through as well, instead of counting this one as the start of a burst.
    self->lastReceivedNotifDate_ = -1;
    self->updateTableViewNotif();
    self->lastReceivedNotifDate_ = -1;
  };
  // On the main thread the tables are up to date on return; from another thread the reload is
  // queued, as widgets may be touched only on the main one.
  if (tv::dispatch::isMainThread()) force();
  else tv::dispatch::mainAsync(force);
}

// The options form a chain: the battery level needs the icon, and the level type needs both. Only
// the enabling changes, so a disabled option keeps its state and is still saved with the entry.
void VKMViewsControllerBT::applyModuleEnabling() {
  setEnabled(deviceShowBatteryLevel, state(deviceShowIcon) != 0);
  setEnabled(deviceBatteryLevelType, state(deviceShowIcon) != 0 && state(deviceShowBatteryLevel) != 0);
}

void VKMViewsControllerBT::applyNotificationEnabling() {
  setEnabled(popupLessthan, state(notifyLessthan) != 0);
  setEnabled(popupMorethan, state(notifyMorethan) != 0);
}

// Loads the selected device's entry into the controls. saveModuleEntry writes back whatever they
// show, so they must match selectedModuleAddress_ before an action runs.
void VKMViewsControllerBT::moduleSelectionDidChange() {
  selectedModuleAddress_ = selectedAddress(preferencesModuleTableView);
  if (selectedModuleAddress_.isEmpty()) {
    for (QWidget* w : std::initializer_list<QWidget*>{deviceIconType, deviceShowIcon, deviceShowBatteryLevel,
                                                      deviceBatteryLevelType, deviceShowInWindow})
      setEnabled(w, false);
    return;
  }
  setEnabled(deviceIconType, true);
  setEnabled(deviceShowIcon, true);
  setEnabled(deviceShowInWindow, true);
  // Held disabled until applyModuleEnabling decides from the states loaded below.
  setEnabled(deviceShowBatteryLevel, false);
  setEnabled(deviceBatteryLevelType, false);
  const QVariantMap entry = devicesModuleSettings_.value(selectedModuleAddress_).toMap();
  const QVariantMap record = modelData().value(bt::kDevices).toMap().value(selectedModuleAddress_).toMap();
  setState(deviceShowIcon, tv::UserDefaults::boolValue(entry.value(bt::kShowIcon)) ? 1 : 0);
  setState(deviceShowBatteryLevel, tv::UserDefaults::boolValue(entry.value(bt::kShowBatteryLevel)) ? 1 : 0);
  // This button carries bt::kHideInWindow as it stands, not inverted, and saveModuleEntry writes
  // it back the same way.
  setState(deviceShowInWindow, tv::UserDefaults::boolValue(entry.value(bt::kHideInWindow)) ? 1 : 0);
  // The user's stored type wins over the one in the record; with neither, the pop-up keeps the
  // choice it had.
  if (entry.contains(bt::kIconType)) vkm::selectItemWithTag(deviceIconType, entry.value(bt::kIconType).toLongLong());
  else if (record.contains(bt::kRecIconIdentifier))
    vkm::selectItemWithTag(deviceIconType, record.value(bt::kRecIconIdentifier).toLongLong());
  // An entry without this key converts to tag 0.
  vkm::selectItemWithTag(deviceBatteryLevelType, entry.value(bt::kBatteryLevelType).toLongLong());
  applyModuleEnabling();
}

void VKMViewsControllerBT::notificationSelectionDidChange() {
  selectedNotificationAddress_ = selectedAddress(preferencesNotificationTableView);
  // With no device selected the controls keep their last contents, which does no harm to the
  // settings because saveNotificationEntry then returns early.
  if (selectedNotificationAddress_.isEmpty()) return;
  const QVariantMap entry = devicesNotificationSettings_.value(selectedNotificationAddress_).toMap();
  const auto box = [&entry](const QString& key) { return tv::UserDefaults::boolValue(entry.value(key)) ? 1 : 0; };
  setState(notifyConnect, box(bt::kNotifyConnect));
  setState(notifyDisconnect, box(bt::kNotifyDisconnect));
  setState(notifyLessthan, box(bt::kNotifyLessThan));
  setState(notifyMorethan, box(bt::kNotifyMoreThan));
  vkm::selectItemWithTag(popupLessthan, entry.value(bt::kNotifyLessThanValue).toLongLong());
  vkm::selectItemWithTag(popupMorethan, entry.value(bt::kNotifyMoreThanValue).toLongLong());
  setState(btnShotcutActive, box(bt::kNotifyWithShortcut));
  if (txtFieldShortcut) txtFieldShortcut->setStringValue(entry.value(bt::kNotifyShortcutName).toString());
  applyNotificationEnabling();
}

// Replaces the device's entry with one built from the controls, so a key not listed here would be
// lost. The icon type shown is saved with any change, and from then on it outranks the type in the
// record.
void VKMViewsControllerBT::saveModuleEntry() {
  if (selectedModuleAddress_.isEmpty()) return;
  devicesModuleSettings_.insert(selectedModuleAddress_,
                                QVariantMap{{bt::kIconType, vkm::selectedTag(deviceIconType)},
                                            {bt::kShowIcon, qint64(state(deviceShowIcon))},
                                            {bt::kHideInWindow, qint64(state(deviceShowInWindow))},
                                            {bt::kBatteryLevelType, vkm::selectedTag(deviceBatteryLevelType)},
                                            {bt::kShowBatteryLevel, qint64(state(deviceShowBatteryLevel))}});
  // Posted before the store is written, so an observer must take the map from the notification and
  // not read it back.
  post(bt::kModulesDeviceIconDidChanged, devicesModuleSettings_);
  saveModuleDevicesSettings();
}

void VKMViewsControllerBT::saveModuleDevicesSettings() {
  if (auto* store = vkmPreferencesDefault())
    store->setObject(devicesModuleSettings_, bt::kDevicesModuleSettings, bundleIdentifier());
}

// Rebuilds the whole alert entry from the controls, as saveModuleEntry does for the module
// settings. The post hands the alerts view the full map, so its next pass uses the new thresholds.
void VKMViewsControllerBT::saveNotificationEntry() {
  if (selectedNotificationAddress_.isEmpty()) return;
  devicesNotificationSettings_.insert(
      selectedNotificationAddress_,
      QVariantMap{{bt::kNotifyConnect, qint64(state(notifyConnect))},
                  {bt::kNotifyDisconnect, qint64(state(notifyDisconnect))},
                  {bt::kNotifyLessThan, qint64(state(notifyLessthan))},
                  {bt::kNotifyMoreThan, qint64(state(notifyMorethan))},
                  {bt::kNotifyLessThanValue, vkm::selectedTag(popupLessthan)},
                  {bt::kNotifyMoreThanValue, vkm::selectedTag(popupMorethan)},
                  {bt::kNotifyWithShortcut, qint64(state(btnShotcutActive))},
                  {bt::kNotifyShortcutName, txtFieldShortcut ? txtFieldShortcut->stringValue() : QString()}});
  post(bt::kNotificationPreferencesDidChanged, devicesNotificationSettings_);
  saveNotifyDevicesSettings();
}

void VKMViewsControllerBT::saveNotifyDevicesSettings() {
  if (auto* store = vkmPreferencesDefault())
    store->setObject(devicesNotificationSettings_, bt::kDevicesNotificationSettings, bundleIdentifier());
}

void VKMViewsControllerBT::actionChangeIcons(QObject*) {
  saveModuleEntry();
  // The row's own cell shows the new glyph.
  if (!preferencesModuleTableView) return;
  // Changing the icon in place avoids a rebuild of the table and so leaves the selection alone.
  // Rows are compared by address, since the selected device is kept by address, not by row.
  for (int i = 0; i < preferencesModuleTableView->count(); ++i) {
    QListWidgetItem* item = preferencesModuleTableView->item(i);
    if (item->data(Qt::UserRole).toString() == selectedModuleAddress_)
      item->setIcon(glyphIcon(int(vkm::selectedTag(deviceIconType))));
  }
}

void VKMViewsControllerBT::actionChangeBatteryLevelType(QObject*) { saveModuleEntry(); }
void VKMViewsControllerBT::actionChangeWindowHideDevice(QObject*) { saveModuleEntry(); }

void VKMViewsControllerBT::actionChangeIncludeIconDevice(QObject*) {
  saveModuleEntry();
  // The new button state decides whether the battery options can be used.
  applyModuleEnabling();
}

void VKMViewsControllerBT::actionChangeShowBatteryDevice(QObject*) {
  saveModuleEntry();
  applyModuleEnabling();
}

void VKMViewsControllerBT::actionNotifyConnect(QObject*) { saveNotificationEntry(); }
void VKMViewsControllerBT::actionNotifyDisconnect(QObject*) { saveNotificationEntry(); }

void VKMViewsControllerBT::actionNotifyLessThan(QObject*) {
  saveNotificationEntry();
  // The threshold pop-up follows its box; its value is saved even while it is disabled, so
  // switching the alert on again finds the earlier threshold.
  applyNotificationEnabling();
}

void VKMViewsControllerBT::actionNotifyMoreThan(QObject*) {
  saveNotificationEntry();
  applyNotificationEnabling();
}

// A new threshold does not alter which pop-ups are usable, so saving is enough here.
void VKMViewsControllerBT::actionNotifyLessThanValue(QObject*) { saveNotificationEntry(); }
void VKMViewsControllerBT::actionNotifyMoreThanValue(QObject*) { saveNotificationEntry(); }
void VKMViewsControllerBT::actionNotifyWithShortcut(QObject*) { saveNotificationEntry(); }
// An emptied field is saved as an empty name, and the alerts view then runs no shortcut even with
// the option on.
void VKMViewsControllerBT::actionShortcutName(QObject*) { saveNotificationEntry(); }
