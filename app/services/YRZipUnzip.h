#pragma once
// The settings backup file: a zip archive holding one XML property list,
// "com.brantholm.tallyvane.plist", at its root. Files are made in the
// process's private temporary folder; an archive is only ever read, never
// unpacked, so its entry names cannot send anything anywhere.
#include <QString>
#include <QVariantMap>

class YRZipUnzip {
 public:
  static constexpr const char* kEntryName = "com.brantholm.tallyvane.plist";
  // The largest entry read from a backup file.
  static constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;
  // The most entries an archive may hold to be read at all (a backup has one).
  static constexpr int kMaxEntries = 16;

  // Writes `dictionary` as "Backup/com.brantholm.tallyvane.plist" in the
  // temporary folder (emptied first) and zips it into "bckp.vkmbckp" there
  // (deflate, no password). The archive's path, or empty on failure (logged).
  static QString createBackupFileFromDico(const QVariantMap& dictionary);
  // The dictionary of a backup file; empty when the file is no zip archive,
  // lacks the entry, the entry is too large or holds no dictionary.
  static QVariantMap restoreBackupToDicoAtPath(const QString& path);
  // Empties the temporary folder.
  static void clearCache();
};
