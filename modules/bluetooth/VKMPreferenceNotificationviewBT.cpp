/*
 * Turns successive model data into alerts and shortcut runs. updateNotificationStatus walks the
 * device addresses and compares each record with the DeviceState kept under the same address, then
 * stores what it saw for the next pass. The settings that decide what to announce arrive by
 * notification as one map keyed by address, and each arrival replaces the former map whole.
 */
#include "modules/bluetooth/VKMPreferenceNotificationviewBT.h"

#include "common/kit/YRFormat.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QEvent>

TV_REGISTER_CLASS(VKMPreferenceNotificationviewBT)

VKMPreferenceNotificationviewBT::VKMPreferenceNotificationviewBT(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {}

VKMPreferenceNotificationviewBT::~VKMPreferenceNotificationviewBT() {
  // The observers capture this, so a notification posted after destruction would call into a dead
  // object.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMPreferenceNotificationviewBT::awakeFromNib() {
  VKMGenericPreferenceNotificationview::awakeFromNib();
  // With no states left, the next pass only records again, so waking announces no device that is
  // already connected.
  states_.clear();
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bt::kNotificationPreferencesDidChanged,
                     [this](const tv::Notification& n) { updatePreferences(n.object); });
  center.addObserver(this, bt::kRunTestWithName, [this](const tv::Notification& n) { testRunAction(n.object); });
}

bool VKMPreferenceNotificationviewBT::event(QEvent* e) {
  // Qt sends ParentChange after the switch, so a null parentWidget() below means removal, which
  // posts nothing.
  const bool handled = VKMGenericPreferenceNotificationview::event(e);
  // Placed in the preferences window: the view controller refreshes its tables.
  if (e->type() == QEvent::ParentChange && parentWidget())
    tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdatePopUp);
  return handled;
}

void VKMPreferenceNotificationviewBT::updatePreferences(const QVariant& settings) {
  devicesNotificationSettings_ = settings.toMap();
  // Set even for an empty map: it tells that settings arrived, not that there are any.
  hasSettings_ = true;
}

void VKMPreferenceNotificationviewBT::testRunAction(const QVariant& address) { runShortcutIfNeeded(address.toString()); }

QStringList VKMPreferenceNotificationviewBT::realBTKeys() const {
  QStringList keys = modelData().value(bt::kDevices).toMap().keys();
  keys.removeAll(bt::kInternalBatteryAddress);
  return keys;
}

void VKMPreferenceNotificationviewBT::updateNotificationStatus() {
  for (const QString& address : realBTKeys()) updateNotificationStatusForKey(address);
}

void VKMPreferenceNotificationviewBT::updateNotificationStatusForKey(const QString& address) {
  const QVariantMap record = modelData().value(bt::kDevices).toMap().value(address).toMap();
  const QVariantMap settings = devicesNotificationSettings_.value(address).toMap();
  const QString name = record.value(bt::kRecName).toString();
  // Creates a default state on first sight. The reference holds only while nothing else is
  // inserted into states_.
  DeviceState& s = states_[address];
  // Messages are filled by the format filler: a name never acts as a format.
  auto message = [this, &name](const char* key, std::initializer_list<YRFormatArgument> rest) {
    std::vector<YRFormatArgument> args{YRFormatArgument(name)};
    args.insert(args.end(), rest.begin(), rest.end());
    return YRFormat::fillFormat(VKMLoc(QString::fromLatin1(key)), std::span(args.data(), args.size()));
  };

  // Connection.
  const qint64 now = record.value(bt::kRecIsConnected).toLongLong();
  const qint64 before = s.isExternalConnected ? 1 : 0;
  // A new state says disconnected, so without the second test a device already connected would be
  // announced on its first pass.
  if (now != before && s.isCheckedAtLeastOnce) {
    QString text;
    if (before != 0) {
      if (tv::UserDefaults::boolValue(settings.value(bt::kNotifyDisconnect))) text = message("%@ disconnected", {});
    } else if (tv::UserDefaults::boolValue(settings.value(bt::kNotifyConnect))) {
      text = message("%@ connected", {});
    }
    if (!text.isEmpty()) {
      showNotification(text);
      runShortcutIfNeeded(address);
    }
  }
  s.isExternalConnected = record.value(bt::kRecIsConnected).toBool();

  // Direction of the level.
  const float level = record.value(bt::kRecBatteryLevel).toFloat();
  s.isCharging = 0;
  s.isUnCharging = 0;
  // A zero on either side gives no direction: levels 60, 0, 80 count neither as a fall nor as a
  // rise, and 81 after them is a rise.
  if (s.lastPercBatteryLevel > 0 && level > 0) {
    const float d = level - s.lastPercBatteryLevel;
    if (d < 0) s.isUnCharging = 1;
    if (d > 0) s.isCharging = 1;
  }
  s.lastPercBatteryLevel = level;

  if (s.isCharging == 1) {
    s.hasBeenAlertedUnCharging = 0;
    // The comparison is strict. With a threshold of 80, levels 78, 80, 81, 82 alert once, at 81; a
    // fall back to 81 re-arms it, and the next rise to 82 alerts again.
    if (tv::UserDefaults::boolValue(settings.value(bt::kNotifyMoreThan)) &&
        level > settings.value(bt::kNotifyMoreThanValue).toFloat() && s.isCheckedAtLeastOnce &&
        s.hasBeenAlertedCharging == 0) {
      showNotification(message("%@ battery reached %.0f%%", {double(level)}));
      s.hasBeenAlertedCharging = 1;
      runShortcutIfNeeded(address);
    }
  } else if (s.isUnCharging == 1) {
    s.hasBeenAlertedCharging = 0;
    if (tv::UserDefaults::boolValue(settings.value(bt::kNotifyLessThan)) &&
        settings.value(bt::kNotifyLessThanValue).toFloat() > level && s.isCheckedAtLeastOnce &&
        s.hasBeenAlertedUnCharging == 0) {
      showNotification(message("%@ dropped below %.0f%%", {double(level)}));
      s.hasBeenAlertedUnCharging = 1;
      runShortcutIfNeeded(address);
    }
  }
  // Set last, because the tests above must still see false during the first pass.
  s.isCheckedAtLeastOnce = true;
}

void VKMPreferenceNotificationviewBT::runShortcutIfNeeded(const QString& address) {
  const QVariantMap settings = devicesNotificationSettings_.value(address).toMap();
  const QVariant with = settings.value(bt::kNotifyWithShortcut);
  const QString name = settings.value(bt::kNotifyShortcutName).toString();
  // Needs both the option at exactly 1 and a name; an unknown address gives an empty map and so
  // runs nothing.
  if (with.toLongLong() == 1 && !name.isEmpty()) runShortcut(name);
}
