// The settings-sync object on the local record store, on a driven clock: the
// 10-second buffer, the batch, the initial read that keeps the newest record
// of each key, and what stays pending.
#include "app/services/YRCloudKitObject.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/CloudRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

using tv::cloud::Record;

// Records each call in arrival order, so a test can check both what was reported and how often.
// The methods are Q_INVOKABLE, which lets them be called by name through Qt's meta-object system.
// Since Q_OBJECT stands in a .cpp file, the generated .moc has to be included at the end.
class Delegate : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void checkCloudAvailability(bool available) { availability << available; }
  Q_INVOKABLE void externalUpdateCloudPreferences(const QVariantMap& values) { updates << values; }
  QList<bool> availability;
  QList<QVariantMap> updates;
};

class CloudKit : public tvtest::HomeTest {
 protected:
  // Installs the manual clock for the whole process, so the waits move only when a test advances
  // it.
  void SetUp() override { tv::Clock::setCurrent(&clock); }
  // Takes the clock out while the fixture still exists; otherwise the global pointer would outlive
  // the member it points to.
  void TearDown() override { tv::Clock::setCurrent(nullptr); }

  std::shared_ptr<tv::cloud::RecordStore> store() {
    return tv::cloud::RecordStore::privateDatabase(YRCloudKitObject::kContainerIdentifier);
  }
  static tv::cloud::ZoneID zone() { return {YRCloudKitObject::kZoneName, tv::cloud::kCurrentUserDefaultName}; }
  // Turns the callback query into a plain return value. The optional tells "answered with no
  // records" from "not answered yet". If the wait runs out, the result is an empty list too, and
  // the error string is ignored.
  QList<Record> records() {
    std::optional<QList<Record>> out;
    store()->query(YRCloudKitObject::kRecordType, zone(), [&](const QList<Record>& r, const QString&) { out = r; });
    tvtest::waitFor([&] { return out.has_value(); });
    return out.value_or(QList<Record>{});
  }
  // Writes straight to the store, bypassing the sync object. The record gets no name of its own,
  // so saving the same key twice leaves two records, which the duplicate test relies on. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void save(const QVariantMap& fields) {
    std::optional<QString> done;
    store()->modify(zone(), {Record{{}, YRCloudKitObject::kRecordType, fields, 0}}, {},
                    [&](const QString& e) { done = e; });
    ASSERT_TRUE(tvtest::waitFor([&] { return done.has_value(); }));
    ASSERT_TRUE(done->isEmpty());
  }
  // An object with its delegate, active and available.
  void start(YRCloudKitObject& object, Delegate& delegate) {
    // The order matters: the delegate must be set before the check that reports to it, and sync
    // must be active because an inactive object reports nothing.
    object.setDelegate(&delegate);
    object.setIsiCloudSyncActive(true);
    object.checkCloudAvailability();
  }

  tv::ManualClock clock;
};

TEST_F(CloudKit, ValuesWithinTenSecondsGoUpAsOneBatchWithTheLast) {
  YRCloudKitObject object;
  Delegate delegate;
  start(object, delegate);
  EXPECT_EQ(delegate.availability, QList<bool>{true});

  object.updateCloudString("first", "theme");
  clock.advance(5);
  object.updateCloudString("second", "theme");
  clock.advance(4);
  object.updateCloudString("third", "theme");
  object.updateCloudInteger(7, "interval");
  // The values were set at 0, 5 and 9 s, so the upload is due at 19 s. This stops at 18.5 s; a
  // wait counted from the first value would have ended at 10 s.
  clock.advance(9.5);
  tvtest::settle();
  EXPECT_TRUE(records().isEmpty()) << "the last value put the upload off";
  // Now at 19.1 s, just past the due time.
  clock.advance(0.6);
  // Items leave the pending map once their upload has been answered, so an empty map marks the end
  // of the batch.
  ASSERT_TRUE(tvtest::waitFor([&] { return object.cachedLocalItemsToSendToCloud().isEmpty(); }));
  const QList<Record> saved = records();
  // Four calls give two records, because the three values for "theme" share one pending entry.
  ASSERT_EQ(saved.size(), 2);
  QVariantMap byKey;
  for (const Record& r : saved) byKey.insert(r.fields.value("recordName").toString(), YRCloudKitObject::valueOfRecordFields(r.fields));
  EXPECT_EQ(byKey.value("theme"), QVariant("third"));
  EXPECT_EQ(byKey.value("interval").toLongLong(), 7);

  // A later upload of a key replaces its record.
  object.updateCloudString("fourth", "theme");
  clock.advance(10);
  ASSERT_TRUE(tvtest::waitFor([&] { return object.cachedLocalItemsToSendToCloud().isEmpty(); }));
  tvtest::settle();
  EXPECT_EQ(records().size(), 2);
}

TEST_F(CloudKit, AValueSetInOneReachesTheOthersDelegateAtItsInitialRead) {
  YRCloudKitObject writer;
  Delegate writerDelegate;
  start(writer, writerDelegate);
  // Nested containers with mixed number types check that structure and types survive the trip
  // through the record's data.
  const QVariantList list{qint64(1), "two", QVariantMap{{"three", 3.5}}};
  const QVariantMap dico{{"a", true}, {"b", QVariantList{}}};
  writer.updateCloudString("dark", "theme");
  writer.updateCloudInteger(3, "interval");
  writer.updateCloudArray(list, "ordering");
  writer.updateCloudDico(dico, "module");
  clock.advance(10);
  // The batch must be in the store before the reader starts, or its initial read could miss it.
  ASSERT_TRUE(tvtest::waitFor([&] { return writer.cachedLocalItemsToSendToCloud().isEmpty(); }));

  YRCloudKitObject reader;
  Delegate readerDelegate;
  start(reader, readerDelegate);
  // 1.9 s and then 0.2 s put the checks on either side of the 2-second delay.
  clock.advance(1.9);
  tvtest::settle();
  EXPECT_TRUE(readerDelegate.updates.isEmpty()) << "the read comes 2 s after availability";
  clock.advance(0.2);
  ASSERT_TRUE(tvtest::waitFor([&] { return !readerDelegate.updates.isEmpty(); }));
  const QVariantMap got = readerDelegate.updates.first();
  EXPECT_EQ(got.value("theme"), QVariant("dark"));
  EXPECT_EQ(got.value("interval").toLongLong(), 3);
  EXPECT_TRUE(tv::plist::equal(got.value("ordering"), list));
  EXPECT_TRUE(tv::plist::equal(got.value("module"), dico));
  EXPECT_TRUE(reader.isNotificationSubscriptionActive());
}

TEST_F(CloudKit, TheNewestRecordOfAKeyWinsAndTheOthersAreDeleted) {
  save({{"recordName", "theme"}, {"stringValue", "old"}});
  clock.advance(1);
  save({{"recordName", "theme"}, {"stringValue", "new"}});
  clock.advance(1);
  save({{"recordName", "theme"}, {"stringValue", "older by date"}});
  // Rewind the last one's date: the store keeps dates as written.
  {
    const QString path = tv::cloud::localStoreFilePath(YRCloudKitObject::kContainerIdentifier);
    // Opens the store's own file as a property list, to change a date that the record interface
    // would set itself.
    tv::UserDefaults file(path);
    file.update([](QVariantMap& all) {
      QVariantList records = all.value("records").toList();
      QVariantMap last = records.last().toMap();
      // The three dates lie 1 s apart, say 0, 1 and 2. Taking 5 from the last makes it -3, so the
      // record written last is now the oldest, and picking by position instead of date would give
      // the wrong value.
      last.insert("modificationDate", last.value("modificationDate").toDouble() - 5);
      records.last() = last;
      all.insert("records", records);
    });
  }
  // Four cases for decoding: data that does not parse, no value at all, a valid property list
  // holding a bare number rather than an array or dictionary, and a plain integer. Only the last
  // should reach the delegate.
  save({{"recordName", "broken"}, {"dataValue", QByteArray("not a property list")}});
  save({{"recordName", "empty"}});
  save({{"recordName", "scalar"}, {"dataValue", tv::plist::toXml(QVariant(qint64(4)))}});
  save({{"recordName", "count"}, {"integerValue", qint64(12)}});

  YRCloudKitObject object;
  Delegate delegate;
  start(object, delegate);
  clock.advance(2);
  ASSERT_TRUE(tvtest::waitFor([&] { return !delegate.updates.isEmpty(); }));
  EXPECT_EQ(delegate.updates.first(), (QVariantMap{{"theme", "new"}, {"count", qint64(12)}}))
      << "undecodable or empty records are skipped";
  // Seven records were saved, three of them for "theme". Deleting the two losers leaves five, so
  // the skipped records stay in the store. The deletion may finish after the delegate was told,
  // hence the wait.
  ASSERT_TRUE(tvtest::waitFor([&] { return records().size() == 5; }));
  QStringList themes;
  for (const Record& r : records())
    if (r.fields.value("recordName") == "theme") themes << r.fields.value("stringValue").toString();
  EXPECT_EQ(themes, QStringList{"new"});
}

TEST_F(CloudKit, AValueChangedDuringItsUploadStaysPending) {
  YRCloudKitObject object;
  Delegate delegate;
  start(object, delegate);
  object.updateCloudString("sent", "theme");
  object.updateCloudString("same", "other");
  // Fires the upload with "sent" and "same", without handling its answer yet.
  clock.advance(10);
  // The upload is on its way; the answer reaches the main thread only when
  // the loop runs again.
  object.updateCloudString("changed", "theme");
  // Setting the value that is already being sent must not keep the key pending: the answer
  // compares the current value with the sent one.
  object.updateCloudString("same", "other");
  // "other" disappearing shows that the answer was handled; only then does it mean something that
  // "theme" is still there.
  ASSERT_TRUE(tvtest::waitFor([&] { return !object.cachedLocalItemsToSendToCloud().contains("other"); }));
  const QVariantMap pending = object.cachedLocalItemsToSendToCloud();
  ASSERT_EQ(pending.keys(), QStringList{"theme"});
  EXPECT_EQ(pending.value("theme").toMap().value("stringValue"), QVariant("changed"));
  EXPECT_TRUE(object.isUploadTimerPending()) << "the change starts its own wait";
}

TEST_F(CloudKit, WithoutAnAccountNothingIsSentAndValuesStayPending) {
  // A folder that does not exist stands for a missing account.
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", home.path() + "/not-there");
  YRCloudKitObject object;
  Delegate delegate;
  object.setDelegate(&delegate);
  object.checkCloudAvailability();
  EXPECT_TRUE(delegate.availability.isEmpty()) << "idle until sync is switched on";
  object.setIsiCloudSyncActive(true);
  object.checkCloudAvailability();
  EXPECT_EQ(delegate.availability, QList<bool>{false});
  object.updateCloudString("dark", "theme");
  // An invalid value asks for the key's deletion, so it lands in the delete list. The next two
  // calls leave no trace: a raw byte array is not an accepted value type, and an empty key is
  // refused.
  object.addItemsToUpdate(QVariant(), "gone");
  object.addItemsToUpdate(QVariant(QByteArray("data")), "ignored");
  object.addItemsToUpdate("x", QString());
  EXPECT_FALSE(object.isUploadTimerPending());
  // Three times the buffer, so an upload that was only delayed would show up.
  clock.advance(30);
  tvtest::settle();
  EXPECT_EQ(object.cachedLocalItemsToSendToCloud().keys(), QStringList{"theme"});
  EXPECT_EQ(object.cachedLocalItemsToDeleteFromCloud(), QStringList{"gone"});
  // Not even an empty store file may be created.
  EXPECT_FALSE(QFileInfo::exists(tv::cloud::localStoreFilePath(YRCloudKitObject::kContainerIdentifier)));
}

TEST_F(CloudKit, SleepUploadsAPendingBatchAtOnce) {
  YRCloudKitObject object;
  Delegate delegate;
  start(object, delegate);
  object.updateCloudString("dark", "theme");
  // The clock has not moved since the value was set, so only the sleep notification can start this
  // upload. The pending timer is dropped with it, or the batch would be due a second time.
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceWillSleep);
  EXPECT_FALSE(object.isUploadTimerPending());
  ASSERT_TRUE(tvtest::waitFor([&] { return object.cachedLocalItemsToSendToCloud().isEmpty(); }));
  EXPECT_EQ(records().size(), 1);
  // Nothing pending: sleep sends nothing.
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceWillSleep);
  tvtest::settle();
  EXPECT_EQ(records().size(), 1);

  std::optional<QString> removed;
  // The removal goes to the store without the 10-second wait; the callback marks its end, and the
  // empty store proves its effect.
  object.removeCloudForKey("theme", [&](const QString& e) { removed = e; });
  ASSERT_TRUE(tvtest::waitFor([&] { return removed.has_value(); }));
  EXPECT_TRUE(records().isEmpty());
}

}  // namespace

#include "CloudKitTest.moc"
