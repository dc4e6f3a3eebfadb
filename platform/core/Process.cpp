#include "platform/core/Process.h"

#include "platform/core/PropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

namespace tv::process {

void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

namespace {
int gSignalPipe[2] = {-1, -1};

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void onTerminationSignal(std::function<void(int)> handler) {
  if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
    unsigned char byte = 0;
    while (::read(gSignalPipe[0], &byte, 1) == 1) handler(byte);
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace tv::process
