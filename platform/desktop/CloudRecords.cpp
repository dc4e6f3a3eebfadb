/*
 * Keeps a container's records and subscriptions as two top-level entries of one property-list
 * file, and answers a query by scanning the whole record list. Each operation copies its arguments
 * and the file's path into a job on the store's serial queue, so the operations of one store run
 * one after another in the order asked. The job opens the file anew, reads it or changes it inside
 * a single update, and then calls the completion, if there is one, from the queue.
 */
#include "platform/desktop/CloudRecords.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/UserDefaults.h"

#include <QSet>
#include <QUuid>

namespace tv::cloud {

namespace {

// A list of maps, one per record, each carrying its zone's two names beside its own values. Files
// already written are read by these keys.
const QString kRecords = QStringLiteral("records");
// A map from subscription identifier to the zone and record type it watches.
const QString kSubscriptions = QStringLiteral("subscriptions");

// The records are this process's own copy, kept for the service: one that
// cannot be read is kept beside at the next write, not left to fail every one.
UserDefaults openRecords(const QString& path) {
  UserDefaults file(path);
  file.setKeepsMalformedFileAside(true);
  return file;
}

// Both names must match. A missing one reads as an empty string, so such a record belongs only to
// a zone whose name is empty too.
bool inZone(const QVariantMap& r, const ZoneID& zone) {
  return r.value(QStringLiteral("zoneName")).toString() == zone.zoneName &&
         r.value(QStringLiteral("ownerName")).toString() == zone.ownerName;
}

// Missing keys give empty values and a date of 0. The zone is left out, as the caller named it in
// the query.
Record fromStored(const QVariantMap& r) {
  Record out;
  out.recordID = r.value(QStringLiteral("recordID")).toString();
  out.recordType = r.value(QStringLiteral("recordType")).toString();
  out.fields = r.value(QStringLiteral("fields")).toMap();
  out.modificationDate = r.value(QStringLiteral("modificationDate")).toDouble();
  return out;
}

class LocalRecordStore : public RecordStore {
 public:
  explicit LocalRecordStore(QString path) : path_(std::move(path)), queue_(QStringLiteral("cloud records")) {}

  void query(const QString& recordType, const ZoneID& zone, QueryCompletion done) override {
    const QString path = path_;
    queue_.async([path, recordType, zone, done = std::move(done)] {
      UserDefaults file = openRecords(path);
      const QVariant stored = file.object(kRecords);
      // Checked before the list is used: a file that fails to read also gives no records, and
      // would otherwise pass for an empty store.
      if (!file.synchronize()) {
        if (done) done({}, QStringLiteral("the record store cannot be read"));
        return;
      }
      QList<Record> out;
      for (const QVariant& v : stored.toList()) {
        const QVariantMap r = v.toMap();
        if (inZone(r, zone) && r.value(QStringLiteral("recordType")).toString() == recordType) out << fromStored(r);
      }
      if (done) done(out, {});
    });
  }

  void modify(const ZoneID& zone, const QList<Record>& save, const QStringList& deleteIDs, Completion done) override {
    const QString path = path_;
    queue_.async([path, zone, save, deleteIDs, done = std::move(done)] {
      UserDefaults file = openRecords(path);
      // Taken once, so all records of one save carry the same date.
      const double now = Clock::current().now();
      const QSet<QString> gone(deleteIDs.cbegin(), deleteIDs.cend());
      const bool written = file.update([&](QVariantMap& all) {
        // The list is rebuilt: stored records not deleted keep their order, and the saved ones
        // follow. With A and B stored, deleting A while saving a new A leaves B, then the new A,
        // since deletions look only at what was stored before.
        QVariantList kept;
        for (const QVariant& v : all.value(kRecords).toList()) {
          const QVariantMap r = v.toMap();
          // An identifier counts only within its zone; the same one in another zone stays.
          if (inZone(r, zone) && gone.contains(r.value(QStringLiteral("recordID")).toString())) continue;
          kept << r;
        }
        for (const Record& record : save) {
          QVariantMap r;
          // The completion carries only an error, so a caller learns an identifier made here by
          // querying.
          r.insert(QStringLiteral("recordID"),
                   record.recordID.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : record.recordID);
          r.insert(QStringLiteral("recordType"), record.recordType);
          r.insert(QStringLiteral("zoneName"), zone.zoneName);
          r.insert(QStringLiteral("ownerName"), zone.ownerName);
          r.insert(QStringLiteral("fields"), record.fields);
          r.insert(QStringLiteral("modificationDate"), now);
          kept << r;
        }
        // Only this entry is replaced; the subscriptions in the same file stay as they are.
        all.insert(kRecords, kept);
      });
      if (done) done(written ? QString() : QStringLiteral("the record store cannot be written"));
    });
  }

  void saveSubscription(const Subscription& subscription, Completion done) override {
    const QString path = path_;
    queue_.async([path, subscription, done = std::move(done)] {
      UserDefaults file = openRecords(path);
      const bool written = file.update([&](QVariantMap& all) {
        QVariantMap subscriptions = all.value(kSubscriptions).toMap();
        // Saving under an identifier already present replaces that entry, so repeating a
        // subscription at each start adds nothing.
        subscriptions.insert(subscription.subscriptionID,
                             QVariantMap{{QStringLiteral("zoneName"), subscription.zone.zoneName},
                                         {QStringLiteral("ownerName"), subscription.zone.ownerName},
                                         {QStringLiteral("recordType"), subscription.recordType}});
        all.insert(kSubscriptions, subscriptions);
      });
      if (done) done(written ? QString() : QStringLiteral("the record store cannot be written"));
    });
  }

 private:
  QString path_;
  SerialQueue queue_;
};

}  // namespace

QString localStoreFilePath(const QString& containerIdentifier) {
  QString name = containerIdentifier;
  // A slash would split the identifier into nested directories: "a/b" becomes the single directory
  // "a_b".
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return paths::userLibrary() + QStringLiteral("/CloudKit/") + name + QStringLiteral("/private.plist");
}

std::shared_ptr<RecordStore> makeLocalRecordStore(const QString& filePath) {
  return std::make_shared<LocalRecordStore>(filePath);
}

// Each call makes a new store with a queue of its own, so order holds within one store, not
// between two on the same file.
std::shared_ptr<RecordStore> RecordStore::privateDatabase(const QString& containerIdentifier) {
  return makeLocalRecordStore(localStoreFilePath(containerIdentifier));
}

}  // namespace tv::cloud
