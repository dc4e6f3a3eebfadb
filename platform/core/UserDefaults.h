#pragma once
// Defaults suites as XML property-list files. Every write is a read-modify-write
// under an advisory lock on the file, saved atomically, so writers in other
// threads or processes lose nothing; reads re-read the file when another process
// changed it. Handles are cheap: all handles of one file share one cache.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tv {

class UserDefaults {
 public:
  // The process's own defaults (its main bundle's container).
  static UserDefaults standard();
  // The suite of an application group, stored in the group's container.
  static UserDefaults suite(const QString& groupId);
  static QString suiteFilePath(const QString& groupId);
  static QString standardFilePath();

  explicit UserDefaults(const QString& filePath);

  QVariant object(const QString& key) const;  // invalid when absent
  QVariantMap dictionaryRepresentation() const;
  bool setObject(const QString& key, const QVariant& value);
  bool removeObject(const QString& key);
  // Applies `change` to the stored dictionary under the lock; the whole
  // read-modify-write is atomic across threads and processes.
  bool update(const std::function<void(QVariantMap&)>& change);
  // Re-reads the file; false when the last write failed or the file is unreadable.
  bool synchronize();
  // Why the last write of this file failed (empty after a write that worked).
  QString lastWriteError() const;

  QString filePath() const;

  struct Store;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace tv
