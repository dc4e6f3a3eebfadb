/*
 * Builds the alert controls, fills them from stored settings, writes user changes back and decides
 * on each status update whether to alert. buildContent has to come first, since the load, the
 * actions and the check all work on the controls it makes. The check remembers its last alert in
 * valueAtNotif_ and isAlreadyNotified_, which live only in memory.
 */
#include "modules/disk/VKMPreferenceNotificationviewDISK.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/YRFormat.h"
#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewDISK)

namespace {

namespace pane = vkm::pane;

// These are the keys the settings are stored under; changing one leaves the user's saved choice
// unread.
const QString kIsNotifyLess = QStringLiteral("isNotifyLess");
const QString kNotifyLessValue = QStringLiteral("NotifyLessValue");
const QString kIsRemindEvery5 = QStringLiteral("isRemindEvery5");

}  // namespace

VKMPreferenceNotificationviewDISK::VKMPreferenceNotificationviewDISK(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 130);
}

void VKMPreferenceNotificationviewDISK::buildContent() {
  btnNotifyLess = pane::checkBox<VKMButtonDisk>(this, QStringLiteral("Notify when available space is below"),
                                                QRectF(16, 98, 260, 20));
  // The tags are the percentages themselves, so updateNotificationStatus can compare a selected
  // tag with the free share directly.
  popNotifyLessValue = pane::percentPopUp<VKMPopUpButtonDisk>(this, {5, 10, 15, 20, 25}, 10, QRectF(280, 96, 80, 24));
  btnRemindEvery5 =
      pane::checkBox<VKMButtonDisk>(this, QStringLiteral("Remind me when it falls further"), QRectF(36, 74, 300, 20));
  makeShortcutRow<VKMButtonDisk>(16, 26, btnShotcutActive, txtFieldShortcut);

  using Self = VKMPreferenceNotificationviewDISK;
  pane::onUserChange(btnNotifyLess.data(), this, &Self::actionNotifyLess);
  pane::onUserChange(btnRemindEvery5.data(), this, &Self::actionRemindEvery5);
  pane::onUserChange(popNotifyLessValue.data(), this, &Self::actionNotifyLessValue);
}

void VKMPreferenceNotificationviewDISK::loadPreferences() {
  loadCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
  loadCheckBox(kIsRemindEvery5, btnRemindEvery5);
  loadSelectedTag(kNotifyLessValue, popNotifyLessValue);
  loadShortcutRow();
}

// Each action reads its control here, on the main thread, and hands the value
// to the settings write.
void VKMPreferenceNotificationviewDISK::actionNotifyLess(QObject*) {
  storeCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
}

void VKMPreferenceNotificationviewDISK::actionNotifyLessValue(QObject*) {
  storeSelectedTag(kNotifyLessValue, popNotifyLessValue);
}

void VKMPreferenceNotificationviewDISK::actionRemindEvery5(QObject*) {
  storeCheckBox(kIsRemindEvery5, btnRemindEvery5);
}

void VKMPreferenceNotificationviewDISK::updateNotificationStatus() {
  if (!isOn(btnNotifyLess)) return;
  const QVariantMap data = modelData();
  const float storage = data.value(disk::kSelectedStorage).toFloat();
  // No volume known yet: no share to compare (and a used figure over a total
  // of 0 would read as an infinitely low share).
  if (!(storage > 0)) return;
  const float busy = data.value(disk::kSelectedBusy).toFloat();
  // A percentage from 0 to 100, to match the tags: a total of 500 with 460 busy gives 8.
  const float free = (storage - busy) / storage * 100.0f;
  // After an alert at 9 the share has to pass 14 before the same level can alert again, so small
  // swings around the level stay quiet.
  if (free - valueAtNotif_ > 5.0f) isAlreadyNotified_ = false;
  // With the reminder on, an alert at 9 is followed by another once the share is below 7, and that
  // one becomes the new reference.
  if (valueAtNotif_ - free > 2.0f && isOn(btnRemindEvery5)) isAlreadyNotified_ = false;
  const float threshold = float(vkm::selectedTag(popNotifyLessValue));
  // The comparison is strict: at a level of 10, a share of exactly 10 gives no alert and 9.9 does.
  if (threshold > free && !isAlreadyNotified_) {
    valueAtNotif_ = free;
    isAlreadyNotified_ = true;
    showNotification(
        YRFormat::fillFormat(VKMLoc(QStringLiteral("Disk available space reached %.0f%%")), {double(free)}));
    runShortcutIfNeeded();
  }
}
