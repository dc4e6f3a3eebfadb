#pragma once
// Whether the sensor helper is installed, recent enough and running. The
// helper's bundle is looked up beside the application by its identifier;
// "running" means its process answers on its socket.
#include <QString>
#include <QUrl>
#include <QVariant>

namespace vkm {
inline const QString kHelperServiceName = QStringLiteral("Q7WZ4KRDX2.com.brantholm.vkmsmchelper3");
inline const QString kHelperInstallerBundleId = QStringLiteral("com.brantholm.tallyvanepluginsmanager3");
constexpr qint64 kHelperMinimumVersion = 20230402;
}  // namespace vkm

class VKMHelperObject {
 public:
  static QString helperIdentifier();
  static QUrl urlToHelperInstaller();  // empty when not installed
  static bool isHelperDownloaded();
  // CFBundleVersion of the installer's Info.plist; invalid when any step fails.
  static QVariant bundleVersionHelper();
  static bool isHelperUpToDate();
  // Installed and up to date: the modules that read sensors show their
  // settings, not the helper prompt.
  static bool isHelperUsable() { return isHelperDownloaded() && isHelperUpToDate(); }
  // The helper's job: {"Label", "PID"}, without "PID" when its socket exists
  // but nothing answers; empty when there is no socket.
  static QVariantList getJobsDicts();
  static int pidOfAppPresentInLaunchDForBundleID(const QString& label);
  static bool isHelperRunning();
  // What the sensor-helper prompt says (the key of its localised text):
  // "Download Helper" (not installed), "Update Helper" (outdated), "Helper Not
  // Running!" (`running` 0: it does not answer); while it runs (1) or before
  // that is known (-1), "No Sensors Found" once it has answered with no
  // readings, else "Contacting Helper".
  static QString promptText(bool downloaded, bool upToDate, int running, bool answeredWithNone);
  // promptText as things stand now: asks the helper whether it runs on the
  // calling thread (a quarter of a second at most for each step of the ping).
  static QString currentPromptText(bool answeredWithNone);
  // How long each step of the ping may wait for the helper (seconds; a
  // quarter of a second unless set, as tests do on a loaded machine).
  static constexpr double kPingTimeout = 0.25;
  static double pingTimeout();
  static void setPingTimeout(double seconds);
  // Where the helper listens.
  static QString helperSocketPath();
};
