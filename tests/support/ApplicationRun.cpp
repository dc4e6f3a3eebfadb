#include "tests/support/ApplicationRun.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace tvtest {

ApplicationRun::ApplicationRun() : env_(QProcessEnvironment::systemEnvironment()) {
  QDir().mkpath(runtimePath());
  QFile::setPermissions(runtimePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env_.insert(QStringLiteral("TALLYVANE_HOME"), path() + QStringLiteral("/home"));
  env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimePath());
  env_.insert(QStringLiteral("TALLYVANE_STATUS_PRESENTER"), QStringLiteral("headless"));
  env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

QString ApplicationRun::executable() { return buildDir() + QStringLiteral("/Tally Vane.app/Contents/MacOS/tallyvane"); }

}  // namespace tvtest
