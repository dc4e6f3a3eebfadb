#pragma once
// Notifications between the processes of the application group: one small file
// per notification name in the group container; rewriting the file is the post,
// and every observing process calls its observers on the main thread.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

class YRFileCoord;

class YRGroupNotificationCenter : public QObject {
  Q_OBJECT
 public:
  struct Entry {
    QByteArray selector;
    QPointer<QObject> observer;
  };

  YRGroupNotificationCenter();  // init
  ~YRGroupNotificationCenter() override;
  static YRGroupNotificationCenter* defaultCenter();
  static QString generateRandomInternalRef();

  QString notificationsFolderURL() const;
  QString urlForNotificationName(const QString& name) const;
  bool isNotificationFolderExist() const;
  void fileDidChangeForNotificationName(const QString& name);
  void initFilesAndFolder();
  void postNotificationName(const QString& name);
  void postNotificationName(const QString& name, const QVariant& userInfo);
  void addDefaultNotificationFileIfNotExisting(const QString& name);
  void addObserver(QObject* observer, const QByteArray& selector, const QString& name);
  void removeObserver(QObject* observer, const QString& name);
  void removeObserver(QObject* observer);
  void pauseNotificationCenter();
  void wakeNotificationCenter();

  bool isValid() const { return isValid_; }
  void setIsValid(bool valid) { isValid_ = valid; }

  // Inspection, for tests and diagnostics.
  int observerCount(const QString& name) const;
  bool hasEntryList(const QString& name) const { return notificationNames_.contains(name); }
  YRFileCoord* watcherForName(const QString& name) const { return fileCoordsNames_.value(name); }
  int watcherCount() const { return static_cast<int>(fileCoordsNames_.size()); }

 private:
  YRFileCoord* makeWatcher(const QString& name);

  QHash<QString, std::vector<Entry>> notificationNames_;
  QHash<QString, YRFileCoord*> fileCoordsNames_;  // owned
  bool isValid_ = false;
};
