#include "common/modules/VKMPreferencesForModules.h"

#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"

#include <optional>

VKMPreferencesForModules* VKMPreferencesForModules::standardUserDefaults() {
  static VKMPreferencesForModules* store = new VKMPreferencesForModules;
  return store;
}

QVariant VKMPreferencesForModules::objectForKey(const QString& key, const QString& bundleIdentifier) const {
  const QVariant dict = VKMUserDefaults::appUserDefaults().object(bundleIdentifier);
  if (dict.typeId() != QMetaType::QVariantMap) return {};
  return dict.toMap().value(key);
}

void VKMPreferencesForModules::removeObjectForKey(const QString& key, const QString& bundleIdentifier) {
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  suite.update([&](QVariantMap& m) {
    QVariantMap dict = m.value(bundleIdentifier).toMap();
    dict.remove(key);
    m.insert(bundleIdentifier, dict);
  });
  suite.synchronize();
}

namespace {

// The value the file holds under the module's key, when it is `value` just as
// a write would store it (the same kind, an integer as an integer): such a
// write would change nothing, and on a full disk it would fail for nothing.
// Changes held for a later write, or a file that cannot be read, need the
// write.
std::optional<QVariant> storedAlready(const tv::UserDefaults& suite, const QVariant& value, const QString& key,
                                      const QString& bundleIdentifier) {
  if (suite.hasUnsavedChanges() || suite.fileStatus() != tv::UserDefaults::FileStatus::Ok) return std::nullopt;
  const QVariant dict = suite.object(bundleIdentifier);
  if (dict.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant stored = dict.toMap().value(key);
  bool storedOk = false, valueOk = false;
  const QByteArray storedXml = tv::plist::toXml(stored, &storedOk), valueXml = tv::plist::toXml(value, &valueOk);
  if (!storedOk || !valueOk || storedXml != valueXml) return std::nullopt;
  return stored;
}

}  // namespace

bool VKMPreferencesForModules::setObject(const QVariant& value, const QString& key, const QString& bundleIdentifier,
                                         Decided decided) {
  if (!value.isValid()) return false;
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  QVariant before;
  if (const std::optional<QVariant> stored = storedAlready(suite, value, key, bundleIdentifier)) {
    // Another writer may save over it meanwhile: that save then came after this one.
    before = *stored;
  } else {
    // The whole read-modify-write runs under the suite's lock, so concurrent
    // writers of one module's dictionary lose nothing.
    const bool written = suite.update([&](QVariantMap& m) {
      QVariantMap dict = m.value(bundleIdentifier).toMap();
      before = dict.value(key);
      dict.insert(key, value);
      m.insert(bundleIdentifier, dict);
    });
    suite.synchronize();
    if (!written) return false;
  }
  tv::dispatch::mainAsync([this, before, key, bundleIdentifier, decided] {
    const QVariant after = objectForKey(key, bundleIdentifier);
    tv::dispatch::mainAsync([this, before, after, decided] {
      const bool changed = !isBefore(before, after);
      if (changed) {
        notifyChangesExternally();
        tv::dispatch::after(kReloadDelaySeconds, [] { BSWidget::reloadBSWidget(); });
      }
      if (decided) decided(changed);
    });
  });
  return true;
}

bool VKMPreferencesForModules::isBefore(const QVariant& before, const QVariant& after) {
  using tv::plist::Kind;
  const Kind kind = tv::plist::kindOf(before);
  if (kind != tv::plist::kindOf(after)) return false;
  switch (kind) {
    case Kind::Invalid:
      return true;
    case Kind::Number:
      // An integer and a real are other kinds of value, whatever they are
      // worth: a real written over an equal integer changes the file.
      if (tv::plist::isReal(before) != tv::plist::isReal(after)) return false;
      return tv::plist::equal(before, after);
    case Kind::Bool:
    case Kind::Data:
    case Kind::Array:
    case Kind::Dictionary:
      return tv::plist::equal(before, after);
    default:
      // Compared by identity, and the value read back is never the one read before.
      return false;
  }
}

void VKMPreferencesForModules::notifyChangesExternally() {
  if (YRIsTodayExtenstion::isTodayExtention()) return;
  YRGroupNotificationCenter::defaultCenter()->postNotificationName(vkm::kWidgetSettingsDidChange);
}

void BSWidget::reloadBSWidget() { reloadBSWidget(QString()); }

void BSWidget::reloadBSWidget(const QString& kind) {
  tv::NotificationCenter::defaultCenter().post(vkm::kWidgetCenterToReload,
                                               QVariant(kind.isNull() ? QString("") : kind));
}
