// Tally Vane: one instance per user. A later start hands its arguments to the
// running instance (a URL of the application's scheme, or a reopen) and exits.
#include "app/core/HostApplication.h"
#include "common/modules/VKMConstants.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Session.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// How long a start waits for the running instance to take its arguments.
constexpr qint64 kAnswerWaitMs = 60'000;

// Whether the application's event loop runs: before it, a quit is not heard.
bool gLoopRuns = false;
// A signal came before it did: the loop quits as soon as it runs.
bool gQuitAsked = false;

// The one line a termination signal gets, however often it comes.
void toldToQuit(int signal) {
  static bool told = false;
  if (std::exchange(told, true)) return;
  tv::log(QStringLiteral("Told to quit by SIG%1; quitting as at a logout").arg(QLatin1String(sigabbrev_np(signal))));
}

// A logout or a kill: the Quit item's steps without its question (nobody may
// be there to answer).
void quitAsAtLogout() {
  if (gLoopRuns) {
    QCoreApplication::quit();
    return;
  }
  // The start is under way: a question it asks (a settings file it cannot
  // read) is answered as by its own Quit, and the loop quits once it runs.
  gQuitAsked = true;
  if (QWidget* question = QApplication::activeModalWidget()) question->close();
}

}  // namespace

int main(int argc, char** argv) {
  // A logout or a kill quits as the Quit item does, without its question
  // (nobody may be there to answer): the same steps, the instance socket
  // removed, status 0, one line. Caught before anything else, so no moment
  // of the start is left where they kill; a main thread that stops
  // answering for the quit's bound (a bus daemon frozen as Qt connects)
  // ends by the signal instead.
  tv::process::catchTerminationSignals();
  tv::process::setKind(tv::process::Kind::Application);
  tv::process::setMainBundleIdentifier(vkm::kHostBundleId);
  tv::process::raiseDescriptorLimit();
  std::vector<char*> qtArguments(argv, argv + argc);
  // Through Xwayland in a Wayland session, where the panels can be placed
  // under their items; offscreen without any display server; one line
  // where no display server Qt could use answers (Qt itself would abort).
  switch (tv::session::prepareStart("tallyvane", true, &qtArguments)) {
    case tv::session::Prepared::Ready:
      break;
    case tv::session::Prepared::CannotStart:
      return 1;
    case tv::session::Prepared::ToldToQuit:
      toldToQuit(tv::process::terminationSignal());
      return 0;
  }
  int qtCount = int(qtArguments.size());
  qtArguments.push_back(nullptr);
  QApplication app(qtCount, qtArguments.data());
  app.setQuitOnLastWindowClosed(false);
  const QStringList arguments = app.arguments().mid(1);
  // Heard once the event loop runs, those that came before included.
  tv::process::onTerminationSignal([](int signal) {
    toldToQuit(signal);
    quitAsAtLogout();
  });

  tv::SingleInstance instance(QStringLiteral("tallyvane"));
  if (instance.socketPath().isEmpty()) {
    // Without a folder of the user's own, another user could take the socket.
    tv::log(QStringLiteral("Cannot start: %1").arg(instance.error()));
    return 1;
  }
  // Whoever holds the instance lock runs, or is starting and will listen; a
  // start never runs beside it, however long it takes to answer (busy,
  // stopped): it waits, and gives up with a line rather than run twice.
  QElapsedTimer waited;
  waited.start();
  bool lookedAgain = false;
  while (!instance.listen()) {
    if (instance.holdsLock()) {
      // The lock is ours but no socket could be made: later starts find it
      // held and never run beside this one.
      tv::log(QStringLiteral("Later starts cannot reach this one (%1); running anyway").arg(instance.error()));
      break;
    }
    if (!instance.isRunning()) {
      // The running one has just ended (its lock is free): try again once.
      if (!lookedAgain) {
        lookedAgain = true;
        continue;
      }
      // Nobody holds the lock, yet it cannot be taken: running without it
      // could run beside another start.
      tv::log(QStringLiteral("Cannot start: %1").arg(instance.error()));
      return 1;
    }
    lookedAgain = false;
    // A logout or a kill while the running one is slow to answer ends this
    // start at once, as it would any other.
    if (tv::process::terminationRequested()) {
      tv::log(QStringLiteral("Told to quit while waiting for the running Tally Vane to answer; not starting"));
      return 0;
    }
    const qint64 left = kAnswerWaitMs - waited.elapsed();
    if (left <= 0) {
      tv::log(QStringLiteral("Another Tally Vane is running but did not answer within %1 s; not starting a second one")
                  .arg(kAnswerWaitMs / 1000));
      return 1;
    }
    QString why;
    switch (instance.handOver(arguments, static_cast<int>(left), &why)) {
      case tv::SingleInstance::Handover::Delivered:
        return 0;
      case tv::SingleInstance::Handover::Refused:
        tv::log(QStringLiteral("The running Tally Vane refused this start: %1").arg(tv::forLog(why)));
        return 1;
      case tv::SingleInstance::Handover::NoAnswer:
        // It ended meanwhile, or the time is up: look again, without spinning.
        QThread::msleep(50);
        break;
    }
  }

  // The session bus ends with the session: a desktop application leaves
  // with it, its settings saved, rather than run on without it. Followed
  // once connected, which nothing here waits for.
  tv::dbus::whenConnected(tv::dbus::BusType::Session, &app, [&app](const QDBusConnection& bus) {
    tv::dbus::onGone(bus, &app, [] {
      tv::log(QStringLiteral("The session bus went away; quitting as at a logout"));
      tv::process::setTerminationRequested(true);
      quitAsAtLogout();
    });
  });

  // Told to quit while the start got this far: nothing is running yet to
  // be quit, and the start would only be undone.
  if (tv::process::terminationRequested() && tv::process::terminationSignal() != 0) {
    toldToQuit(tv::process::terminationSignal());
    return 0;
  }

  // Temporary folders of this user's processes that were killed.
  tv::paths::removeStaleTemporaryDirectories();

  // Before any widget: Qt's own first ask for the session bus must not be
  // the one that waits for it.
  tv::dbus::prepareForWindows();

  // Controls whose outlines read on any window colour; windows and their
  // controls take the desktop's dark or light appearance.
  tv::Appearance::takeDesktopLook();
  HostApplication host;
  QObject::connect(&instance, &tv::SingleInstance::messageReceived, &host,
                   [&host](const QStringList& handed) { host.handleInstanceMessage(handed); });
  // The user may choose to quit before anything starts (a settings file
  // that cannot be read).
  if (!host.start(arguments)) return 0;
  gLoopRuns = true;
  if (gQuitAsked) QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  return app.exec();
}
