#pragma once
// Freedesktop desktop entries (.desktop files), enough to find, launch and
// show an application: the [Desktop Entry] group, its Exec line split into an
// argument list by the desktop-entry format's quoting rules (never through a shell).
#include <QString>
#include <QStringList>

namespace tv {

struct DesktopEntry {
  QString path;
  QString type;
  QString name;
  QString exec;
  QString tryExec;
  QString icon;
  QString workingDirectory;  // Path=
  QString startupWMClass;    // the window class its windows carry
  bool hidden = false;
  bool noDisplay = false;  // kept out of menus
  bool terminal = false;
  bool autostartEnabled = true;  // X-GNOME-Autostart-enabled, read by autostart
  QStringList onlyShowIn;        // desktops the entry is for (OnlyShowIn), empty: any
  QStringList notShowIn;         // desktops it is not for (NotShowIn)
  bool valid = false;  // a readable file with a [Desktop Entry] group

  static DesktopEntry read(const QString& path);

  // Program and arguments of Exec with the field codes expanded (%f %u %F %U
  // take `files`, %i the icon, %c the name, %k the file, %% a percent sign);
  // empty when Exec is missing or badly quoted.
  QStringList commandLine(const QStringList& files = {}) const;
  // An application this machine can launch: Type Application, not hidden, not a
  // terminal program, its TryExec and Exec programs present.
  bool isLaunchable() const;
  // Whether a desktop whose names are `desktops` (the current desktop's,
  // most specific first) shows the entry: the first of them that OnlyShowIn
  // or NotShowIn names decides; none named, it shows unless OnlyShowIn lists
  // any desktop.
  bool isShownIn(const QStringList& desktops) const;
  // Whether the session of `desktops` starts the entry at login, as an
  // autostart entry: a valid file, not Hidden, not turned off by
  // X-GNOME-Autostart-enabled, shown in that desktop, its TryExec program
  // (where it names one) present.
  bool startsAtLogin(const QStringList& desktops) const;
  // The current desktop's names: $XDG_CURRENT_DESKTOP, split at its colons.
  static QStringList currentDesktops();
};

// Splits an Exec value into arguments: blanks separate them, double quotes
// group them, and inside quotes a backslash escapes " ` $ and \. False on an
// unterminated quote.
bool splitExec(const QString& exec, QStringList* arguments);

// One argument written for an Exec line: a literal "%" doubled (no field
// code), and quoted with ", `, $ and \ escaped where it holds a blank or a
// character the format reserves. splitExec and the field-code expansion of
// commandLine give the argument back.
QString quoteExecArgument(const QString& argument);
// A string value written into a desktop entry: "\" and control characters
// escaped, so that reading the file gives the value back.
QString escapeDesktopValue(const QString& value);

}  // namespace tv
