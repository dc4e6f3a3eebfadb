/*
 * Gives a test a private environment to launch the built application in, and a way to end that
 * process. The constructor fills the environment from one temporary folder, and the settings paths
 * derive from the same folder.
 */
#include "tests/support/ApplicationRun.h"

#include "common/modules/VKMConstants.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace tvtest {

ApplicationRun::ApplicationRun() : env_(QProcessEnvironment::systemEnvironment()) {
  QDir().mkpath(runtimePath());
  // mkpath leaves the mode to the umask, so it is narrowed afterwards; the owner needs the execute
  // bit to enter the folder.
  QFile::setPermissions(runtimePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env_.insert(QStringLiteral("TALLYVANE_HOME"), path() + QStringLiteral("/home"));
  env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimePath());
  env_.insert(QStringLiteral("TALLYVANE_STATUS_PRESENTER"), QStringLiteral("headless"));
  env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

QString ApplicationRun::settingsFolder() const {
  return path() + QStringLiteral("/home/Library/Group Containers/") + vkm::kAppGroupId +
         QStringLiteral("/Library/Preferences");
}

QString ApplicationRun::settingsFile() const {
  return settingsFolder() + u'/' + vkm::kAppGroupId + QStringLiteral(".plist");
}

QString ApplicationRun::executable() { return buildDir() + QStringLiteral("/Tally Vane.app/Contents/MacOS/tallyvane"); }

bool endsOnSigterm(QProcess& app) {
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  if (app.waitForFinished(kPatienceMs)) return true;
  app.kill();
  // Collects the killed process, waiting at most five seconds; the answer stays false because
  // SIGTERM alone did not end it.
  app.waitForFinished(5000);
  return false;
}

}  // namespace tvtest
