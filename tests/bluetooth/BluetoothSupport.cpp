/*
 * Builds what the Bluetooth tests start from: a SQLite file filled by the caller's statements, and
 * a fake BlueZ holding four devices in different states. Failures come back as a bool or a gtest
 * assertion result, so the calling test decides whether to stop.
 */
#include "tests/bluetooth/BluetoothSupport.h"

#include "platform/desktop/BlueZClient.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace bttest {

bool makeDatabase(const QString& path, const QStringList& statements) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
    // sqlite3_open can hand back a handle even when it fails, so it is closed here too; closing
    // null does nothing.
    sqlite3_close(db);
    return false;
  }
  bool ok = true;
  // Once a statement fails, ok short-circuits the rest, and the loop still runs on to the close
  // below.
  for (const QString& sql : statements)
    ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

::testing::AssertionResult loaded(const tv::BlueZClient& client) {
  if (tvtest::waitFor([&] { return client.isLoaded(); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "BlueZ's first load never ended";
}

::testing::AssertionResult addMixedDevices(tvtest::FakeBlueZ& bluez) {
  const auto refused = [](const char* what) {
    return ::testing::AssertionFailure() << "the fake BlueZ refused the " << what;
  };
  // A device must exist before it is paired, so the chain adds first and stops at the first
  // refusal.
  if (!bluez.addDevice("11:22:33:44:55:01", "Keyboard") || !bluez.pair("11:22:33:44:55:01", 0x002540))
    return refused("keyboard");
  if (!bluez.addDevice("11:22:33:44:55:02", "My Headphones") || !bluez.pair("11:22:33:44:55:02", 0x240418) ||
      !bluez.addBattery("11:22:33:44:55:02", 80) || !bluez.connectDevice("11:22:33:44:55:02"))
    return refused("headphones");
  // The battery service as BlueZ lists it, written out rather than taken from the client.
  const QStringList uuids{QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")};
  if (!bluez.addDevice("11:22:33:44:55:03", "Tag") || !bluez.pair("11:22:33:44:55:03", 0) ||
      !bluez.setDeviceProperties("11:22:33:44:55:03", {{"UUIDs", uuids}}))
    return refused("tag");
  if (!bluez.addDevice("11:22:33:44:55:04", "Stranger")) return refused("stranger");
  return ::testing::AssertionSuccess();
}

}  // namespace bttest
