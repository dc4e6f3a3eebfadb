#pragma once
// The workspace: applications by identifier, opening URLs and files, and their
// icons, over freedesktop desktop entries and xdg-open. Programs are started
// with an argument list, never through a shell.
//
// The system names macOS utilities by bundle identifier or by path (Activity
// Monitor, a preference pane, ...). equivalents() maps each to desktop entries
// of Linux applications that do the same job; the first one installed wins.
// Any other identifier is taken as a desktop-entry id (org.gnome.Terminal).
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace tv {

struct DesktopEntry;

// A process of the user whose executable lies in an application bundle
// (`<bundle>/Contents/MacOS/<file>`).
struct RunningApplication {
  qint64 processIdentifier = 0;
  QString bundleIdentifier;  // the bundle's CFBundleIdentifier, empty when it has none
  QString bundlePath;
  QString executablePath;
};

class Workspace {
 public:
  static Workspace& shared();

  // The file URL of the installed desktop entry standing for the application;
  // empty when none is installed.
  QUrl urlForApplicationWithBundleIdentifier(const QString& identifier) const;
  // A desktop entry's URL launches that application; a path the table maps
  // launches its equivalent; any other existing file and every non-file URL go
  // to xdg-open. False when nothing could be started.
  bool openURL(const QUrl& url);
  // openURL, and where nothing could be started an alert that says so: for a
  // utility of the table, which kind of program is missing and the
  // applications looked for, or that the one installed did not start; for
  // anything else, that `identifierOrPath` is not there or did not open.
  // `url` may be empty (nothing stands in for the identifier).
  bool openOrExplain(const QUrl& url, const QString& identifierOrPath);
  // Starts the application bundle at `url` (a folder with Contents/Info.plist):
  // its CFBundleExecutable in Contents/MacOS, with `arguments`, detached, in
  // the root folder, never through a shell. False when the bundle names no
  // executable inside itself or nothing could be started.
  bool launchApplicationAtURL(const QUrl& url, const QStringList& arguments = {});
  // Starts the application at `path`: an application bundle, or a path inside
  // a bundle's Contents/MacOS folder (whatever file it names), which starts
  // that bundle's CFBundleExecutable as launchApplicationAtURL does. False when
  // the path is relative, lies in no bundle or nothing could be started.
  bool launchApplication(const QString& path);
  // The user's running processes (real uid) whose executable, from
  // <procRoot>/PID/exe with a " (deleted)" suffix dropped, lies in an
  // application bundle; by process id.
  QList<RunningApplication> runningApplications() const;
  // The bundle folder around an executable at `<bundle>/Contents/MacOS/<file>`
  // (the file need not exist), or the folder itself when it is a bundle
  // (a folder with Contents/Info.plist); empty otherwise.
  static QString applicationBundleOfPath(const QString& path);
  // Shows a folder in the desktop's file manager: its contents (`openFolder`)
  // or the folder selected in its parent. Asks org.freedesktop.FileManager1 on
  // the session bus (ShowFolders or ShowItems), whether it runs asked without
  // waiting: the folder opens when the answer comes; without that service the
  // folder goes to openURL. False when nothing could be asked.
  bool revealInFileManager(const QString& path, bool openFolder);

  // The icon of an application's desktop entry, or of the equivalent of a
  // mapped path (null when none is installed or its entry names no icon
  // found), else the file type's icon; 32 by 32. Null for an empty path.
  QImage iconForFile(const QString& path) const;
  // The same application's icon as the icon theme's own, where its entry
  // names one the theme has (null otherwise): it keeps its name
  // (QIcon::name()), so it is drawn afresh at every scale, and a tray that
  // shows our menu asks its own theme for it by that name.
  QIcon themeIconForFile(const QString& path) const;

  // The icon of the desktop entry that runs this executable (its Exec program,
  // found on PATH when not absolute, is the same file); null when no
  // launchable entry runs it. Answers are kept per executable.
  QImage iconForExecutable(const QString& executablePath) const;
  // That entry's path, or empty.
  QString desktopEntryForExecutable(const QString& executablePath) const;

  // Desktop-entry ids standing for a macOS identifier or path, in preference
  // order; empty when the table has no row for it.
  static QStringList equivalents(const QString& identifierOrPath);
  // What the row's applications are ("terminal", "system monitor"), and their
  // names as users know them, in preference order without repeats; empty
  // when the table has no row for it.
  static QString utilityKind(const QString& identifierOrPath);
  static QStringList equivalentNames(const QString& identifierOrPath);
  // The first launchable desktop entry among `ids` in the application folders;
  // its path, or empty.
  QString findDesktopEntry(const QStringList& ids) const;

  // Where desktop entries are looked for: the XDG application folders, user's
  // first. Tests point it at fixtures; an empty list restores the default.
  void setApplicationDirectories(const QStringList& directories);
  QStringList applicationDirectories() const;

  // Starts a program detached; tests record instead.
  using Launcher =
      std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDirectory)>;
  void setLauncher(Launcher launcher);  // null restores the real one

 private:
  Workspace();
  bool launchEntry(const DesktopEntry& entry);
  bool launch(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});
  QImage iconNamed(const QString& name) const;
  // The desktop entry of the application a (clean) path names: the entry
  // itself, or the installed stand-in of a path the table maps (`mapped`).
  QString applicationEntryForFile(const QString& clean, bool* mapped) const;

  QStringList directories_;
  Launcher launcher_;
};

}  // namespace tv
