/*
 * Finds application bundles by reading the Info.plist of each candidate afresh on every call, with
 * nothing cached. bundleWithIdentifier walks the result of folders() and stops at the first match;
 * executableOfBundle turns such a bundle path into the path of its program.
 */
#include "platform/ipc/Applications.h"

#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace tv::apps {

QStringList folders() {
  const QString env = qEnvironmentVariable("TALLYVANE_APPLICATIONS");
  if (!env.isEmpty()) return env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // This library lives in <folder>/<Name>.app/Contents/Frameworks.
  Dl_info info{};
  // The address of a function in this library lets dladdr name the file it was loaded from.
  if (::dladdr(reinterpret_cast<void*>(&folders), &info) == 0 || !info.dli_fname) return {};
  QDir dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
  // From /opt/A.app/Contents/Frameworks this climbs to A.app, and one more step gives /opt. With
  // nested bundles the innermost counts; with none, the library's own folder is the answer.
  for (QDir up = dir; !up.isRoot(); up.cdUp()) {
    if (up.dirName().endsWith(QLatin1String(".app"))) {
      up.cdUp();
      return {up.absolutePath()};
    }
  }
  return {dir.absolutePath()};
}

QString bundleWithIdentifier(const QString& bundleIdentifier) {
  for (const QString& folder : folders()) {
    // Sorted by name, so two bundles with the same identifier give the same winner each time.
    const QStringList bundles = QDir(folder).entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : bundles) {
      const QString path = QDir(folder).filePath(name);
      const plist::ReadResult info = plist::readFile(path + QStringLiteral("/Contents/Info.plist"));
      if (info.status == plist::ReadStatus::Ok &&
          info.value.toMap().value(QStringLiteral("CFBundleIdentifier")).toString() == bundleIdentifier)
        return path;
    }
  }
  return {};
}

QString executableOfBundle(const QString& bundlePath) {
  const plist::ReadResult info = plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
  const QString name = info.value.toMap().value(QStringLiteral("CFBundleExecutable")).toString();
  // A name, never a path: the Info.plist must not point outside the bundle.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
    return {};
  const QString path = bundlePath + QStringLiteral("/Contents/MacOS/") + name;
  return QFileInfo(path).isExecutable() ? path : QString();
}

}  // namespace tv::apps
