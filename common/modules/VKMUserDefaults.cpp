/*
 * Reads and writes settings through short-lived handles on the group suite, and fills that suite
 * from an older preferences file while the suite's own file does not exist. The update helpers all
 * come down to setting one key and synchronising at once, so each call is a complete write.
 */
#include "common/modules/VKMUserDefaults.h"

#include "common/modules/VKMConstants.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFileInfo>

tv::UserDefaults VKMUserDefaults::appUserDefaults() { return tv::UserDefaults::suite(vkm::kAppGroupId); }

QVariant VKMUserDefaults::getValueFromThePrefDico(const QString& key) { return appUserDefaults().object(key); }

void VKMUserDefaults::updateThePrefDico(qint64 value, const QString& key) { updateThePrefDicoWithInteger(value, key); }

void VKMUserDefaults::updateThePrefDicoWithInteger(qint64 value, const QString& key) {
  tv::UserDefaults d = appUserDefaults();
  d.setObject(key, QVariant(value));
  d.synchronize();
}

void VKMUserDefaults::updateThePrefDicoWithDouble(double value, const QString& key) {
  tv::UserDefaults d = appUserDefaults();
  d.setObject(key, QVariant(value));
  d.synchronize();
}

void VKMUserDefaults::updateThePrefDicoWithObject(const QVariant& object, const QString& key) {
  tv::UserDefaults d = appUserDefaults();
  d.setObject(key, object);
  d.synchronize();
}

void VKMUserDefaults::updateThePrefArrayWithObject(const QVariant& object, const QString& key) {
  updateThePrefDicoWithObject(object, key);
}

// With a library folder of /L and a group id of G, the result is /L/Group
// Containers/G/Library/Preferences/G.plist.
QString VKMUserDefaults::preferencesGroupFilePath() {
  const QString library = tv::paths::libraryAboveApplicationSupport(tv::paths::applicationSupport());
  if (library.isEmpty()) return {};
  return library + QStringLiteral("/Group Containers/") + vkm::kAppGroupId + QStringLiteral("/Library/Preferences/") +
         vkm::kAppGroupId + QStringLiteral(".plist");
}

// An underivable path counts as no file, so the transfer has to check the Application Support
// folder for itself.
bool VKMUserDefaults::urlPathToPreferencesGroup() {
  const QString path = preferencesGroupFilePath();
  return !path.isEmpty() && QFileInfo::exists(path);
}

void VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded() {
  if (urlPathToPreferencesGroup()) return;
  const QString appSupport = tv::paths::applicationSupport();
  if (appSupport.isEmpty()) return;
  // The old file sits in a Preferences folder beside Application Support. cleanPath drops a
  // trailing slash, which would otherwise make path() return Application Support itself and not
  // its parent.
  const QString old =
      QFileInfo(QDir::cleanPath(appSupport)).path() + QStringLiteral("/Preferences/com.brantholm.tallyvane.plist");
  const tv::plist::ReadResult r = tv::plist::readFile(old);
  tv::UserDefaults suite = appUserDefaults();
  if (r.status == tv::plist::ReadStatus::Ok) {
    const QVariantMap values = r.value.toMap();
    // The old values are merged in one update: they replace equal keys and leave the suite's other
    // keys in place. A file whose root is not a dictionary gives an empty map and adds nothing.
    suite.update([&](QVariantMap& m) {
      for (auto it = values.cbegin(); it != values.cend(); ++it) m.insert(it.key(), it.value());
    });
  }
  suite.synchronize();
}
