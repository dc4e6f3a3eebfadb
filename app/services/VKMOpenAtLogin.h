#pragma once
// Starting the application at login. Linux has no login-item registry: the
// desktops start what the XDG autostart folders hold, so the login item is the
// user's entry "com.brantholm.tallyvanehelper.desktop" in
// $XDG_CONFIG_HOME/autostart, which starts the login-item launcher
// (launcher/, inside the application bundle). A plain object without state:
// callers make one when they need it.
#include <QObject>
#include <QString>

class VKMOpenAtLogin : public QObject {
  Q_OBJECT
 public:
  VKMOpenAtLogin() = default;

  // Adds or removes the login item; YES at once when the wanted state is in
  // force. A failure shows an alert and answers NO.
  Q_INVOKABLE bool openAtLogin(bool enabled);
  Q_INVOKABLE bool isAppPresentInLoginItems();
  // Whether the autostart entry of that identifier is in force: the effective
  // entry (the user's, else the first in $XDG_CONFIG_DIRS) reads as a desktop
  // entry, is neither hidden nor disabled, and its Exec starts this
  // application (startsThisApplication).
  Q_INVOKABLE bool appIsPresentInLoginItemsForBundleID(const QString& identifier);

  static QString loginItemIdentifier() { return QStringLiteral("com.brantholm.tallyvanehelper"); }
  // The user's autostart entry of the login item.
  static QString userEntryPath();
  // The first system autostart entry of the login item, empty when none exists.
  static QString systemEntryPath();
  // What the entry starts: the launcher inside the application bundle; the
  // application's executable only where a broken copy lacks the launcher.
  static QString launcherPath();
  // Whether an Exec line's program (a path, or a name looked up on PATH) is
  // this application's login-item launcher or its executable, compared as
  // canonical paths, so a link to either counts.
  static bool startsThisApplication(const QString& program);
  // The entry's text.
  static QByteArray entryText(bool hidden);

 private:
  bool writeUserEntry(bool hidden);
  bool fail();
};
