#pragma once
// The two device-list files the host's Bluetooth module writes for the same
// module inside the Bluetooth widget: XML property lists in the group
// container's Library/Preferences, beside the group suite, written whole and
// atomically.
#include <QString>
#include <QVariantMap>

namespace bt {

inline const QString kLEFileBase = QStringLiteral("Q7WZ4KRDX2.com.brantholm.tallyvane.btdevices");
inline const QString kHelperFileBase = QStringLiteral("Q7WZ4KRDX2.com.brantholm.tallyvane.btdevices2");

// <group container>/Library/Preferences/<base>.plist; empty when the group
// suite's path cannot be built.
QString sharedFilePath(const QString& base);
// Writes `dictionary` whole; false (and the previous file kept) when the path
// is empty or the write fails.
bool writeSharedFile(const QString& path, const QVariantMap& dictionary);
// The file's dictionary; empty when the path is empty, the file missing,
// unreadable or not a dictionary.
QVariantMap readSharedFile(const QString& path);
}  // namespace bt
