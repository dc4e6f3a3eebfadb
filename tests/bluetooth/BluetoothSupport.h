#pragma once
// What the Bluetooth tests share: a scoped environment variable and a small
// low-energy paired-devices database.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bttest {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value.toUtf8());
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Runs SQL statements on a new database file at `path`.
bool makeDatabase(const QString& path, const QStringList& statements);

}  // namespace bttest
