// tallyvaneHelper: the login-item launcher.
#include "launcher/AppDelegate.h"
#include "platform/core/Process.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Application);
  tv::process::setMainBundleIdentifier(QStringLiteral("com.brantholm.tallyvanehelper"));
  // It shows nothing, so it needs no display.
  QCoreApplication app(argc, argv);
  AppDelegate delegate;
  bool terminated = false;
  delegate.setTerminator([&terminated] { terminated = true; });
  delegate.applicationWillFinishLaunching();
  if (terminated) return 0;
  delegate.applicationDidFinishLaunching();
  return app.exec();
}
