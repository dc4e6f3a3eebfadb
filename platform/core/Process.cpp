#include "platform/core/Process.h"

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

QString extensionPointIdentifier() {
  QMutexLocker lock(&gMutex);
  return gExtensionPoint;
}
void setExtensionPointIdentifier(const QString& identifier) {
  QMutexLocker lock(&gMutex);
  gExtensionPoint = identifier;
}

}  // namespace tv::process
