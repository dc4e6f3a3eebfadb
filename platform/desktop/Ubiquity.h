#pragma once
// iCloud Drive on Linux: an application's ubiquity container is a local
// folder, "Library/Mobile Documents/<id with '.' as '~'>" of the emulated
// home, made on the first request. TALLYVANE_ICLOUD_DRIVE points every
// container at one folder of the user's choosing (one a sync client keeps);
// while that folder does not exist there is no account: no identity token and
// no container. Files are always current (nothing to download); coordinated
// reads are plain reads and coordinated writes atomic replacements.
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tv {

// Posted on the default centre when the account appears or goes away.
inline const QString kUbiquityIdentityDidChange = QStringLiteral("NSUbiquityIdentityDidChangeNotification");

namespace ubiquity {

enum class DownloadingStatus { Current, Downloaded, NotDownloaded };

// The configured folder (TALLYVANE_ICLOUD_DRIVE), empty when none is.
QString configuredFolder();
// Whether there is an account: always with the default location; with a
// configured folder, while it exists as a folder.
bool hasIdentityToken();
// The container's folder, made when missing (default location only); empty
// without an account or when it cannot be made.
QString containerFolder(const QString& containerIdentifier);
// Always Current: the folder is local.
DownloadingStatus downloadingStatus(const QString& path);
// Watches for the account to appear or go (the configured folder made or
// removed) and posts kUbiquityIdentityDidChange; main thread, once per process.
void startAccountMonitor();
// Compares the account with the one last seen and posts on a change; the
// monitor calls it, tests may too.
void checkAccount();
// A file's creation date: its birth time where the file system records one,
// else its modification time; invalid when the file cannot be read.
QDateTime creationDate(const QString& path);
QDateTime creationDate(const QDateTime& birth, const QDateTime& modified);

}  // namespace ubiquity

// The metadata query on a container: the files of one folder whose names end
// with a suffix, kept current by watching the folder. The folder is made (with
// its parents) when the query starts, and watched again when it vanishes and
// comes back (the watcher drops a removed path). Main thread.
class MetadataQuery : public QObject {
  Q_OBJECT
 public:
  explicit MetadataQuery(QObject* parent = nullptr);
  void setSearchFolder(const QString& folder) { folder_ = folder; }
  void setNameSuffix(const QString& suffix) { suffix_ = suffix; }
  QString searchFolder() const { return folder_; }
  // Gathers the results (gatheringStarted, then gatheringFinished) and watches.
  // False when already started or stopped.
  bool startQuery();
  void stopQuery();
  bool isStarted() const { return started_; }
  bool isStopped() const { return stopped_; }
  // Absolute paths, by name.
  QStringList results() const { return results_; }
  int resultCount() const { return int(results_.size()); }

 signals:
  void gatheringStarted();
  void gatheringFinished();
  // A later change of the results (a file added, removed or replaced).
  void updated();

 private:
  void gather();
  void rewatch();
  void changed();

  QString folder_, suffix_;
  QStringList results_;
  QFileSystemWatcher* watcher_ = nullptr;
  bool started_ = false, stopped_ = false;
};

}  // namespace tv
