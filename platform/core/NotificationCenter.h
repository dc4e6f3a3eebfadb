#pragma once
// The in-process notification centre: observers by name, delivered synchronously
// on the posting thread. Thread-safe; an observer object's entries go away when
// the object is destroyed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tv {

struct Notification {
  QString name;
  QVariant object;  // any value; a QObject travels as QVariant::fromValue<QObject*>
  QVariantMap userInfo;

  QObject* objectAsQObject() const { return object.value<QObject*>(); }
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  using Token = unsigned long long;

  static NotificationCenter& defaultCenter();
  // Sleep and wake of the machine: names WillSleep / DidWake below.
  static NotificationCenter& workspaceCenter();

  // `observer` anchors the entry's lifetime and identifies it for removal; it may
  // be null for entries removed by token only.
  Token addObserver(QObject* observer, const QString& name, Handler handler);
  void removeObserver(Token token);
  void removeObserver(QObject* observer);
  void removeObserver(QObject* observer, const QString& name);

  void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
  void post(const Notification& notification);

  int observerCount(const QString& name) const;

 private:
  struct Entry {
    Token token;
    QString name;
    QPointer<QObject> observer;
    bool anchored;
    Handler handler;
    bool removed = false;
  };
  void watchDestruction(QObject* observer);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  Token next_ = 1;
};

inline const QString kWorkspaceWillSleep = QStringLiteral("NSWorkspaceWillSleepNotification");
inline const QString kWorkspaceDidWake = QStringLiteral("NSWorkspaceDidWakeNotification");

}  // namespace tv
