#include "platform/core/Process.h"

#include "platform/core/PropertyList.h"

#include <QFileInfo>
#include <QMutex>
#include <atomic>

namespace tv::process {
namespace {
std::atomic<Kind> gKind{Kind::Application};
QMutex gMutex;
QString gBundleId = QStringLiteral("com.brantholm.tallyvane");
QString gExtensionPoint;
}  // namespace

Kind kind() { return gKind.load(); }
void setKind(Kind k) { gKind.store(k); }

QString mainBundleIdentifier() {
  QMutexLocker lock(&gMutex);
  return gBundleId;
}
void setMainBundleIdentifier(const QString& identifier) {
  QMutexLocker lock(&gMutex);
  gBundleId = identifier;
}

namespace {
// The main bundle's Info.plist: the `.app` around an executable in
// Contents/MacOS, else the executable's folder (as tv::Bundle::mainBundle).
QString mainBundleInfoPlist() {
  QString dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
  if (dir.endsWith(QStringLiteral("/Contents/MacOS"))) dir = QFileInfo(QFileInfo(dir).absolutePath()).absolutePath();
  return dir + QStringLiteral("/Contents/Info.plist");
}
}  // namespace

QString extensionPointIdentifier() {
  {
    QMutexLocker lock(&gMutex);
    if (!gExtensionPoint.isEmpty()) return gExtensionPoint;
  }
  static const QString fromInfo = extensionPointIdentifierInInfoPlist(mainBundleInfoPlist());
  return fromInfo;
}

QString extensionPointIdentifierInInfoPlist(const QString& infoPlistPath) {
  const plist::ReadResult info = plist::readFile(infoPlistPath);
  if (info.status != plist::ReadStatus::Ok) return {};
  const QVariant extension = info.value.toMap().value(QStringLiteral("NSExtension"));
  if (plist::kindOf(extension) != plist::Kind::Dictionary) return {};
  const QVariant point = extension.toMap().value(QStringLiteral("NSExtensionPointIdentifier"));
  return plist::kindOf(point) == plist::Kind::String ? point.toString() : QString();
}
void setExtensionPointIdentifier(const QString& identifier) {
  QMutexLocker lock(&gMutex);
  gExtensionPoint = identifier;
}

}  // namespace tv::process
