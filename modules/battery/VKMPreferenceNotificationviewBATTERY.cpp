/*
 * Builds the alerts pane, ties its controls to stored settings and checks the battery data against
 * them on each refresh. buildContent makes the controls that loading, storing and checking all
 * work with. A user's change calls an action that stores that one control under the key
 * loadPreferences reads it from. Between checks, members remember the adapter's state and whether
 * a charge level has been handled, so one crossing does not alert again on the next refresh.
 */
#include "modules/battery/VKMPreferenceNotificationviewBATTERY.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/YRFormat.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <vector>

TV_REGISTER_CLASS(VKMPreferenceNotificationviewBATTERY)

namespace {

namespace pane = vkm::pane;

// Loading and storing share these keys; changing a text would lose the setting a user has already
// stored under it.
const QString kIsNotifyLess = QStringLiteral("isNotifyLess");
const QString kNotifyLessValue = QStringLiteral("NotifyLessValue");
const QString kIsRemindEvery5 = QStringLiteral("isRemindEvery5");
const QString kIsNotifyMoreThan = QStringLiteral("isNotifyMoreThan");
const QString kNotifyMoreThanValue = QStringLiteral("NotifyMoreThanValue");
const QString kIsNotifyMagsafeUnplugged = QStringLiteral("isNotifyMagsafeUnplugged");
const QString kIsNotifyMagsafePlugged = QStringLiteral("isNotifyMagsafePlugged");

}  // namespace

VKMPreferenceNotificationviewBATTERY::VKMPreferenceNotificationviewBATTERY(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 200);
}

void VKMPreferenceNotificationviewBATTERY::buildContent() {
  using Button = VKMButtonBATTERY;
  using PopUp = VKMPopUpButtonBATTERY;
  btnNotifyLess =
      pane::checkBox<Button>(this, QStringLiteral("Notify when the charge drops to"), QRectF(16, 168, 260, 20));
  // The check compares the selected tag with the charge, so the tags must be percentages.
  popNotifyLessValue = pane::percentPopUp<PopUp>(this, pane::percentSteps(5, 50), 20, QRectF(280, 166, 80, 24));
  btnRemindEvery5 =
      pane::checkBox<Button>(this, QStringLiteral("Remind me after every further 5% drop"), QRectF(36, 144, 320, 20));
  btnNotifyMoreThan =
      pane::checkBox<Button>(this, QStringLiteral("Notify when charging reaches"), QRectF(16, 114, 260, 20));
  popNotifyMoreThanValue = pane::percentPopUp<PopUp>(this, pane::percentSteps(50, 100), 80, QRectF(280, 112, 80, 24));
  btnNotifyMagsafeUnplugged = pane::checkBox<Button>(this, QStringLiteral("Notify when the power adapter is unplugged"),
                                                     QRectF(16, 84, 360, 20));
  btnNotifyMagsafePlugged = pane::checkBox<Button>(this, QStringLiteral("Notify when the power adapter is plugged in"),
                                                   QRectF(16, 60, 360, 20));
  makeShortcutRow<Button>(16, 26, btnShotcutActive, txtFieldShortcut);

  using Self = VKMPreferenceNotificationviewBATTERY;
  // The outlets must be filled before this point, as their plain pointers are taken here. A box
  // and its pop-up have separate actions, so changing one does not store the other.
  pane::onUserChange(btnNotifyLess.data(), this, &Self::actionNotifyLess);
  pane::onUserChange(btnRemindEvery5.data(), this, &Self::actionRemindEvery5);
  pane::onUserChange(btnNotifyMoreThan.data(), this, &Self::actionNotifyMoreThan);
  pane::onUserChange(btnNotifyMagsafeUnplugged.data(), this, &Self::actionNotifyMagsafeUnplugged);
  pane::onUserChange(btnNotifyMagsafePlugged.data(), this, &Self::actionNotifyMagsafePlugged);
  pane::onUserChange(popNotifyLessValue.data(), this, &Self::actionNotifyLessValue);
  pane::onUserChange(popNotifyMoreThanValue.data(), this, &Self::actionNotifyMoreThanValue);
}

void VKMPreferenceNotificationviewBATTERY::loadPreferences() {
  // The pop-up passed along with the box is also passed in actionNotifyLess; keep the two lists
  // the same.
  loadCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
  loadSelectedTag(kNotifyLessValue, popNotifyLessValue);
  loadCheckBox(kIsRemindEvery5, btnRemindEvery5);
  loadCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
  loadSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
  loadCheckBox(kIsNotifyMagsafeUnplugged, btnNotifyMagsafeUnplugged);
  loadCheckBox(kIsNotifyMagsafePlugged, btnNotifyMagsafePlugged);
  loadShortcutRow();
}

// Each action reads its control here, on the main thread, and stores the
// value from a global queue.
void VKMPreferenceNotificationviewBATTERY::actionNotifyLess(QObject*) {
  storeCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyLessValue(QObject*) {
  storeSelectedTag(kNotifyLessValue, popNotifyLessValue);
}

void VKMPreferenceNotificationviewBATTERY::actionRemindEvery5(QObject*) {
  storeCheckBox(kIsRemindEvery5, btnRemindEvery5);
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMoreThan(QObject*) {
  storeCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMoreThanValue(QObject*) {
  storeSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafeUnplugged(QObject*) {
  storeCheckBox(kIsNotifyMagsafeUnplugged, btnNotifyMagsafeUnplugged);
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafePlugged(QObject*) {
  storeCheckBox(kIsNotifyMagsafePlugged, btnNotifyMagsafePlugged);
}

// All four alerts pass through here, so the shortcut runs after whichever message is shown.
// Callers test the alert's own check box first.
void VKMPreferenceNotificationviewBATTERY::alert(const QString& text) {
  showNotification(text);
  runShortcutIfNeeded();
}

void VKMPreferenceNotificationviewBATTERY::updateNotificationStatus() {
  const QVariantMap data = modelData();
  // Missing keys read as 0: a machine on battery at 0 %.
  const bool external = data.value(bat::kExternalConnected).toLongLong() != 0;
  const bool charging = data.value(bat::kIsCharging).toLongLong() != 0;
  const float p = data.value(bat::kCurrentCapacity2).toFloat();

  // The first check has no earlier state to compare with and just records it, so starting with the
  // adapter in does not count as plugging it in.
  if (external != isExternalConnected_ && isCheckedAtLeastOnce_) {
    // The member still holds the state of the previous check: true here means the adapter has just
    // gone. It must not be updated before this test.
    if (isExternalConnected_) {
      if (isOn(btnNotifyMagsafeUnplugged)) alert(VKMLoc(QStringLiteral("Power Adapter is unplugged")));
    } else if (isOn(btnNotifyMagsafePlugged)) {
      alert(VKMLoc(QStringLiteral("Power Adapter is plugged")));
    }
  }
  isExternalConnected_ = external;

  // A box that is off still marks its alert as handled for this charge or discharge.
  if (charging && isCheckedAtLeastOnce_) {
    // With a level of 80, a charge of 79 does nothing, 80 alerts, and 81 is silent because the
    // flag stays set until charging stops.
    if (p >= float(vkm::selectedTag(popNotifyMoreThanValue)) && !hasBeenAlertedCharging_) {
      hasBeenAlertedCharging_ = true;
      if (isOn(btnNotifyMoreThan)) alert(YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery reached %.0f%%")), {p}));
    }
  }
  if (!charging && isCheckedAtLeastOnce_) {
    if (p <= float(vkm::selectedTag(popNotifyLessValue)) && !hasBeenAlertedUnCharging_) {
      hasBeenAlertedUnCharging_ = true;
      if (isOn(btnNotifyLess)) {
        // The starting point for the 5% reminder; it moves with each alert shown, so further drops
        // count from the latest one.
        lastPercUnChargingAtAlert_ = p;
        alert(YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery dropped below %.0f%%")), {p}));
      }
    }
  }

  // The flags are cleared after the tests above, so a cleared flag takes effect at the next check.
  // Both follow the charging state, not the adapter's.
  if (charging) {
    hasBeenAlertedUnCharging_ = false;
  } else {
    lastPercUnCharging_ = p;
    // After an alert at 20, a charge of 15 is not yet enough, but 14 clears the flag and the next
    // check alerts again if the charge is still at or below the level. Before any alert the stored
    // value is 0, so the difference cannot exceed 5.
    if (isOn(btnRemindEvery5) && lastPercUnChargingAtAlert_ - p > 5.0f) hasBeenAlertedUnCharging_ = false;
    hasBeenAlertedCharging_ = false;
  }
  isCheckedAtLeastOnce_ = true;
}
