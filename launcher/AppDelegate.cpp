#include "launcher/AppDelegate.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Log.h"
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>

void AppDelegate::applicationDidFinishLaunching() {}

QString AppDelegate::bundlePath() const {
  if (!bundlePath_.isEmpty()) return bundlePath_;
  tv::Bundle* own = tv::Bundle::mainBundle();
  return own ? own->bundlePath() : QString();
}

QString AppDelegate::hostExecutablePath(const QString& launcherBundlePath) {
  // Path components as the system splits them: "/" is the first one.
  QStringList components = QDir::cleanPath(launcherBundlePath).split(u'/', Qt::SkipEmptyParts);
  if (launcherBundlePath.startsWith(u'/')) components.prepend(QStringLiteral("/"));
  components.resize(std::max<qsizetype>(0, components.size() - 3));
  components << QStringLiteral("MacOS") << kProductName;
  QString path = components.join(u'/');
  if (path.startsWith(QLatin1String("//"))) path.remove(0, 1);
  return path;
}

void AppDelegate::applicationWillFinishLaunching() {
  tv::log(QStringLiteral("%1 %2").arg(kProductName, QStringLiteral("Login Helper Start Running")));
  // Running means what the single instance goes by: a process holds the
  // instance socket of this user's runtime folder (one listening, or one
  // starting). A copy elsewhere, with another home or runtime folder, would
  // never answer this user's requests.
  const bool running = tv::SingleInstance(kInstanceName).isRunning();
  if (running) tv::log(QStringLiteral("%1 %2").arg(kProductName, QStringLiteral("Already Running")));
  if (!running) {
    const QString path = hostExecutablePath(bundlePath());
    // A failed start is neither detected nor reported: the path is logged
    // and the launcher quits as usual.
    tv::Workspace::shared().launchApplication(path);
    tv::log(QStringLiteral("App To Launch : %1").arg(path));
  }
  tv::log(QStringLiteral("%1 %2").arg(kProductName, QStringLiteral("Login Helper Stop Running")));
  terminate();
}

void AppDelegate::terminate() {
  if (terminator_) terminator_();
  else QCoreApplication::exit(0);
}
