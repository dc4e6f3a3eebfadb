#pragma once
// Display names and three-letter names of the loaded modules, by module id,
// from each module bundle's Info key VKMBundleDisplayName and its own
// "Localizable" table.
#include <QHash>
#include <QMutex>
#include <QString>

namespace tv {
class Bundle;
}

class VKMDisplaynameForModules {
 public:
  static VKMDisplaynameForModules* displayname();

  // Registers (again) the names of the loaded module with that id.
  void addDisplaynameForBundleIdentifier(const QString& bundleIdentifier);
  // The display name, or a null string when none is registered.
  QString displaynameForBundleIdentifier(const QString& bundleIdentifier) const;
  // The three-letter name, "ukn" when none is registered.
  QString displayname3LettersNameForBundleIdentifier(const QString& bundleIdentifier) const;
  // The display name a module bundle gives itself (its Info key, through
  // its own table), loaded or not; empty without the key, null without a
  // bundle. What the registry keeps for a loaded module.
  static QString displaynameOfBundle(tv::Bundle* bundle);
  // The localisation key of a module's three-letter name: by exact module id,
  // "ukn" for any other id.
  static QString threeLettersKeyForBundleIdentifier(const QString& bundleIdentifier);

 private:
  VKMDisplaynameForModules() = default;
  mutable QMutex mutex_;
  QHash<QString, QString> displaynameDictionary_;
  QHash<QString, QString> displaythreelettersnameDictionary_;
};
