#pragma once
// CloudKit's private database as a record store. Linux has no such service:
// the local back-end keeps a container's records in one property-list file of
// the emulated home ("Library/CloudKit/<container>/private.plist"), under the
// file's lock, so every store of one container, in any process, sees the same
// records. Subscriptions are recorded; no remote notification ever arrives.
// Operations run on a queue of the store's own and call their completion
// there, as CloudKit does: callers hop to the main thread themselves.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tv::cloud {

struct ZoneID {
  QString zoneName;
  QString ownerName;  // "__defaultOwner__", the current user
};
inline const QString kCurrentUserDefaultName = QStringLiteral("__defaultOwner__");

struct Record {
  QString recordID;  // the identifier the store assigns
  QString recordType;
  QVariantMap fields;  // property-list values
  double modificationDate = 0;  // seconds since 1970, set by the store on save
};

struct Subscription {
  QString subscriptionID;
  ZoneID zone;
  QString recordType;
};

// An empty error is success.
using QueryCompletion = std::function<void(const QList<Record>& records, const QString& error)>;
using Completion = std::function<void(const QString& error)>;

class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // Every record of `recordType` in `zone`.
  virtual void query(const QString& recordType, const ZoneID& zone, QueryCompletion done) = 0;
  // Saves `save` (new records get an identifier; the modification date is now)
  // and deletes the records whose identifiers are in `deleteIDs`, all in one operation.
  virtual void modify(const ZoneID& zone, const QList<Record>& save, const QStringList& deleteIDs,
                      Completion done) = 0;
  virtual void saveSubscription(const Subscription& subscription, Completion done) = 0;

  // The private database of `containerIdentifier`: the local back-end.
  static std::shared_ptr<RecordStore> privateDatabase(const QString& containerIdentifier);
};

// The local back-end on one file.
std::shared_ptr<RecordStore> makeLocalRecordStore(const QString& filePath);
QString localStoreFilePath(const QString& containerIdentifier);

}  // namespace tv::cloud
