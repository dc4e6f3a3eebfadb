#pragma once
// Display names and three-letter names of the loaded modules, by module id,
// from each module bundle's Info key VKMBundleDisplayName and its own
// "Localizable" table.
#include <QHash>
#include <QMutex>
#include <QString>

class VKMDisplaynameForModules {
 public:
  static VKMDisplaynameForModules* displayname();

  // Registers (again) the names of the loaded module with that id.
  void addDisplaynameForBundleIdentifier(const QString& bundleIdentifier);
  // The display name, or a null string when none is registered.
  QString displaynameForBundleIdentifier(const QString& bundleIdentifier) const;
  // The three-letter name, "ukn" when none is registered.
  QString displayname3LettersNameForBundleIdentifier(const QString& bundleIdentifier) const;
  // The localisation key of a module's three-letter name: by exact module id,
  // "ukn" for any other id.
  static QString threeLettersKeyForBundleIdentifier(const QString& bundleIdentifier);

 private:
  VKMDisplaynameForModules() = default;
  mutable QMutex mutex_;
  QHash<QString, QString> displaynameDictionary_;
  QHash<QString, QString> displaythreelettersnameDictionary_;
};
