#pragma once
// Settings kept in the private cloud database: values handed over are
// buffered for 10 s after the last one and uploaded as one batch, one record
// per key; at start every record is read back, the newest per key goes to the
// delegate and the older ones are deleted. Idle until its owner sets
// isiCloudSyncActive and calls checkCloudAvailability. Nothing in the
// application creates it yet.
//
// The pending dictionaries are touched on the main thread only: the store's
// completions hop back to it.
#include "platform/core/Clock.h"
#include "platform/desktop/CloudRecords.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

// The delegate answers, by name:
//   Q_INVOKABLE void checkCloudAvailability(bool available);
//   Q_INVOKABLE void externalUpdateCloudPreferences(const QVariantMap& values);
class YRCloudKitObject : public QObject {
  Q_OBJECT
 public:
  static inline const QString kContainerIdentifier = QStringLiteral("iCloud.com.brantholm.tallyvane");
  static inline const QString kZoneName = QStringLiteral("preferences");
  static inline const QString kRecordType = QStringLiteral("TallyVane");
  static inline const QString kSubscriptionID = QStringLiteral("preferencesDidUpdate");
  static constexpr double kUploadDelay = 10.0;
  static constexpr double kReadDelay = 2.0;

  explicit YRCloudKitObject(QObject* parent = nullptr);
  ~YRCloudKitObject() override;

  bool isiCloudSyncActive() const { return isiCloudSyncActive_; }
  void setIsiCloudSyncActive(bool on) { isiCloudSyncActive_ = on; }
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  bool isCloudKitAvailable() const { return isCloudKitAvailable_; }
  bool isNotificationSubscriptionActive() const { return isNotificationSubscriptionActive_; }
  // Key → pending entry ({value field, "creationDate", "recordName"}).
  QVariantMap cachedLocalItemsToSendToCloud() const { return cachedLocalItemsToSendToCloud_; }
  QVariantMap cachedLocalItemsSendingToCloud() const { return cachedLocalItemsSendingToCloud_; }
  QStringList cachedLocalItemsToDeleteFromCloud() const { return cachedLocalItemsToDeleteFromCloud_; }
  bool isUploadTimerPending() const { return updateToCloudTimer_ != 0; }

  void checkCloudAvailability();
  void updateCloudString(const QString& value, const QString& key);
  void updateCloudInteger(qint64 value, const QString& key);
  void updateCloudArray(const QVariantList& value, const QString& key);
  void updateCloudDico(const QVariantMap& value, const QString& key);
  // A string, a number, an array or a dictionary; an invalid value only notes
  // the key for deletion; other kinds are ignored.
  void addItemsToUpdate(const QVariant& value, const QString& key);
  void removeCloudForKey(const QString& key, std::function<void(const QString& error)> completionHandler);

  void updatePreferencesAtInit();
  void syncedRemotePreferencesDidUpdateWith(const QVariantMap& userInfo);
  void workspaceWillSleep();
  void someDataStillNotSync() {}

  // Record fields → value: "stringValue", else "integerValue", else the
  // decoded "dataValue"; invalid when none gives one.
  static QVariant valueOfRecordFields(const QVariantMap& fields);

 private:
  void ubiquityIdentityDidChangeNotification() {}
  void startBufferToCloudTimer();
  void endBufferToCloudTimer();
  void timerBufferToCloudOut();
  void saveCloudBatch(const QVariantMap& batch, std::function<void(const QString& error)> completionHandler);
  void addSubscriptionForDatabaseChangeNotification();
  void didSaveBatch(const QVariantMap& sent, const QString& error);

  std::shared_ptr<tv::cloud::RecordStore> databasePrivate_;
  tv::cloud::ZoneID zoneID_;
  bool isCloudKitAvailable_ = false;
  bool isNotificationSubscriptionActive_ = false;
  bool isiCloudSyncActive_ = false;
  QVariantMap cachedLocalItemsToSendToCloud_;
  QVariantMap cachedLocalItemsSendingToCloud_;
  QStringList cachedLocalItemsToDeleteFromCloud_;
  QVariantMap cachedCloudToSendToLocalItems_;
  QPointer<QObject> delegate_;
  tv::Clock::TimerId updateToCloudTimer_ = 0;
};
