/*
 * Keeps a process-wide registry of module names, filled one module id at a time. Registering an id
 * finds its loaded bundle, has the bundle's own table translate both names, and stores them under
 * the mutex. The getters only read what was stored, so a changed name shows after the id is
 * registered again.
 */
#include "common/modules/VKMDisplaynameForModules.h"

#include "platform/bundle/Bundle.h"

VKMDisplaynameForModules* VKMDisplaynameForModules::displayname() {
  // Created on first use and never deleted, so it stays usable while other static objects are
  // being destroyed.
  static VKMDisplaynameForModules* shared = new VKMDisplaynameForModules;
  return shared;
}

QString VKMDisplaynameForModules::threeLettersKeyForBundleIdentifier(const QString& bundleIdentifier) {
  static const QHash<QString, QString> keys = {
      {QStringLiteral("com.brantholm.vkmCPU"), QStringLiteral("cpu")},
      {QStringLiteral("com.brantholm.vkmMEM"), QStringLiteral("mem")},
      {QStringLiteral("com.brantholm.vkmDisk"), QStringLiteral("dsk")},
      {QStringLiteral("com.brantholm.vkmTEMP"), QStringLiteral("tmp")},
      {QStringLiteral("com.brantholm.vkmFans"), QStringLiteral("fan")},
      {QStringLiteral("com.brantholm.vkmNET"), QStringLiteral("net")},
      {QStringLiteral("com.brantholm.vkmGPU"), QStringLiteral("gpu")},
      {QStringLiteral("com.brantholm.vkmBATTERY"), QStringLiteral("bat")},
      {QStringLiteral("com.brantholm.vkmBT"), QStringLiteral("blt")},
  };
  return keys.value(bundleIdentifier, QStringLiteral("ukn"));
}

QString VKMDisplaynameForModules::displaynameOfBundle(tv::Bundle* bundle) {
  if (!bundle) return {};
  const QVariant nameKey = bundle->objectForInfoDictionaryKey(QStringLiteral("VKMBundleDisplayName"));
  QString name;
  // An Info entry that is not a string is treated like a missing one.
  if (nameKey.typeId() == QMetaType::QString)
    name = bundle->localizedString(nameKey.toString(), QString(), QStringLiteral("Localizable"));
  // Without the entry the name is empty, which is not "none registered".
  if (name.isNull()) name = QStringLiteral("");
  return name;
}

void VKMDisplaynameForModules::addDisplaynameForBundleIdentifier(const QString& bundleIdentifier) {
  tv::Bundle* bundle = tv::Bundle::bundleWithIdentifier(bundleIdentifier);
  // For an id with no loaded bundle the display name becomes "Unknown", so its getter no longer
  // returns null. The three-letter table is left as it was: an earlier entry stays, otherwise the
  // getter answers "ukn".
  if (!bundle) {
    QMutexLocker lock(&mutex_);
    displaynameDictionary_.insert(bundleIdentifier, QStringLiteral("Unknown"));
    return;
  }
  const QString name = displaynameOfBundle(bundle);
  const QString threeLetters = bundle->localizedString(threeLettersKeyForBundleIdentifier(bundleIdentifier), QString(),
                                                       QStringLiteral("Localizable"));
  // Taken only after the bundle lookups, so readers do not wait for them, and both names go in
  // under one lock.
  QMutexLocker lock(&mutex_);
  displaynameDictionary_.insert(bundleIdentifier, name);
  displaythreelettersnameDictionary_.insert(bundleIdentifier, threeLetters);
}

QString VKMDisplaynameForModules::displaynameForBundleIdentifier(const QString& bundleIdentifier) const {
  QMutexLocker lock(&mutex_);
  return displaynameDictionary_.value(bundleIdentifier);
}

QString VKMDisplaynameForModules::displayname3LettersNameForBundleIdentifier(const QString& bundleIdentifier) const {
  QMutexLocker lock(&mutex_);
  return displaythreelettersnameDictionary_.value(bundleIdentifier, QStringLiteral("ukn"));
}
