/*
 * Builds paths beside the group preferences file and reads or writes whole dictionaries there,
 * reducing failures to an empty result or false.
 */
#include "modules/bluetooth/VKMBTSharedFiles.h"

#include "common/modules/VKMUserDefaults.h"
#include "platform/core/PropertyList.h"

#include <QFileInfo>

namespace bt {

QString sharedFilePath(const QString& base) {
  const QString suite = VKMUserDefaults::preferencesGroupFilePath();
  if (suite.isEmpty()) return {};
  // With a suite at "/g/Preferences/s.plist" and base "b" this gives "/g/Preferences/b.plist".
  return QFileInfo(suite).path() + QLatin1Char('/') + base + QStringLiteral(".plist");
}

bool writeSharedFile(const QString& path, const QVariantMap& dictionary) {
  if (path.isEmpty()) return false;
  return tv::plist::writeFile(path, dictionary);
}

QVariantMap readSharedFile(const QString& path) {
  if (path.isEmpty()) return {};
  const tv::plist::ReadResult r = tv::plist::readFile(path);
  // A stored empty dictionary and a failed read look the same to the caller.
  if (r.status != tv::plist::ReadStatus::Ok || r.value.typeId() != QMetaType::QVariantMap) return {};
  return r.value.toMap();
}

}  // namespace bt
