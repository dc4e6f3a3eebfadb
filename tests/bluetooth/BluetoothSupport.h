#pragma once
// What the Bluetooth tests share: a small low-energy paired-devices database
// and a mixed set of BlueZ devices.
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tv {
class BlueZClient;
}

namespace bttest {

// On an adapter already added: a keyboard paired with no level (11:22:33:44:55:01),
// headphones paired, connected, at 80 % (:02), a low-energy tag paired with the
// battery service but no level (:03) and a stranger never paired (:04).
::testing::AssertionResult addMixedDevices(tvtest::FakeBlueZ& bluez);

// Waits for the client's first load: BlueZ's first answer, or its end.
::testing::AssertionResult loaded(const tv::BlueZClient& client);

// Runs SQL statements on a new database file at `path`.
bool makeDatabase(const QString& path, const QStringList& statements);

}  // namespace bttest
