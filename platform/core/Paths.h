#pragma once
// Where the platform's folders live on Linux. The user's macOS home domain is
// emulated under one folder; readings of /proc and /sys go through roots that
// tests can move onto fixture trees.
#include <QFile>
#include <QString>
#include <functional>

namespace tv::paths {

// The emulated home: $TALLYVANE_HOME, else $XDG_DATA_HOME/tallyvane, else
// ~/.local/share/tallyvane.
QString home();
QString userLibrary();                           // home()/Library
QString localLibrary();                          // $TALLYVANE_LOCAL_LIBRARY or /usr/local/share/tallyvane/Library
QString groupContainer(const QString& groupId);  // Library/Group Containers/<id>
QString containerData(const QString& bundleId);  // Library/Containers/<id>/Data
// The process's own sandboxed Application Support folder (of its main bundle id).
QString applicationSupport();
// The user's Library folder as a sandboxed program derives it: five folders
// up from a container's Application Support folder (Application Support,
// Library, Data, the container, Containers). Empty for an empty path.
QString libraryAboveApplicationSupport(const QString& applicationSupport);
// The process's own temporary folder: made at the first call with mode 0700
// under the system's temporary folder (TMPDIR, else /tmp) with a name no one
// can guess, and removed when the process exits normally. The system's
// temporary folder is shared by every user and program; this one is not.
// Made anew when it vanished. Empty when it cannot be made, or locked as its
// process's (removeStaleTemporaryDirectories).
QString temporaryDirectory();
// Removes the temporary folders this user's processes left when they were
// killed: folders of temporaryDirectory()'s kind under the system's temporary
// folder, owned by this user, whose process is gone (their lock is free), or
// that still have no lock a minute after their last change (killed between
// making and locking it). Another user's folder, a live process's, one being
// made, and anything else are left alone.
// Answers how many went.
int removeStaleTemporaryDirectories();
// Tests: called with a stale folder's path once it passed its checks, before
// anything in it is removed.
void setStaleFolderCheckedHook(std::function<void(const QString& folder)> hook);
// Tests: called with the temporary folder's name each time the process is
// about to rely on that name: temporaryDirectory() handing it out,
// removeTemporaryDirectory() removing it.
void setTemporaryNameUsedHook(std::function<void(const QString& folder)> hook);
// Removes everything inside temporaryDirectory(), never following a link out
// of it; the folder stays. False when something could not be removed.
bool emptyTemporaryDirectory();
// What a normal exit does to the temporary folder, for an exit that runs no
// teardown (_exit): what is inside goes through the descriptor kept from its
// making, the name only while it is still that folder.
void removeTemporaryDirectory();
// Paths in the temporary folder, used through the descriptor kept from its
// making, never by the folder's name: in a shared temporary folder without
// the sticky bit another user can swap that name for a link once
// temporaryDirectory() checked it. `path` is temporaryDirectory()'s answer
// followed by names; a path outside the folder it named last, or one that
// leads through a link, is refused.
bool isInTemporaryDirectory(const QString& path);
// Makes the folders of `path` that are missing (mode 0700).
bool makeTemporaryFolder(const QString& path);
// Opens the file `path` into `file`, which then owns it: ReadOnly; WriteOnly
// makes it (mode 0600) or empties it; ReadWrite makes it. False when it
// cannot (errno says why).
bool openTemporaryFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
// A private folder: a real folder (not a link) of this user's that nobody
// else can reach. Opens `path` as one: made (mode 0700) when missing, made
// 0700 when it is open to others. The descriptor (a folder, close-on-exec)
// is the caller's; -1 and `why` when `path` is a link or no folder, is
// another user's, or cannot be made or made private.
int openPrivateFolder(const QString& path, QString* why);
// The same for a caller that goes by the name: whether `path` is now one.
bool makePrivateFolder(const QString& path, QString* why);
// Whether `path` is one as it is, nothing made or changed (for a folder
// another program makes, as the login manager makes /run/user/<uid>).
bool isPrivateFolder(const QString& path);
// The XDG base folders: the variable's absolute paths (a relative one is
// ignored, as the base-directory rules say), else the default.
QString configHome();      // $XDG_CONFIG_HOME or ~/.config
QStringList configDirs();  // $XDG_CONFIG_DIRS or /etc/xdg
QString dataHome();        // $XDG_DATA_HOME or ~/.local/share
QStringList dataDirs();    // $XDG_DATA_DIRS or /usr/local/share:/usr/share
QString cacheHome();       // $XDG_CACHE_HOME or ~/.cache

QString procRoot();  // $TALLYVANE_PROC_ROOT or /proc
QString sysRoot();   // $TALLYVANE_SYS_ROOT or /sys

// Walks `folder` depth first, the entries of each folder by name, into folders
// but not into linked ones: the same tree always gives the same order. `visit`
// gets each entry's full path and returns true to stop; the result says whether
// it stopped.
bool walkByName(const QString& folder, const std::function<bool(const QString& path)>& visit);

}  // namespace tv::paths
