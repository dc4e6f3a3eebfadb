// Tally Vane: one instance per user. A later start hands its arguments to the
// running instance (a URL of the application's scheme, or a reopen) and exits.
#include "app/core/HostApplication.h"
#include "common/modules/VKMConstants.h"
#include "platform/gui/Appearance.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/desktop/SingleInstance.h"

#include <QApplication>
#include <cstdio>

namespace {

// Qt needs a display server unless a platform is chosen; without one the
// application still runs, on the offscreen platform.
void chooseOffscreenWithoutDisplay() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("DISPLAY")) return;
  std::fputs("tallyvane: no display server found; running on Qt's offscreen platform\n", stderr);
  qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Application);
  tv::process::setMainBundleIdentifier(vkm::kHostBundleId);
  tv::process::raiseDescriptorLimit();
  chooseOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  const QStringList arguments = app.arguments().mid(1);
  // A logout or a kill quits as the Quit item does: the same steps, the
  // instance socket removed, status 0. Caught from the start (the handler
  // runs once the event loop does), so no moment is left where they kill.
  HostApplication* running = nullptr;
  tv::process::onTerminationSignal([&running](int) {
    if (VKMMainController* main = running ? running->mainController() : nullptr)
      main->actionQuit(nullptr);
    else
      QCoreApplication::quit();
  });

  tv::SingleInstance instance(QStringLiteral("tallyvane"));
  if (instance.socketPath().isEmpty()) {
    // Without a folder of the user's own, another user could take the socket.
    tv::log(QStringLiteral("Cannot start: %1").arg(instance.error()));
    return 1;
  }
  if (!instance.listen()) {
    QString why;
    switch (instance.handOver(arguments, 2000, &why)) {
      case tv::SingleInstance::Handover::Delivered:
        return 0;
      case tv::SingleInstance::Handover::Refused:
        tv::log(QStringLiteral("The running Tally Vane refused this start: %1").arg(why));
        return 1;
      case tv::SingleInstance::Handover::NoAnswer:
        tv::log(QStringLiteral("Another Tally Vane did not answer; starting anyway"));
        break;
    }
  }

  // Temporary folders of this user's processes that were killed.
  tv::paths::removeStaleTemporaryDirectories();

  // Windows and their controls take the desktop's dark or light appearance.
  tv::Appearance::instance().setPaletteFollows(true);
  HostApplication host;
  running = &host;
  QObject::connect(&instance, &tv::SingleInstance::messageReceived, &host,
                   [&host](const QStringList& handed) { host.handleInstanceMessage(handed); });
  host.start(arguments);
  return app.exec();
}
