/*
 * Turns a connect or disconnect command line into an intent, has the extension's handler answer it
 * in this process, and passes the resulting user activity to the running application. run() checks
 * the arguments and drives the handler; handOff() then delivers the activity through the
 * single-instance socket, starting the application first if needed. Failure reasons travel back
 * through optional string pointers, and run() prints them. The exit code is 0 for help or a
 * delivered request, 2 for wrong usage and 1 for any other failure.
 */
#include "extensions/shortcuts/VKMShortcutsCommand.h"

#include "extensions/shortcuts/YRGenericMacOSIntentHandler.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Log.h"
#include "platform/desktop/Intents.h"
#include "platform/desktop/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <memory>

namespace vkmshortcuts {
namespace {

// Three significant digits, trailing zeros dropped: 2500 gives "2.5" and 10000 gives "10".
QString seconds(int ms) { return QString::number(ms / 1000.0, 'g', 3); }

const char kUsage[] =
    "usage: VKMSortcuts connect [NAME]\n"
    "       VKMSortcuts disconnect [NAME]\n"
    "Asks Tally Vane to connect or disconnect the paired Bluetooth device named NAME\n"
    "(letter case ignored), starting Tally Vane when it is not running.\n";

}  // namespace

// Pure path building: an empty result means no application surrounds the extension, while a
// non-empty one may still name a folder that does not exist.
QString launcherForExtension(const QString& extensionBundle) {
  const QString application = tv::Bundle::applicationAroundExtension(extensionBundle);
  if (application.isEmpty()) return {};
  return application + QStringLiteral("/Contents/Library/LoginItems/tallyvaneHelper.app");
}

bool startLauncher(QString* why) {
  tv::Bundle* own = tv::Bundle::mainBundle();
  const QString launcher = own ? launcherForExtension(own->bundlePath()) : QString();
  // An empty path has to be caught here too, since QFileInfo would otherwise be asked about no
  // file at all.
  if (launcher.isEmpty() || !QFileInfo(launcher).isDir()) {
    if (why) *why = QStringLiteral("no login-item launcher inside the application bundle");
    return false;
  }
  if (!tv::Workspace::shared().launchApplicationAtURL(QUrl::fromLocalFile(launcher))) {
    if (why) *why = QStringLiteral("%1 could not be started").arg(launcher);
    return false;
  }
  return true;
}

// Returns true only when the application accepted the activity; otherwise `why`, if given, holds
// the reason.
bool handOff(const tv::UserActivity& activity, const Options& options, QString* why) {
  const auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  tv::SingleInstance application(options.instanceName);
  if (application.socketPath().isEmpty()) return fail(application.error());
  QElapsedTimer clock;
  clock.start();
  bool started = false;
  // A start under way counts as running: the hand-over waits for its socket.
  if (!application.isRunning()) {
    // options.startHost, when set, replaces the login-item launcher entirely.
    QString failed;
    const bool launched = options.startHost ? options.startHost(&failed) : startLauncher(&failed);
    if (!launched) return fail(QStringLiteral("Tally Vane is not running and could not be started: %1").arg(failed));
    started = true;
  }
  // Starting the host uses up part of the same time limit: with 10000 ms allowed and 1500 ms
  // spent, 8500 ms remain. The floor of 1 keeps the wait positive once the limit has passed.
  const int left = std::max<int>(1, options.timeoutMs - static_cast<int>(clock.elapsed()));
  QString refused;
  switch (application.handOver(tv::activity::message(activity), left, &refused)) {
    case tv::SingleInstance::Handover::Delivered:
      return true;
    case tv::SingleInstance::Handover::Refused:
      return fail(QStringLiteral("Tally Vane refused the request: %1").arg(tv::forLog(refused)));
    // Leaves the switch for the shared message below, where `started` decides between "did not
    // start" and "did not answer".
    case tv::SingleInstance::Handover::NoAnswer:
      break;
  }
  return fail(started ? QStringLiteral("Tally Vane did not start within %1 s").arg(seconds(options.timeoutMs))
                      : QStringLiteral("Tally Vane did not answer within %1 s").arg(seconds(options.timeoutMs)));
}

int run(const QStringList& arguments, const Options& options, QTextStream& out, QTextStream& err) {
  if (arguments.size() == 1 && (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h"))) {
    out << kUsage;
    return 0;
  }
  const bool connect = !arguments.isEmpty() && arguments.first() == QLatin1String("connect");
  const bool disconnect = !arguments.isEmpty() && arguments.first() == QLatin1String("disconnect");
  // The name is optional, so one or two arguments pass; an unquoted name with a space makes three
  // and earns the extra hint.
  if ((!connect && !disconnect) || arguments.size() > 2) {
    if (arguments.size() > 2) err << "VKMSortcuts: give the device name as one argument (quote a name with spaces)\n";
    err << kUsage;
    return 2;
  }

  std::unique_ptr<QObject> made(
      tv::ClassRegistry::create(connect ? QStringLiteral("YRConnectBTIntent") : QStringLiteral("YRDisconnectBTIntent")));
  auto* intent = qobject_cast<tv::Intent*>(made.get());
  std::unique_ptr<QObject> principal(tv::ClassRegistry::create(options.principalClass));
  auto* extension = qobject_cast<tv::IntentsExtension*>(principal.get());
  // qobject_cast gives null for a null object as well as for a wrong type, so this one test covers
  // both an unregistered class and an unsuitable one.
  if (!intent || !extension) {
    err << "VKMSortcuts: the intent classes are missing from this installation\n";
    return 1;
  }
  // Set through the meta-object because `intent` has the base type here; without a name the
  // property stays a null string.
  if (arguments.size() == 2) intent->setProperty("deviceName", arguments.at(1));

  std::unique_ptr<QObject> handlerObject(extension->handlerForIntent(intent));
  auto* handler = qobject_cast<YRGenericMacOSIntentHandler*>(handlerObject.get());
  std::unique_ptr<tv::IntentResponse> response;
  // Writes to a local that is read right after the handler returns, so the handler has to call it
  // before returning; otherwise the request counts as not handled.
  const auto completion = [&response](std::unique_ptr<tv::IntentResponse> r) { response = std::move(r); };
  if (handler && connect) handler->handleYRConnectBT(qobject_cast<YRConnectBTIntent*>(intent), completion);
  if (handler && disconnect) handler->handleYRDisconnectBT(qobject_cast<YRDisconnectBTIntent*>(intent), completion);
  if (!response || response->code() != tv::IntentResponseCodeContinueInApp || !response->userActivity()) {
    err << "VKMSortcuts: the request was not handled\n";
    return 1;
  }

  QString why;
  if (!handOff(*response->userActivity(), options, &why)) {
    err << "VKMSortcuts: " << why << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vkmshortcuts
