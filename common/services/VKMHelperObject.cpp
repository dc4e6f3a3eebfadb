/*
 * Finds out whether the helper is installed, recent enough and answering, and turns the result
 * into a prompt text. The first two come from the application bundle on disk, the last from a ping
 * over a local socket, which can hold up the caller. currentPromptText asks in that order and
 * skips the ping when an earlier answer already settles the text.
 */
#include "common/services/VKMHelperObject.h"

#include "common/modules/VKMConstants.h"
#include "platform/core/Numbers.h"
#include "platform/core/PropertyList.h"
#include "platform/ipc/Applications.h"
#include "platform/ipc/LocalService.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

QString VKMHelperObject::helperIdentifier() { return vkm::kHelperServiceName; }

QString VKMHelperObject::helperSocketPath() {
  return tv::ipc::serviceSocketPath(vkm::kMakerGroupId, vkm::kHelperServiceName);
}

QUrl VKMHelperObject::urlToHelperInstaller() {
  const QString path = tv::apps::bundleWithIdentifier(vkm::kHelperInstallerBundleId);
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool VKMHelperObject::isHelperDownloaded() { return !urlToHelperInstaller().isEmpty(); }

QVariant VKMHelperObject::bundleVersionHelper() {
  const QUrl url = urlToHelperInstaller();
  if (url.isEmpty()) return {};
  const QString plist = QDir(url.toLocalFile()).filePath(QStringLiteral("Contents/Info.plist"));
  const tv::plist::ReadResult r = tv::plist::readFile(plist);
  // An unreadable Info.plist gives an invalid version, which isHelperUpToDate counts as not up to
  // date.
  if (r.status != tv::plist::ReadStatus::Ok || tv::plist::kindOf(r.value) != tv::plist::Kind::Dictionary) return {};
  return r.value.toMap().value(QStringLiteral("CFBundleVersion"));
}

bool VKMHelperObject::isHelperUpToDate() {
  const QVariant version = bundleVersionHelper();
  return version.isValid() && tv::integerValue(version) >= vkm::kHelperMinimumVersion;
}

namespace {
// Atomic because pings may run on worker threads; relaxed order is enough, as no other data
// depends on this value.
std::atomic<double> gPingTimeout{VKMHelperObject::kPingTimeout};
}  // namespace

double VKMHelperObject::pingTimeout() { return gPingTimeout.load(std::memory_order_relaxed); }

void VKMHelperObject::setPingTimeout(double seconds) { gPingTimeout.store(seconds, std::memory_order_relaxed); }

QVariantList VKMHelperObject::getJobsDicts() {
  const QString path = helperSocketPath();
  struct stat st;
  // lstat does not follow links, so only a real socket at this path passes. Otherwise the list is
  // empty and no time is spent waiting.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  QVariantMap job{{QStringLiteral("Label"), vkm::kHelperServiceName}};
  // A helper that accepts but does not answer (stopped, hung) is not running.
  tv::ipc::Client client;
  QVariant pong;
  // Connecting and calling each get the whole timeout, so with 2 seconds the two together can take
  // about 4.
  const double wait = pingTimeout();
  if (client.connect(path, wait, nullptr) && client.call(QStringLiteral("ping"), wait, &pong, nullptr))
    job.insert(QStringLiteral("PID"), static_cast<qint64>(client.peerPid()));
  return {job};
}

// Gives -1 when no job matches, 0 when the socket exists but the ping failed, and otherwise the
// peer's process id. The label need only be contained in the job's.
int VKMHelperObject::pidOfAppPresentInLaunchDForBundleID(const QString& label) {
  const QVariantList jobs = getJobsDicts();
  for (const QVariant& j : jobs) {
    const QVariantMap job = j.toMap();
    if (!job.value(QStringLiteral("Label")).toString().contains(label)) continue;
    return job.contains(QStringLiteral("PID")) ? job.value(QStringLiteral("PID")).toInt() : 0;
  }
  return -1;
}

bool VKMHelperObject::isHelperRunning() { return pidOfAppPresentInLaunchDForBundleID(vkm::kHelperServiceName) > 0; }

QString VKMHelperObject::currentPromptText(bool answeredWithNone) {
  const bool downloaded = isHelperDownloaded();
  const bool upToDate = downloaded && isHelperUpToDate();
  // Here -1 means not asked; promptText returns before it looks at this value.
  const int running = upToDate ? (isHelperRunning() ? 1 : 0) : -1;
  return promptText(downloaded, upToDate, running, answeredWithNone);
}

QString VKMHelperObject::promptText(bool downloaded, bool upToDate, int running, bool answeredWithNone) {
  if (!downloaded) return QStringLiteral("Download Helper");
  if (!upToDate) return QStringLiteral("Update Helper");
  // Only 0 counts as not running: -1, no answer yet, goes on to the texts below.
  if (running == 0) return QStringLiteral("Helper Not Running!");
  return answeredWithNone ? QStringLiteral("No Sensors Found") : QStringLiteral("Contacting Helper");
}
