/*
 * Setters turn a value into an entry keyed by its setting's name and restart the upload timer;
 * when the timer fires, or sleep is near, a copy of the pending map is sent. An upload first
 * queries the stored records, then saves the new ones and deletes those they replace in one modify
 * call. Entries leave the pending map only after a save without error, so a failed batch goes out
 * again with the next one. Reading runs the other way, from the records through
 * valueOfRecordFields to the delegate.
 */
#include "app/services/YRCloudKitObject.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Ubiquity.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace {

const QString kStringValue = QStringLiteral("stringValue");
const QString kIntegerValue = QStringLiteral("integerValue");
const QString kDataValue = QStringLiteral("dataValue");
const QString kCreationDate = QStringLiteral("creationDate");
const QString kRecordNameField = QStringLiteral("recordName");
// The fields that can hold a value. addItemsToUpdate fills exactly one of them per entry, which
// the comparison in didSaveBatch relies on. The creation date is not listed, so it is not uploaded
// and does not count as a change.
const QStringList kValueFields = {kStringValue, kIntegerValue, kDataValue};

}  // namespace

YRCloudKitObject::YRCloudKitObject(QObject* parent) : QObject(parent) {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, tv::kUbiquityIdentityDidChange, [this](const tv::Notification&) { ubiquityIdentityDidChangeNotification(); });
  tv::NotificationCenter::workspaceCenter().addObserver(this, tv::kWorkspaceWillSleep,
                                                        [this](const tv::Notification&) {
                                                          // Whatever thread posts the sleep notice, the flush
                                                          // runs on the main thread, where the pending map and
                                                          // the timer live.
                                                          if (tv::dispatch::isMainThread())
                                                            workspaceWillSleep();
                                                          else
                                                            tv::dispatch::mainAsync(this, [this] { workspaceWillSleep(); });
                                                        });
}

// Both observers capture this directly, so they have to be gone before the object is. A pending
// timer is dropped without a last upload.
YRCloudKitObject::~YRCloudKitObject() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  tv::NotificationCenter::workspaceCenter().removeObserver(this);
  endBufferToCloudTimer();
}

// Does nothing until sync is switched on, so that flag must be set before the call. With an
// identity token the database and zone are set before the delegate hears true; without one the
// database is dropped and the delegate hears false.
void YRCloudKitObject::checkCloudAvailability() {
  if (!isiCloudSyncActive_) return;
  if (tv::ubiquity::hasIdentityToken()) {
    databasePrivate_ = tv::cloud::RecordStore::privateDatabase(kContainerIdentifier);
    zoneID_ = {kZoneName, tv::cloud::kCurrentUserDefaultName};
    isCloudKitAvailable_ = true;
    tv::perform(delegate_, "checkCloudAvailability:", {true});
    QPointer<YRCloudKitObject> self(this);
    // The object may be deleted during the delay; the guarded pointer then turns the late call
    // into nothing.
    tv::dispatch::after(kReadDelay, [self] {
      if (self) self->updatePreferencesAtInit();
    });
    addSubscriptionForDatabaseChangeNotification();
    return;
  }
  databasePrivate_.reset();
  isCloudKitAvailable_ = false;
  tv::perform(delegate_, "checkCloudAvailability:", {false});
}

void YRCloudKitObject::updateCloudString(const QString& value, const QString& key) { addItemsToUpdate(value, key); }
void YRCloudKitObject::updateCloudInteger(qint64 value, const QString& key) { addItemsToUpdate(value, key); }
void YRCloudKitObject::updateCloudArray(const QVariantList& value, const QString& key) { addItemsToUpdate(value, key); }
void YRCloudKitObject::updateCloudDico(const QVariantMap& value, const QString& key) { addItemsToUpdate(value, key); }

// Booleans share integerValue with numbers, and collections become XML bytes: true under key "A"
// gives integerValue true and recordName "A". An empty key, or a collection that cannot be written
// as XML, is dropped before the timer is touched.
void YRCloudKitObject::addItemsToUpdate(const QVariant& value, const QString& key) {
  if (key.isEmpty()) return;
  QVariantMap entry;
  switch (tv::plist::kindOf(value)) {
    case tv::plist::Kind::String:
      entry.insert(kStringValue, value.toString());
      break;
    case tv::plist::Kind::Number:
    case tv::plist::Kind::Bool:
      entry.insert(kIntegerValue, value);
      break;
    case tv::plist::Kind::Array:
    case tv::plist::Kind::Dictionary: {
      // The local store keeps plain property lists, not keyed archives.
      bool ok = false;
      const QByteArray bytes = tv::plist::toXml(value, &ok);
      if (!ok) return;
      entry.insert(kDataValue, bytes);
      break;
    }
    default:
      if (!value.isValid()) cachedLocalItemsToDeleteFromCloud_ << key;
      return;
  }
  startBufferToCloudTimer();
  // The clock counts in seconds and the date takes milliseconds: 12.5 becomes 12500.
  entry.insert(kCreationDate, QDateTime::fromMSecsSinceEpoch(qint64(tv::Clock::current().now() * 1000.0)));
  entry.insert(kRecordNameField, key);
  // One entry per key: a second value before the upload replaces the first.
  cachedLocalItemsToSendToCloud_.insert(key, entry);
}

void YRCloudKitObject::startBufferToCloudTimer() {
  // While the cloud is unavailable, values still collect in the pending map. They go out with the
  // first batch that a later value starts once it is available.
  if (!isCloudKitAvailable_) return;
  // Every new value puts the upload off until 10 s after the last one.
  endBufferToCloudTimer();
  QPointer<YRCloudKitObject> self(this);
  updateToCloudTimer_ = tv::Clock::current().startTimer(kUploadDelay, false, [self] {
    if (self) self->timerBufferToCloudOut();
  });
}

// Zero means no timer and is what isUploadTimerPending tests, so the id is cleared after firing as
// well as after cancelling.
void YRCloudKitObject::endBufferToCloudTimer() {
  if (updateToCloudTimer_) tv::Clock::current().cancelTimer(updateToCloudTimer_);
  updateToCloudTimer_ = 0;
}

void YRCloudKitObject::timerBufferToCloudOut() {
  endBufferToCloudTimer();
  if (cachedLocalItemsToSendToCloud_.isEmpty()) return;
  // The batch is a copy: values arriving during the upload change the pending map, and
  // didSaveBatch compares them with what was sent.
  cachedLocalItemsSendingToCloud_ = cachedLocalItemsToSendToCloud_;
  const QVariantMap sent = cachedLocalItemsSendingToCloud_;
  QPointer<YRCloudKitObject> self(this);
  saveCloudBatch(sent, [self, sent](const QString& error) {
    tv::dispatch::mainAsync([self, sent, error] {
      if (self) self->didSaveBatch(sent, error);
    });
  });
}

void YRCloudKitObject::didSaveBatch(const QVariantMap& sent, const QString& error) {
  if (!error.isEmpty()) {
    tv::log(QStringLiteral("Batch not saved need to check error and retry later on"));
    return;
  }
  // A value changed while its upload was under way stays pending.
  for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
    // If 1 was sent for "A" and 2 has arrived since, both entries have integerValue but differ, so
    // "A" stays. If a string has arrived, integerValue is missing and "A" stays too. The same
    // value set again counts as saved.
    const QVariantMap was = it.value().toMap();
    const QVariantMap now = cachedLocalItemsToSendToCloud_.value(it.key()).toMap();
    bool same = false;
    for (const QString& field : kValueFields)
      if (was.contains(field)) same = now.contains(field) && tv::plist::equal(was.value(field), now.value(field));
    if (same) cachedLocalItemsToSendToCloud_.remove(it.key());
  }
}

void YRCloudKitObject::saveCloudBatch(const QVariantMap& batch, std::function<void(const QString& error)> completionHandler) {
  if (!isCloudKitAvailable_ || !databasePrivate_) return;
  const auto database = databasePrivate_;
  const auto zone = zoneID_;
  // The query comes first because records are deleted by identifier, and only the stored records
  // tell which identifiers belong to a key. The lambda holds copies of database, zone and batch
  // instead of this, so it can finish after the object is gone.
  database->query(kRecordType, zone, [database, zone, batch, completionHandler](const QList<tv::cloud::Record>& records,
                                                                               const QString& error) {
    if (!error.isEmpty()) {
      if (completionHandler) completionHandler(error);
      return;
    }
    QStringList toDelete;
    // Each stored record of a key in the batch goes, duplicates included; records of other keys
    // are left alone.
    for (const tv::cloud::Record& record : records)
      if (batch.contains(record.fields.value(kRecordNameField).toString())) toDelete << record.recordID;
    QList<tv::cloud::Record> toSave;
    for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
      const QVariantMap entry = it.value().toMap();
      tv::cloud::Record record;
      record.recordType = kRecordType;
      record.fields.insert(kRecordNameField, it.key());
      for (const QString& field : kValueFields)
        if (entry.contains(field)) record.fields.insert(field, entry.value(field));
      toSave << record;
    }
    database->modify(zone, toSave, toDelete, completionHandler);
  });
}

QVariant YRCloudKitObject::valueOfRecordFields(const QVariantMap& fields) {
  if (fields.contains(kStringValue)) return fields.value(kStringValue);
  if (fields.contains(kIntegerValue)) return fields.value(kIntegerValue);
  if (fields.contains(kDataValue)) {
    const QVariant decoded = tv::plist::parse(fields.value(kDataValue).toByteArray());
    const auto kind = tv::plist::kindOf(decoded);
    // Only a collection counts: bytes that parse to anything else give an invalid value.
    if (kind == tv::plist::Kind::Array || kind == tv::plist::Kind::Dictionary) return decoded;
  }
  return {};
}

void YRCloudKitObject::updatePreferencesAtInit() {
  // Tested again here because sync may have been switched off during the delay before the read.
  if (!isiCloudSyncActive_ || !databasePrivate_) return;
  const auto database = databasePrivate_;
  const auto zone = zoneID_;
  QPointer<YRCloudKitObject> self(this);
  database->query(kRecordType, zone, [self, database, zone](const QList<tv::cloud::Record>& records, const QString& error) {
    if (!error.isEmpty()) {
      tv::log(QStringLiteral("ERR :%1").arg(error));
      return;
    }
    // The newest record of each key; a later one replaces it only when
    // strictly newer.
    QHash<QString, tv::cloud::Record> newest;
    for (const tv::cloud::Record& record : records) {
      const QString key = record.fields.value(kRecordNameField).toString();
      const auto kept = newest.constFind(key);
      // With dates 10, 20 and 20 for one key, the first 20 replaces the 10 and the second 20 does
      // not, so it ends up among the records to delete.
      if (kept == newest.cend() || record.modificationDate > kept->modificationDate) newest.insert(key, record);
    }
    QVariantMap values;
    QSet<QString> keep;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
      // Kept even when its value cannot be read: the key is then missing from what the delegate
      // gets, but its newest record is not deleted.
      keep.insert(it->recordID);
      const QVariant value = valueOfRecordFields(it->fields);
      if (value.isValid()) values.insert(it.key(), value);
    }
    tv::dispatch::mainAsync([self, values] {
      if (self) tv::perform(self->delegate_, "externalUpdateCloudPreferences:", {values});
    });
    QStringList older;
    for (const tv::cloud::Record& record : records)
      if (!keep.contains(record.recordID)) older << record.recordID;
    if (older.isEmpty()) return;
    database->modify(zone, {}, older, [](const QString& deleteError) {
      if (!deleteError.isEmpty()) tv::log(QStringLiteral("delete :%1").arg(deleteError));
    });
  });
}

void YRCloudKitObject::syncedRemotePreferencesDidUpdateWith(const QVariantMap&) {
  QPointer<YRCloudKitObject> self(this);
  tv::dispatch::after(kReadDelay, [self] {
    if (self) self->updatePreferencesAtInit();
  });
}

// A pending timer means unsent values; they are sent now instead of waiting out the delay.
void YRCloudKitObject::workspaceWillSleep() {
  if (updateToCloudTimer_) timerBufferToCloudOut();
}

// Deletes all records of the key, not just the newest. Without a database it returns and the
// handler is not called. The handler runs wherever the store completes, with no hop to the main
// thread.
void YRCloudKitObject::removeCloudForKey(const QString& key, std::function<void(const QString& error)> completionHandler) {
  if (!databasePrivate_) return;
  const auto database = databasePrivate_;
  const auto zone = zoneID_;
  database->query(kRecordType, zone, [database, zone, key, completionHandler](const QList<tv::cloud::Record>& records,
                                                                             const QString& error) {
    if (!error.isEmpty()) {
      if (completionHandler) completionHandler(error);
      return;
    }
    QStringList names;
    for (const tv::cloud::Record& record : records)
      if (record.fields.value(kRecordNameField).toString() == key) names << record.recordID;
    database->modify(zone, {}, names, completionHandler);
  });
}

void YRCloudKitObject::addSubscriptionForDatabaseChangeNotification() {
  if (!databasePrivate_) return;
  // Linux delivers no remote notification: the subscription is only recorded.
  QPointer<YRCloudKitObject> self(this);
  databasePrivate_->saveSubscription({kSubscriptionID, zoneID_, kRecordType}, [self](const QString& error) {
    tv::dispatch::mainAsync([self, error] {
      if (self) self->isNotificationSubscriptionActive_ = error.isEmpty();
    });
  });
}
