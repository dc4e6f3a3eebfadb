#pragma once
// The built application started as a process of its own by a test.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace tvtest {

// The environment such a start runs in: an emulated home and a runtime
// folder (0700) of its own below one temporary folder, so the instance socket
// is the test's alone; offscreen, with headless status items.
class ApplicationRun {
 public:
  ApplicationRun();
  QString path() const { return dir_.path(); }
  QString runtimePath() const { return path() + QStringLiteral("/run"); }
  QString socketPath() const { return runtimePath() + QStringLiteral("/tallyvane/tallyvane.sock"); }
  // The application's settings folder and file in the emulated home.
  QString settingsFolder() const;
  QString settingsFile() const;
  const QProcessEnvironment& environment() const { return env_; }
  // The application's executable in the build's bundle.
  static QString executable();

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

// Sends `app` SIGTERM, as a logout does, and waits for it to end: whether it
// did. One that does not is killed, so nothing outlives the test.
bool endsOnSigterm(QProcess& app);

}  // namespace tvtest
