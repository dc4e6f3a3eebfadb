/*
 * Turns starting at login on and off by writing, masking or deleting the user's autostart entry,
 * and tells whether it is on by reading the entry in force. A user entry decides alone, even a
 * hidden one; the system folders count only without it. openAtLogin ties the parts together: it
 * checks the state, changes the file and checks again, and a failed step or a change without
 * effect ends in the alert. The class keeps no state, so the files are the only record.
 */
#include "app/services/VKMOpenAtLogin.h"

#include "app/core/HostBundle.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/DesktopEntry.h"
#include "platform/core/Paths.h"
#include "platform/desktop/Alert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString entryFileName(const QString& identifier) { return identifier + QStringLiteral(".desktop"); }

using tv::paths::configDirs;
using tv::paths::configHome;

QString systemEntryFor(const QString& identifier) {
  // The order of the folders decides: the search stops at the first file of that name, even if it
  // is hidden, and later folders are not looked at.
  for (const QString& dir : configDirs()) {
    const QString path = dir + QStringLiteral("/autostart/") + entryFileName(identifier);
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

// Whether this desktop starts something with the entry at login, whatever it is.
bool startsAtLogin(const tv::DesktopEntry& entry) {
  return entry.startsAtLogin(tv::DesktopEntry::currentDesktops());
}
bool startsAtLogin(const QString& path) { return !path.isEmpty() && startsAtLogin(tv::DesktopEntry::read(path)); }

// A program as an Exec line names it, as the file it runs: a bare name is
// looked up on PATH, links are followed. Empty for a file that is not there.
QString canonicalProgram(const QString& program) {
  if (program.isEmpty()) return {};
  const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
  // A relative path with a slash, such as bin/tool, is refused: it would be resolved against this
  // process's current folder.
  if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return {};
  return QFileInfo(path).canonicalFilePath();
}

QString bundleLauncher(tv::Bundle* app) {
  return app->bundlePath() +
         QStringLiteral("/Contents/Library/LoginItems/tallyvaneHelper.app/Contents/MacOS/tallyvaneHelper");
}

}  // namespace

QString VKMOpenAtLogin::userEntryPath() {
  return configHome() + QStringLiteral("/autostart/") + entryFileName(loginItemIdentifier());
}

QString VKMOpenAtLogin::systemEntryPath() { return systemEntryFor(loginItemIdentifier()); }

QString VKMOpenAtLogin::launcherPath() {
  tv::Bundle* app = host::applicationBundle();
  if (app) {
    const QString launcher = bundleLauncher(app);
    // False for a missing file as well, so both cases fall back to the application's executable.
    if (QFileInfo(launcher).isExecutable()) return launcher;
    const QString executable = app->executablePath();
    if (!executable.isEmpty()) return executable;
  }
  return QCoreApplication::applicationFilePath();
}

QByteArray VKMOpenAtLogin::entryText(bool hidden) {
  QString text = QStringLiteral("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Tally Vane\n"
                                "Comment=Starts Tally Vane at login\n");
  // Two layers, and their order matters: the path is quoted as an Exec argument first, then the
  // result is escaped as a desktop entry value, since a reader undoes the value's escapes before
  // it splits the command line.
  text += QStringLiteral("Exec=") + tv::escapeDesktopValue(tv::quoteExecArgument(launcherPath())) + u'\n';
  text += QStringLiteral("Terminal=false\n");
  if (hidden) text += QStringLiteral("Hidden=true\n");
  text += QStringLiteral("X-GNOME-Autostart-enabled=") + (hidden ? QStringLiteral("false") : QStringLiteral("true")) + u'\n';
  return text.toUtf8();
}

bool VKMOpenAtLogin::isAppPresentInLoginItems() { return appIsPresentInLoginItemsForBundleID(loginItemIdentifier()); }

bool VKMOpenAtLogin::startsThisApplication(const QString& program) {
  const QString file = canonicalProgram(program);
  // Needed before the comparison below: a missing program and a missing launcher both have an
  // empty canonical path and would otherwise match.
  if (file.isEmpty()) return false;
  QStringList ours;
  if (tv::Bundle* app = host::applicationBundle())
    ours << bundleLauncher(app) << app->executablePath();
  else
    ours << QCoreApplication::applicationFilePath();
  for (const QString& path : ours)
    if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == file) return true;
  return false;
}

bool VKMOpenAtLogin::appIsPresentInLoginItemsForBundleID(const QString& identifier) {
  const QString user = configHome() + QStringLiteral("/autostart/") + entryFileName(identifier);
  const QString path = QFileInfo::exists(user) ? user : systemEntryFor(identifier);
  if (path.isEmpty()) return false;
  // An entry left by a copy that was moved or deleted starts nothing of ours.
  const tv::DesktopEntry entry = tv::DesktopEntry::read(path);
  // An empty command line gives an empty program here, which startsThisApplication answers with
  // false.
  return startsAtLogin(entry) && startsThisApplication(entry.commandLine().value(0));
}

bool VKMOpenAtLogin::writeUserEntry(bool hidden) {
  const QString path = userEntryPath();
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  // QSaveFile writes to a temporary file and replaces the entry only in commit(), so a failure
  // leaves the old entry whole. A failed write makes commit() return false, which is why write()
  // is not checked.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(entryText(hidden));
  return file.commit();
}

bool VKMOpenAtLogin::openAtLogin(bool enabled) {
  if (enabled == isAppPresentInLoginItems()) return true;
  bool done;
  if (enabled) {
    // Replaces whatever user entry is there, be it a mask from an earlier switching off or an
    // entry for a copy that has moved.
    done = writeUserEntry(false);
  } else if (startsAtLogin(systemEntryPath())) {
    // Deleting the user's entry would leave the system's in force: mask it.
    done = writeUserEntry(true);
  } else {
    const QString path = userEntryPath();
    // No file to delete counts as done.
    done = !QFileInfo::exists(path) || QFile::remove(path);
  }
  // Success is judged by the state read back, not by the write alone. After masking, for example,
  // the hidden user entry is the one found, so the answer is false and equals the wanted false.
  if (done && isAppPresentInLoginItems() == enabled) return true;
  return fail();
}

// Answers false after the alert, so that openAtLogin can return its result directly.
bool VKMOpenAtLogin::fail() {
  tv::AlertPresenter::runModal({QStringLiteral("An error ocurred"),
                                QStringLiteral("%1%2%3").arg(QStringLiteral("Couldn't add "),
                                                             QStringLiteral("tallyvaneHelper"),
                                                             QStringLiteral(" helper to launch at login.")),
                                {}});
  return false;
}
