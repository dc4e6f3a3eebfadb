#include "app/services/YRZipUnzip.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RegularFile.h"

#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <unzip.h>

namespace {
const QString kEntry = QString::fromLatin1(YRZipUnzip::kEntryName);
}  // namespace

void YRZipUnzip::clearCache() { tv::paths::emptyTemporaryDirectory(); }

QString YRZipUnzip::createBackupFileFromDico(const QVariantMap& dictionary) {
  clearCache();
  const QString temporary = tv::paths::temporaryDirectory();
  if (temporary.isEmpty()) return {};
  QString error;
  const QByteArray xml = tv::plist::toWritableXml(dictionary, &error);
  if (xml.isEmpty()) {
    tv::log(QStringLiteral("Backup: cannot write the settings: %1").arg(error));
    return {};
  }
  // Everything below goes through the folder temporaryDirectory() made: a
  // path refused here is one that no longer leads there.
  const QString folder = temporary + QStringLiteral("/Backup");
  const QString plistPath = folder + QLatin1Char('/') + kEntry;
  QFile plist;
  if (!tv::paths::makeTemporaryFolder(folder) ||
      !tv::paths::openTemporaryFile(plist, plistPath, QIODevice::WriteOnly) ||
      plist.write(xml) != xml.size() || !plist.flush()) {
    tv::log(QStringLiteral("Backup: cannot write the settings in %1").arg(folder));
    return {};
  }
  plist.close();

  const QString archivePath = temporary + QStringLiteral("/bckp.vkmbckp");
  QFile archive;
  if (!tv::paths::openTemporaryFile(archive, archivePath, QIODevice::WriteOnly)) {
    tv::log(QStringLiteral("Backup: cannot create %1").arg(archivePath));
    return {};
  }
  QuaZip zip(&archive);
  if (!zip.open(QuaZip::mdCreate)) {
    tv::log(QStringLiteral("Backup: cannot create %1 (%2)").arg(archivePath).arg(zip.getZipError()));
    return {};
  }
  bool ok = false;
  {
    QuaZipFile entry(&zip);
    // The entry sits at the root, as the file it holds sits in the Backup folder.
    QuaZipNewInfo info(kEntry);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (entry.open(QIODevice::WriteOnly, info)) {
      ok = entry.write(xml) == xml.size();
      entry.close();
      ok = ok && entry.getZipError() == ZIP_OK;
    }
  }
  zip.close();
  ok = ok && zip.getZipError() == ZIP_OK;
  if (!ok) {
    tv::log(QStringLiteral("Backup: cannot write %1").arg(archivePath));
    clearCache();
    return {};
  }
  return archivePath;
}

QVariantMap YRZipUnzip::restoreBackupToDicoAtPath(const QString& path) {
  if (path.isEmpty()) return {};
  // Opened without waiting: a FIFO chosen in the dialog or synced in as a
  // backup would hold the main thread until a writer came.
  tv::RegularFile opened(path);
  if (!opened.isOpen()) {
    tv::log(QStringLiteral("Restore: cannot read %1: %2").arg(path, opened.error()));
    return {};
  }
  QFile file;
  if (!file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return {};
  opened.release();
  QuaZip zip(&file);
  if (!zip.open(QuaZip::mdUnzip)) return {};
  // Finding the entry walks the archive's directory: a backup has one entry,
  // and one of hundreds of thousands would hold the main thread for seconds.
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip.getUnzFile(), &global) != UNZ_OK) return {};
  const quint64 entries = global.number_entry;
  if (entries < 1 || entries > quint64(kMaxEntries)) {
    tv::log(QStringLiteral("Restore: %1 holds %2 entries; a backup holds one").arg(path).arg(entries));
    return {};
  }
  // Only the one entry at the root, by its exact name; nothing is unpacked.
  if (!zip.setCurrentFile(kEntry, QuaZip::csSensitive)) return {};
  QuaZipFileInfo64 info;
  if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(kMaxEntryBytes)) return {};
  QuaZipFile entry(&zip);
  if (!entry.open(QIODevice::ReadOnly)) return {};
  // The header's size may lie: read at most one byte past the limit.
  const QByteArray bytes = entry.read(kMaxEntryBytes + 1);
  const bool complete = bytes.size() <= kMaxEntryBytes;
  entry.close();
  if (!complete || entry.getZipError() != UNZ_OK) return {};
  const QVariant value = tv::plist::parse(bytes);
  if (tv::plist::kindOf(value) != tv::plist::Kind::Dictionary) return {};
  return value.toMap();
}
