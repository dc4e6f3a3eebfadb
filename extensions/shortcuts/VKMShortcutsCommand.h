#pragma once
// The command `VKMSortcuts connect|disconnect [NAME]`: Linux has no Shortcuts
// application, so the command is the action a user's shortcut or script runs.
// It makes the intent, has the extension's handler answer it and hands the
// answer's user activity to the running application over its instance
// socket, starting the application through its login-item launcher when none
// runs, as the system does when it continues an activity.
#include "platform/desktop/UserActivity.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace vkmshortcuts {

// How long a start of the application may take before the hand-off fails.
constexpr int kHandOffTimeoutMs = 10000;

struct Options {
  // The application's instance socket (tv::SingleInstance).
  QString instanceName = QStringLiteral("tallyvane");
  int timeoutMs = kHandOffTimeoutMs;
  // Starts the application; false (and why) when nothing could be started.
  // Empty: the launcher inside the application bundle around this extension.
  std::function<bool(QString* why)> startHost;
  // The extension's principal class.
  QString principalClass = QStringLiteral("IntentHandler");
};

// Hands `activity` to the running application, starting it first when none
// listens. True once the application has it; false and why otherwise.
bool handOff(const tv::UserActivity& activity, const Options& options, QString* why);

// The login-item launcher of the application bundle around the extension
// bundle `extensionBundle` (<app>/Contents/PlugIns/<name>.appex):
// <app>/Contents/Library/LoginItems/tallyvaneHelper.app. Empty when the
// extension lies in no application's PlugIns folder.
QString launcherForExtension(const QString& extensionBundle);
// Starts the launcher of this process's own bundle.
bool startLauncher(QString* why);

// The command: 0 when the application has the request, 1 when that failed
// (why on `err`), 2 for a wrong command line (usage on `err`).
int run(const QStringList& arguments, const Options& options, QTextStream& out, QTextStream& err);

}  // namespace vkmshortcuts
