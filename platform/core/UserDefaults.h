#pragma once
// Defaults suites as XML property-list files. Every write is a read-modify-write
// under an advisory lock on the file, saved atomically, so writers in other
// threads or processes lose nothing; reads re-read the file when another process
// changed it. Handles are cheap: all handles of one file share one cache.
#include <QList>
#include <QString>
#include <QStringList>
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
  // A stored value read as a boolean, the one rule for every boolean setting:
  // a bool as it is; a number on unless zero; a text by its first
  // significant character, after spaces, a sign and leading zeros ("Y", "y",
  // "T", "t" or a digit 1 to 9 is on: "YES", "true" and "1" on; "NO",
  // "false", "0" and "maybe" off); anything else, or nothing, off.
  static bool boolValue(const QVariant& value);
  bool boolForKey(const QString& key) const { return boolValue(object(key)); }
  QVariantMap dictionaryRepresentation() const;
  bool setObject(const QString& key, const QVariant& value);
  bool removeObject(const QString& key);
  // Applies `change` to the stored dictionary under the lock; the whole
  // read-modify-write is atomic across threads and processes.
  bool update(const std::function<void(QVariantMap&)>& change);
  // What a write that fails does with its change: what the store does (see
  // setHoldsUnsavedChanges), or nothing whatever the store does, for a
  // change that counts only once saved (a restore that says, when it
  // fails, that the settings are as they were).
  enum class IfNotSaved { AsTheStoreDoes, ChangeNothing };
  bool update(const std::function<void(QVariantMap&)>& change, IfNotSaved ifNotSaved);
  // Re-reads the file; false when the last write failed or the file is unreadable.
  bool synchronize();
  // Why the last write of this file failed (empty after a write that worked).
  QString lastWriteError() const;
  // errno of that failure (what `tv::judgeWriteFailure` judges by), 0 where
  // the system gave none (a file that cannot be read, a value refused).
  int lastWriteErrorCode() const;

  // Whether the file can be used, read again when it changed: Ok (read, or
  // missing: an empty suite), Malformed (no property list a read takes: a
  // typo, a damaged copy) or Unreadable (no access now). `why` says what is
  // wrong, with the line and column where the file shows it.
  enum class FileStatus { Ok, Malformed, Unreadable };
  FileStatus fileStatus(QString* why = nullptr) const;
  // What a write does while the file is Malformed. By default it is refused
  // and the file is left as it is: a process that has not told its user
  // must not replace settings it could not read. Once set, a write keeps the
  // file under `<file>.corrupt-<seconds>` and writes the settings this
  // process holds with its change; the file leaves its place only once the
  // new one is written whole. Shared by every handle of the file.
  void setKeepsMalformedFileAside(bool keep);
  bool keepsMalformedFileAside() const;
  // What a write that fails (a folder that cannot be written, a full disk,
  // a file that cannot be read or locked) does with its change. By default
  // nothing: the values stay as they were. Once set, the change stays in
  // use, held per setting (a key, or a key of a dictionary such as a
  // module's settings), and the next write that works saves it into what
  // the file holds then; a read of the file meanwhile keeps it on top. A
  // setting another process saves after the change was held keeps that
  // save: the newer save wins, and the change held of it is dropped (the
  // log says so). A change held while the file was never yet read (it could
  // not be) is dropped by the first read of a readable file: what the file
  // holds then stands. A value no file can hold is never held. Shared by
  // every handle of the file.
  void setHoldsUnsavedChanges(bool hold);
  // Whether changes in use wait for a write that works.
  bool hasUnsavedChanges() const;
  // The changes held, per setting: a key, or a dictionary's key and one of
  // its keys; the value is invalid for a setting removed.
  struct UnsavedChange {
    QStringList setting;
    QVariant value;
    // The same setting, with an equal value (or removed in both).
    bool operator==(const UnsavedChange& other) const;
  };
  QList<UnsavedChange> unsavedChanges() const;
  // How long a write waits for another process to let go of the file's
  // lock before it fails (and a store that holds changes holds it): a few
  // seconds unless set. Shared by every handle of the file.
  static constexpr int kDefaultLockPatienceMs = 5000;
  void setLockPatience(int ms);
  int lockPatience() const;
  // Whether the last write failed because another process held the lock
  // past the patience; `holder` says which where the system tells it
  // ("pid 1234, flock"), else it is left empty.
  bool lastWriteFoundLockBusy(QString* holder = nullptr) const;
  // What became of one write: saved in the file or not (and why), and the
  // full name a Malformed file was kept under by it.
  struct WriteOutcome {
    bool saved = false;
    QString error;
    int errorCode = 0;  // as lastWriteErrorCode
    QString kept;
    QString keptWhy;  // why it could not be read
    bool lockBusy = false;  // another process held the lock past the patience
  };
  // Called after every write of the file through any handle, on the
  // writer's thread, outside the store's lock.
  void setWriteObserver(std::function<void(const WriteOutcome&)> observer);
  // Where a write of this process last kept a Malformed file (its full
  // name), and why it could not be read; empty when none did.
  QString lastKeptFile(QString* why = nullptr) const;
  // The files kept beside a group's suite by writes that were ended before
  // they could say so, as a sweep in any process found them (a widget's,
  // the settings tool's), that no process has said to its user yet: their
  // full names. Each is said once: keptFileSaid then. Read as
  // plist::unsaidKeptFiles reads them: `passOver` the kept files said
  // already, `stop` to end the look early.
  QStringList keptFilesUnsaid(const std::function<bool(const QString& kept)>& passOver = {},
                              const std::function<bool()>& stop = {}) const;
  void keptFileSaid(const QString& kept);
  // Notes a file kept beside the suite as not said yet, as a sweep does.
  void noteKeptFile(const QString& kept);
  // Why such a file was kept, in a sentence.
  static QString keptByAnEndedWrite();

  QString filePath() const;

  struct Store;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace tv
