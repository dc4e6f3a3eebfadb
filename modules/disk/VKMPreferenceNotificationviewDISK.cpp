#include "modules/disk/VKMPreferenceNotificationviewDISK.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/YRFormat.h"
#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewDISK)

namespace {

const QString kIsNotifyLess = QStringLiteral("isNotifyLess");
const QString kNotifyLessValue = QStringLiteral("NotifyLessValue");
const QString kIsRemindEvery5 = QStringLiteral("isRemindEvery5");
const QString kNotifyWithShortcut = QStringLiteral("NotifyWithShortcut");
const QString kNotifyShortcutName = QStringLiteral("NotifyShortcutName");

bool isOn(const tv::Button* box) { return box && box->state() != 0; }

}  // namespace

VKMPreferenceNotificationviewDISK::VKMPreferenceNotificationviewDISK(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 130);
}

void VKMPreferenceNotificationviewDISK::buildContent() {
  auto check = [this](const char* title, const QRectF& frame) {
    auto* box = new VKMButtonDisk(QString::fromLatin1(title), tv::Button::Type::Switch, this);
    box->setFrame(frame);
    return box;
  };
  btnNotifyLess = check("Notify when available space is below", QRectF(16, 98, 260, 20));
  popNotifyLessValue = new VKMPopUpButtonDisk(this);
  std::vector<std::pair<QString, qint64>> items;
  for (qint64 percent : {5, 10, 15, 20, 25}) items.emplace_back(QStringLiteral("%1%").arg(percent), percent);
  vkm::addTaggedItems(popNotifyLessValue, items);
  vkm::selectItemWithTag(popNotifyLessValue, 10);
  popNotifyLessValue->setFrame(QRectF(280, 96, 80, 24));
  popNotifyLessValue->setEnabled(false);
  btnRemindEvery5 = check("Remind me when it falls further", QRectF(36, 74, 300, 20));
  btnShotcutActive = check("Run the shortcut", QRectF(16, 30, 140, 20));
  txtFieldShortcut = new tv::TextField(QRectF(160, 28, 190, 22), this);
  auto* test = new VKMButtonDisk(QStringLiteral("Test"), tv::Button::Type::MomentaryPushIn, this);
  test->setFrame(QRectF(354, 26, 56, 26));

  auto onClick = [this](tv::Button* button, void (VKMPreferenceNotificationviewDISK::*action)(QObject*)) {
    connect(button, &QAbstractButton::clicked, this, [this, button, action] { (this->*action)(button); });
  };
  onClick(btnNotifyLess, &VKMPreferenceNotificationviewDISK::actionNotifyLess);
  onClick(btnRemindEvery5, &VKMPreferenceNotificationviewDISK::actionRemindEvery5);
  onClick(btnShotcutActive, &VKMPreferenceNotificationviewDISK::actionNotifyWithShortcut);
  onClick(test, &VKMPreferenceNotificationviewDISK::testRunAction);
  connect(popNotifyLessValue, &QComboBox::activated, this, [this] { actionNotifyLessValue(popNotifyLessValue); });
  connect(txtFieldShortcut, &QLineEdit::editingFinished, this, [this] { actionShortcutName(txtFieldShortcut); });
}

void VKMPreferenceNotificationviewDISK::loadPreferences() {
  auto box = [this](const QString& key, tv::Button* button) {
    const QVariant v = storedSetting(key);
    if (v.isValid() && button) button->setState(v.toInt());
  };
  if (storedSetting(kIsNotifyLess).isValid() && btnNotifyLess) {
    box(kIsNotifyLess, btnNotifyLess);
    if (popNotifyLessValue) popNotifyLessValue->setEnabled(isOn(btnNotifyLess));
  }
  box(kIsRemindEvery5, btnRemindEvery5);
  const QVariant level = storedSetting(kNotifyLessValue);
  if (level.isValid()) vkm::selectItemWithTag(popNotifyLessValue, level.toLongLong());
  box(kNotifyWithShortcut, btnShotcutActive);
  const QVariant name = storedSetting(kNotifyShortcutName);
  if (name.isValid() && txtFieldShortcut) txtFieldShortcut->setStringValue(name.toString());
}

// Each action reads its control here, on the main thread, and hands the value
// to the settings write.
void VKMPreferenceNotificationviewDISK::actionNotifyLess(QObject*) {
  if (popNotifyLessValue) popNotifyLessValue->setEnabled(isOn(btnNotifyLess));
  storeSetting(kIsNotifyLess, qint64(isOn(btnNotifyLess)));
}

void VKMPreferenceNotificationviewDISK::actionNotifyLessValue(QObject*) {
  storeSetting(kNotifyLessValue, vkm::selectedTag(popNotifyLessValue));
}

void VKMPreferenceNotificationviewDISK::actionRemindEvery5(QObject*) {
  storeSetting(kIsRemindEvery5, qint64(isOn(btnRemindEvery5)));
}

void VKMPreferenceNotificationviewDISK::actionNotifyWithShortcut(QObject*) {
  storeSetting(kNotifyWithShortcut, qint64(isOn(btnShotcutActive)));
}

void VKMPreferenceNotificationviewDISK::actionShortcutName(QObject*) {
  storeSetting(kNotifyShortcutName, txtFieldShortcut ? txtFieldShortcut->stringValue() : QString());
}

void VKMPreferenceNotificationviewDISK::testRunAction(QObject*) { runShortcutIfNeeded(); }

void VKMPreferenceNotificationviewDISK::runShortcutIfNeeded() { runShortcutIfOn(btnShotcutActive, txtFieldShortcut); }

void VKMPreferenceNotificationviewDISK::updateNotificationStatus() {
  if (!isOn(btnNotifyLess)) return;
  const QVariantMap data = modelData();
  const float storage = data.value(disk::kSelectedStorage).toFloat();
  // No volume known yet: no share to compare (and a used figure over a total
  // of 0 would read as an infinitely low share).
  if (!(storage > 0)) return;
  const float busy = data.value(disk::kSelectedBusy).toFloat();
  const float free = (storage - busy) / storage * 100.0f;
  if (free - valueAtNotif_ > 5.0f) isAlreadyNotified_ = false;
  if (valueAtNotif_ - free > 2.0f && isOn(btnRemindEvery5)) isAlreadyNotified_ = false;
  const float threshold = float(vkm::selectedTag(popNotifyLessValue));
  if (threshold > free && !isAlreadyNotified_) {
    valueAtNotif_ = free;
    isAlreadyNotified_ = true;
    showNotification(YRFormat::fillFormat(VKMLoc(QStringLiteral("Disk available space reached %.0f%%")), {double(free)}));
    runShortcutIfNeeded();
  }
}
