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
  bool valid = false;  // a readable file with a [Desktop Entry] group

  static DesktopEntry read(const QString& path);

  // Program and arguments of Exec with the field codes expanded (%f %u %F %U
  // take `files`, %i the icon, %c the name, %k the file, %% a percent sign);
  // empty when Exec is missing or badly quoted.
  QStringList commandLine(const QStringList& files = {}) const;
  // An application this machine can launch: Type Application, not hidden, not a
  // terminal program, its TryExec and Exec programs present.
  bool isLaunchable() const;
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
