#pragma once
// The names in one folder, kept as the system tells of each one made,
// removed or renamed (inotify, by name): read once when watched, so what
// moved is known at once, however many names the folder holds. Only a
// fingerprint of each name is kept.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace tv {

class FolderNames : public QObject {
  Q_OBJECT
 public:
  // Names `ignored` answers true for are no part of what the folder holds
  // (a writer's temporary files, made and removed again).
  explicit FolderNames(std::function<bool(QByteArrayView name)> ignored, QObject* parent = nullptr);
  ~FolderNames() override;
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // Watches `folder` as it is now (a folder put in its place later is
  // another: watch it again), in place of what was watched, and reads its
  // names. False where the system takes no watch of it (gone, or the user's
  // watches used up): nothing is watched then.
  bool watch(const QString& folder);
  // Why the last watch failed (errno): EMFILE where the user's inotify
  // instances are used up, ENOSPC where their watches are; 0 after one that
  // worked.
  int refusal() const { return refusal_; }
  // Whether it holds an inotify instance (the first watch takes one, for
  // good): without one, no watch can be.
  bool hasInstance() const { return fd_ >= 0; }
  void unwatch();
  bool isWatching() const { return watch_ >= 0; }
  // The names in it but those ignored, as one number: the same names, the
  // same number, whatever came and went between.
  quint64 state() const { return state_; }

 signals:
  // Names were made, removed, renamed, or written and closed, or changed
  // mode or owner: those (ignored ones too), or none when the system lost
  // count (its queue ran over; the names are read again) or the folder went
  // (nothing is watched then).
  void moved(const QList<QByteArray>& names);

 private:
  void read();
  void readAll();
  void take(QByteArrayView name, bool in);

  std::function<bool(QByteArrayView)> ignored_;
  QString folder_;
  int fd_ = -1;
  int watch_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QSet<quint64> names_;
  quint64 state_ = 0;
  int refusal_ = 0;
};

// Whether the system gives this process an inotify instance now: 0, else
// why not (errno; EMFILE: the user's instances, fs.inotify.max_user_instances,
// are used up). A QFileSystemWatcher made without one polls, and says
// nothing of it.
int inotifyInstanceRefusal();

}  // namespace tv
