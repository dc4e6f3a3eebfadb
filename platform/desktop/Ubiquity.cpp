/*
 * Stands in for an iCloud account with local folders, and notices when that account or a
 * container's files change. The configured folder decides both whether there is an account and
 * where containers live; without one, containers are made under the user's library. The account
 * monitor remembers whether an account was there and posts when a check finds a difference. A
 * query runs once: it lists the matching files at its start, then lists them again and renews its
 * watches at each directory change until it is stopped.
 */
#include "platform/desktop/Ubiquity.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace tv {
namespace ubiquity {

namespace {

// The deepest folder of `path` (itself included) that exists, so a watch there
// sees `path` being made.
QString nearestExisting(const QString& path) {
  // Climbs one level at a time: with only /a present, /a/b/c goes to /a/b, then to /a. A path that
  // is its own parent ends the climb with an empty result.
  QString p = QDir::cleanPath(path);
  while (!p.isEmpty() && !QFileInfo(p).isDir()) {
    const QString up = QFileInfo(p).path();
    if (up == p) return {};
    p = up;
  }
  return p;
}

class AccountMonitor : public QObject {
 public:
  AccountMonitor() {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [] { checkAccount(); });
  }
  // Takes the present state as the baseline and posts nothing.
  void sync() {
    lastSeen_ = hasIdentityToken();
    rewatch();
  }
  void check() {
    const bool now = hasIdentityToken();
    // Comes before the early return: a folder made on the way to the configured one changes no
    // account, but calls for a watch nearer to it.
    rewatch();
    if (now == lastSeen_) return;
    // Stored before posting, so a check made by an observer compares with the new state.
    lastSeen_ = now;
    NotificationCenter::defaultCenter().post(kUbiquityIdentityDidChange);
  }

 private:
  void rewatch() {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    const QString folder = configuredFolder();
    if (folder.isEmpty()) return;
    // The parent sees the folder made and removed; while the parent is
    // missing, the nearest folder above it that exists.
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    const QString watched = nearestExisting(parent);
    if (!watched.isEmpty()) watcher_.addPath(watched);
  }

  QFileSystemWatcher watcher_;
  bool lastSeen_ = true;
};

AccountMonitor* monitor() {
  static AccountMonitor* m = new AccountMonitor;  // lives as long as the process
  return m;
}
bool monitorStarted = false;

}  // namespace

QString configuredFolder() {
  const QString v = qEnvironmentVariable("TALLYVANE_ICLOUD_DRIVE").trimmed();
  return v.isEmpty() ? QString() : QDir::cleanPath(QDir(v).absolutePath());
}

bool hasIdentityToken() {
  const QString folder = configuredFolder();
  return folder.isEmpty() || QFileInfo(folder).isDir();
}

QString containerFolder(const QString& containerIdentifier) {
  const QString folder = configuredFolder();
  if (!folder.isEmpty()) return QFileInfo(folder).isDir() ? folder : QString();
  QString name = containerIdentifier;
  name.replace(QLatin1Char('.'), QLatin1Char('~'));
  // Tested after the replacement, so "." and ".." arrive here as "~" and "~~". With slashes
  // refused too, the name stays a single folder: a.b becomes a~b.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("~") || name == QLatin1String("~~"))
    return {};
  const QString path = paths::userLibrary() + QStringLiteral("/Mobile Documents/") + name;
  if (!QDir().mkpath(path)) return {};
  return path;
}

DownloadingStatus downloadingStatus(const QString&) { return DownloadingStatus::Current; }

void startAccountMonitor() {
  monitorStarted = true;
  monitor()->sync();
}

void checkAccount() {
  // Before startAccountMonitor() there is no baseline to compare with.
  if (monitorStarted) monitor()->check();
}

QDateTime creationDate(const QDateTime& birth, const QDateTime& modified) {
  return birth.isValid() ? birth : modified;
}

QDateTime creationDate(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return creationDate(info.birthTime(), info.lastModified());
}

}  // namespace ubiquity

MetadataQuery::MetadataQuery(QObject* parent) : QObject(parent) {}

bool MetadataQuery::startQuery() {
  // stopped_ is never reset, so a stopped query cannot start again.
  if (started_ || stopped_) return false;
  started_ = true;
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
  if (!folder_.isEmpty()) QDir().mkpath(folder_);
  emit gatheringStarted();
  gather();
  rewatch();
  emit gatheringFinished();
  return true;
}

void MetadataQuery::stopQuery() {
  if (stopped_) return;
  stopped_ = true;
  delete watcher_;
  watcher_ = nullptr;
}

void MetadataQuery::gather() {
  results_.clear();
  if (folder_.isEmpty()) return;
  const QDir dir(folder_);
  // An empty suffix takes every file, hidden ones included.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (name.endsWith(suffix_)) results_ << dir.filePath(name);
}

void MetadataQuery::rewatch() {
  // A slot of gatheringStarted() may have stopped the query, which leaves no watcher.
  if (!watcher_ || folder_.isEmpty()) return;
  const QStringList watched = watcher_->directories();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  if (QFileInfo(folder_).isDir()) watcher_->addPath(folder_);
  // The folder above sees the folder come back.
  const QString above = ubiquity::nearestExisting(QFileInfo(QDir::cleanPath(folder_)).path());
  if (!above.isEmpty()) watcher_->addPath(above);
}

void MetadataQuery::changed() {
  if (!started_ || stopped_) return;
  gather();
  rewatch();
  // The folder above reports its own changes as well, so this can come with the same results as
  // before.
  emit updated();
}

}  // namespace tv
