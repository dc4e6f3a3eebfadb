// The sensor helper: answers the system's sensor requests over a Unix socket
// in the maker-wide group container, for the user who runs it.
#include "helper/BluetoothProfile.h"
#include "helper/HwmonSensors.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/ipc/LocalService.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {
// The helper meets the system only through these names.
const QString kMakerGroupId = QStringLiteral("Q7WZ4KRDX2.com.brantholm");
const QString kServiceName = QStringLiteral("Q7WZ4KRDX2.com.brantholm.vkmsmchelper3");
const QString kBundleId = QStringLiteral("com.brantholm.tallyvanepluginsmanager3");
}  // namespace

int main(int argc, char** argv) {
  // Quits cleanly (the socket removed) on the usual signals, heard as the
  // event loop runs; before that, nothing is there to remove. Whatever holds
  // the main thread (BlueZ's bus frozen as it connects), the quit ends in
  // time.
  tv::process::catchTerminationSignals();
  std::signal(SIGPIPE, SIG_IGN);

  QCoreApplication app(argc, argv);
  tv::process::onTerminationSignal([&app](int) { app.quit(); });
  tv::process::setMainBundleIdentifier(kBundleId);
  tv::process::raiseDescriptorLimit();

  tv::ipc::Server server([](const QString& method, const QVariantMap&) -> QVariant {
    if (method == QLatin1String("getModelDatawithReply:")) return helper::hwmonSensors(tv::paths::sysRoot());
    // BlueZ's battery levels; the client keeps them from the bus's signals.
    if (method == QLatin1String("getBTDataWithReply:")) return helper::bluetoothProfile(*tv::BlueZClient::shared());
    return {};
  });
  // Served once BlueZ's first answer is in (a second at most), so the first
  // question already gets its levels; the signals are heard meanwhile.
  const QString path = tv::ipc::serviceSocketPath(kMakerGroupId, kServiceName);
  std::optional<int> failed;
  bool looping = false;
  tv::BlueZClient::shared()->whenLoaded(&app, [&] {
    QString error;
    if (server.listen(path, &error)) return;
    std::fprintf(stderr, "tallyvane-helper: %s\n", qPrintable(error));
    // A helper already serving this user is not a failure.
    failed = error.startsWith(QLatin1String("another instance")) ? 0 : 1;
    if (looping) app.exit(*failed);
  });
  if (failed) return *failed;

  looping = true;
  const int rc = app.exec();
  server.close();
  return rc;
}
