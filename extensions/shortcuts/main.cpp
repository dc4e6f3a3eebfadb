// VKMSortcuts connect|disconnect [NAME]: connects or disconnects a Bluetooth
// device through Tally Vane.
#include "extensions/shortcuts/VKMShortcutsCommand.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Process.h"

#include <QCoreApplication>
#include <cstdio>

// Arguments and the bundle's property list become a call of run, whose 0, 1 or 2 is the exit
// status.
int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setMainBundleIdentifier(QStringLiteral("com.brantholm.tallyvane.VKMSortcuts"));
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  vkmshortcuts::Options options;
  // The principal class the extension's Info.plist names.
  const QString principal = tv::Bundle::mainBundle()
                                ->objectForInfoDictionaryKey(QStringLiteral("NSExtension"))
                                .toMap()
                                .value(QStringLiteral("NSExtensionPrincipalClass"))
                                .toString();
  // A missing dictionary or entry ends as an empty string, and the default from Options,
  // IntentHandler, then stays.
  if (!principal.isEmpty()) options.principalClass = principal;
  // mid(1) drops the program's own name, leaving the verb and the optional device name.
  return vkmshortcuts::run(app.arguments().mid(1), options, out, err);
}
