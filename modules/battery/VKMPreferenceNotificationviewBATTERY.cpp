#include "modules/battery/VKMPreferenceNotificationviewBATTERY.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/YRFormat.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <vector>

TV_REGISTER_CLASS(VKMPreferenceNotificationviewBATTERY)

namespace {

const QString kIsNotifyLess = QStringLiteral("isNotifyLess");
const QString kNotifyLessValue = QStringLiteral("NotifyLessValue");
const QString kIsRemindEvery5 = QStringLiteral("isRemindEvery5");
const QString kIsNotifyMoreThan = QStringLiteral("isNotifyMoreThan");
const QString kNotifyMoreThanValue = QStringLiteral("NotifyMoreThanValue");
const QString kIsNotifyMagsafeUnplugged = QStringLiteral("isNotifyMagsafeUnplugged");
const QString kIsNotifyMagsafePlugged = QStringLiteral("isNotifyMagsafePlugged");
const QString kNotifyWithShortcut = QStringLiteral("NotifyWithShortcut");
const QString kNotifyShortcutName = QStringLiteral("NotifyShortcutName");

bool isOn(const tv::Button* box) { return box && box->state() != 0; }

}  // namespace

VKMPreferenceNotificationviewBATTERY::VKMPreferenceNotificationviewBATTERY(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 200);
}

void VKMPreferenceNotificationviewBATTERY::buildContent() {
  auto check = [this](const char* title, const QRectF& frame) {
    auto* box = new VKMButtonBATTERY(QString::fromLatin1(title), tv::Button::Type::Switch, this);
    box->setFrame(frame);
    return box;
  };
  // Levels in steps of 5; disabled until their box is on.
  auto popup = [this](qint64 from, qint64 to, qint64 selected, const QRectF& frame) {
    auto* p = new VKMPopUpButtonBATTERY(this);
    std::vector<std::pair<QString, qint64>> items;
    for (qint64 percent = from; percent <= to; percent += 5) items.emplace_back(QStringLiteral("%1%").arg(percent), percent);
    vkm::addTaggedItems(p, items);
    vkm::selectItemWithTag(p, selected);
    p->setFrame(frame);
    p->setEnabled(false);
    return p;
  };
  btnNotifyLess = check("Notify when the charge drops to", QRectF(16, 168, 260, 20));
  popNotifyLessValue = popup(5, 50, 20, QRectF(280, 166, 80, 24));
  btnRemindEvery5 = check("Remind me after every further 5% drop", QRectF(36, 144, 320, 20));
  btnNotifyMoreThan = check("Notify when charging reaches", QRectF(16, 114, 260, 20));
  popNotifyMoreThanValue = popup(50, 100, 80, QRectF(280, 112, 80, 24));
  btnNotifyMagsafeUnplugged = check("Notify when the power adapter is unplugged", QRectF(16, 84, 360, 20));
  btnNotifyMagsafePlugged = check("Notify when the power adapter is plugged in", QRectF(16, 60, 360, 20));
  btnShotcutActive = check("Run the shortcut", QRectF(16, 30, 140, 20));
  txtFieldShortcut = new tv::TextField(QRectF(160, 28, 190, 22), this);
  auto* test = new VKMButtonBATTERY(QStringLiteral("Test"), tv::Button::Type::MomentaryPushIn, this);
  test->setFrame(QRectF(354, 26, 56, 26));

  auto onClick = [this](tv::Button* button, void (VKMPreferenceNotificationviewBATTERY::*action)(QObject*)) {
    connect(button, &QAbstractButton::clicked, this, [this, button, action] { (this->*action)(button); });
  };
  onClick(btnNotifyLess, &VKMPreferenceNotificationviewBATTERY::actionNotifyLess);
  onClick(btnRemindEvery5, &VKMPreferenceNotificationviewBATTERY::actionRemindEvery5);
  onClick(btnNotifyMoreThan, &VKMPreferenceNotificationviewBATTERY::actionNotifyMoreThan);
  onClick(btnNotifyMagsafeUnplugged, &VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafeUnplugged);
  onClick(btnNotifyMagsafePlugged, &VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafePlugged);
  onClick(btnShotcutActive, &VKMPreferenceNotificationviewBATTERY::actionNotifyWithShortcut);
  onClick(test, &VKMPreferenceNotificationviewBATTERY::testRunAction);
  connect(popNotifyLessValue, &QComboBox::activated, this, [this] { actionNotifyLessValue(popNotifyLessValue); });
  connect(popNotifyMoreThanValue, &QComboBox::activated, this,
          [this] { actionNotifyMoreThanValue(popNotifyMoreThanValue); });
  connect(txtFieldShortcut, &QLineEdit::editingFinished, this, [this] { actionShortcutName(txtFieldShortcut); });
}

void VKMPreferenceNotificationviewBATTERY::loadPreferences() {
  auto box = [this](const QString& key, tv::Button* button, tv::PopUpButton* follower) {
    const QVariant v = storedSetting(key);
    if (!v.isValid() || !button) return;
    button->setState(v.toInt());
    if (follower) follower->setEnabled(button->state() != 0);
  };
  auto tag = [this](const QString& key, tv::PopUpButton* popup) {
    const QVariant v = storedSetting(key);
    if (v.isValid()) vkm::selectItemWithTag(popup, v.toLongLong());
  };
  box(kIsNotifyLess, btnNotifyLess, popNotifyLessValue);
  tag(kNotifyLessValue, popNotifyLessValue);
  box(kIsRemindEvery5, btnRemindEvery5, nullptr);
  box(kIsNotifyMoreThan, btnNotifyMoreThan, popNotifyMoreThanValue);
  tag(kNotifyMoreThanValue, popNotifyMoreThanValue);
  box(kIsNotifyMagsafeUnplugged, btnNotifyMagsafeUnplugged, nullptr);
  box(kIsNotifyMagsafePlugged, btnNotifyMagsafePlugged, nullptr);
  box(kNotifyWithShortcut, btnShotcutActive, nullptr);
  const QVariant name = storedSetting(kNotifyShortcutName);
  if (name.isValid() && txtFieldShortcut) txtFieldShortcut->setStringValue(name.toString());
}

// Each action reads its control here, on the main thread, and stores the
// value from a global queue.
void VKMPreferenceNotificationviewBATTERY::actionNotifyLess(QObject*) {
  if (popNotifyLessValue) popNotifyLessValue->setEnabled(isOn(btnNotifyLess));
  storeSetting(kIsNotifyLess, qint64(isOn(btnNotifyLess)));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyLessValue(QObject*) {
  storeSetting(kNotifyLessValue, vkm::selectedTag(popNotifyLessValue));
}

void VKMPreferenceNotificationviewBATTERY::actionRemindEvery5(QObject*) {
  storeSetting(kIsRemindEvery5, qint64(isOn(btnRemindEvery5)));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMoreThan(QObject*) {
  if (popNotifyMoreThanValue) popNotifyMoreThanValue->setEnabled(isOn(btnNotifyMoreThan));
  storeSetting(kIsNotifyMoreThan, qint64(isOn(btnNotifyMoreThan)));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMoreThanValue(QObject*) {
  storeSetting(kNotifyMoreThanValue, vkm::selectedTag(popNotifyMoreThanValue));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafeUnplugged(QObject*) {
  storeSetting(kIsNotifyMagsafeUnplugged, qint64(isOn(btnNotifyMagsafeUnplugged)));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyMagsafePlugged(QObject*) {
  storeSetting(kIsNotifyMagsafePlugged, qint64(isOn(btnNotifyMagsafePlugged)));
}

void VKMPreferenceNotificationviewBATTERY::actionNotifyWithShortcut(QObject*) {
  storeSetting(kNotifyWithShortcut, qint64(isOn(btnShotcutActive)));
}

void VKMPreferenceNotificationviewBATTERY::actionShortcutName(QObject*) {
  storeSetting(kNotifyShortcutName, txtFieldShortcut ? txtFieldShortcut->stringValue() : QString());
}

void VKMPreferenceNotificationviewBATTERY::testRunAction(QObject*) { runShortcutIfNeeded(); }

void VKMPreferenceNotificationviewBATTERY::runShortcutIfNeeded() { runShortcutIfOn(btnShotcutActive, txtFieldShortcut); }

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

  if (external != isExternalConnected_ && isCheckedAtLeastOnce_) {
    if (isExternalConnected_) {
      if (isOn(btnNotifyMagsafeUnplugged)) alert(VKMLoc(QStringLiteral("Power Adapter is unplugged")));
    } else if (isOn(btnNotifyMagsafePlugged)) {
      alert(VKMLoc(QStringLiteral("Power Adapter is plugged")));
    }
  }
  isExternalConnected_ = external;

  // A box that is off still marks its alert as handled for this charge or discharge.
  if (charging && isCheckedAtLeastOnce_) {
    if (p >= float(vkm::selectedTag(popNotifyMoreThanValue)) && !hasBeenAlertedCharging_) {
      hasBeenAlertedCharging_ = true;
      if (isOn(btnNotifyMoreThan))
        alert(YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery reached %.0f%%")), {p}));
    }
  }
  if (!charging && isCheckedAtLeastOnce_) {
    if (p <= float(vkm::selectedTag(popNotifyLessValue)) && !hasBeenAlertedUnCharging_) {
      hasBeenAlertedUnCharging_ = true;
      if (isOn(btnNotifyLess)) {
        lastPercUnChargingAtAlert_ = p;
        alert(YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery dropped below %.0f%%")), {p}));
      }
    }
  }

  if (charging) {
    hasBeenAlertedUnCharging_ = false;
  } else {
    lastPercUnCharging_ = p;
    if (isOn(btnRemindEvery5) && lastPercUnChargingAtAlert_ - p > 5.0f) hasBeenAlertedUnCharging_ = false;
    hasBeenAlertedCharging_ = false;
  }
  isCheckedAtLeastOnce_ = true;
}
