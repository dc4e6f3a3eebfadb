#pragma once
// The login-item launcher: started by the desktop at login (the autostart
// entry of "open at login"), it starts Tally Vane from its own bundle unless
// Tally Vane already runs (holds its instance socket), then quits. It keeps no settings and writes no
// files; its only output is four kinds of log line.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  static inline const QString kHostBundleIdentifier = QStringLiteral("com.brantholm.tallyvane");
  static inline const QString kProductName = QStringLiteral("Tally Vane");
  // The host's instance socket (tv::SingleInstance).
  static inline const QString kInstanceName = QStringLiteral("tallyvane");

  AppDelegate() = default;

  // Nothing: all the work is done before the launch finishes.
  void applicationDidFinishLaunching();
  // Starts Tally Vane unless it runs, and terminates the launcher.
  void applicationWillFinishLaunching();

  // The host's executable for a launcher bundle: the last three components of
  // its path dropped (…/X.app/Contents/Library/LoginItems/L.app gives
  // …/X.app/Contents), then "MacOS" and "Tally Vane".
  static QString hostExecutablePath(const QString& launcherBundlePath);

  // The launcher's own bundle; the main bundle unless set (tests).
  QString bundlePath() const;
  void setBundlePath(const QString& path) { bundlePath_ = path; }
  // What terminating does; main() ends the process's launch with it.
  void setTerminator(std::function<void()> terminator) { terminator_ = std::move(terminator); }

  QPointer<QWidget> window;  // an outlet nothing uses

 private:
  void terminate();

  QString bundlePath_;
  std::function<void()> terminator_;
};
