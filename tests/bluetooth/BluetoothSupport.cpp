#include "tests/bluetooth/BluetoothSupport.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace bttest {

bool makeDatabase(const QString& path, const QStringList& statements) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool ok = true;
  for (const QString& sql : statements)
    ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace bttest
