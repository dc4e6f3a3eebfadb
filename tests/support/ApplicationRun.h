#pragma once
// The built application started as a process of its own by a test.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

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
  const QProcessEnvironment& environment() const { return env_; }
  // The application's executable in the build's bundle.
  static QString executable();

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

}  // namespace tvtest
