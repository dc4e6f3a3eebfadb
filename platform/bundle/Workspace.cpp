#include "platform/bundle/Workspace.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/DesktopEntry.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/View.h"
#include "platform/ipc/Applications.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QDirIterator>
#include <QHash>
#include <QMutex>
#include <QIcon>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace tv {
namespace {

constexpr int kIconSize = 32;
// The longest wait for the bus to say whether a file manager is there, before the folder is opened
// another way.
constexpr int kFileManagerWaitMs = 2000;

// macOS utilities the system opens, and the Linux applications that stand in
// for them (desktop-entry ids and the names users know them by; KDE, GNOME,
// Xfce, MATE, LXQt and plain X), with what kind of program they are.
struct Equivalent {
  QString id;
  QString name;
};
struct Utility {
  QString kind;
  // In order of preference: the first one found installed is used. A row needs at least one,
  // because openOrExplain takes the first name without checking.
  QList<Equivalent> applications;
};

// Keys that are paths must be written in the form QDir::cleanPath gives, since utilityRow cleans a
// path before looking it up. The kinds and names also serve as keys of the string table when a
// message is built, so changing one here means changing it there.
const QHash<QString, Utility>& table() {
  static const auto e = [](const char* id, const char* name) {
    return Equivalent{QString::fromLatin1(id), QString::fromUtf8(name)};
  };
  static const QHash<QString, Utility> t = {
      {QStringLiteral("com.apple.ActivityMonitor"),
       {QStringLiteral("system monitor"),
        {e("org.kde.plasma-systemmonitor", "Plasma System Monitor"), e("org.gnome.SystemMonitor", "GNOME System Monitor"),
         e("gnome-system-monitor", "GNOME System Monitor"), e("org.kde.ksysguard", "KSysGuard"),
         e("xfce4-taskmanager", "Xfce Task Manager"), e("mate-system-monitor", "MATE System Monitor"), e("qps", "qps")}}},
      {QStringLiteral("com.apple.Console"),
       {QStringLiteral("log viewer"),
        {e("org.kde.kjournaldbrowser", "KJournald Browser"), e("org.kde.ksystemlog", "KSystemLog"),
         e("org.gnome.Logs", "GNOME Logs"), e("gnome-system-log", "GNOME System Log"),
         e("mate-system-log", "MATE Log Viewer")}}},
      {QStringLiteral("com.apple.Terminal"),
       {QStringLiteral("terminal"),
        {e("org.kde.konsole", "Konsole"), e("org.gnome.Terminal", "GNOME Terminal"), e("org.gnome.Console", "GNOME Console"),
         e("xfce4-terminal", "Xfce Terminal"), e("mate-terminal", "MATE Terminal"), e("qterminal", "QTerminal"),
         e("lxterminal", "LXTerminal"), e("debian-uxterm", "UXTerm"), e("debian-xterm", "XTerm"), e("xterm", "XTerm")}}},
      {QStringLiteral("com.apple.DiskUtility"),
       {QStringLiteral("disk utility"),
        {e("org.gnome.DiskUtility", "GNOME Disks"), e("gnome-disks", "GNOME Disks"),
         e("org.kde.partitionmanager", "KDE Partition Manager"), e("gparted", "GParted")}}},
      {QStringLiteral("/System/Library/PreferencePanes/Network.prefPane"),
       {QStringLiteral("network settings program"),
        {e("kcm_networkmanagement", "Plasma’s network settings"), e("gnome-network-panel", "GNOME’s network settings"),
         e("nm-connection-editor", "nm-connection-editor")}}},
      {QStringLiteral("/Applications/Utilities/Network Utility.app"),
       {QStringLiteral("network utility"), {e("gnome-nettool", "GNOME Nettool")}}},
      {QStringLiteral("/System/Library/CoreServices/Applications/Network Utility.app"),
       {QStringLiteral("network utility"), {e("gnome-nettool", "GNOME Nettool")}}},
      {QStringLiteral("/System/Library/CoreServices/Applications/Wireless Diagnostics.app"),
       {QStringLiteral("wireless diagnostics program"), {e("linssid", "LinSSID")}}},
      {QStringLiteral("/System/Library/PreferencePanes/Battery.prefPane"),
       {QStringLiteral("power settings program"),
        {e("kcm_powerdevilprofilesconfig", "Plasma’s power settings"), e("gnome-power-panel", "GNOME’s power settings"),
         e("xfce4-power-manager-settings", "Xfce Power Manager"), e("mate-power-preferences", "MATE Power Preferences")}}},
      {QStringLiteral("/System/Library/PreferencePanes/Bluetooth.prefPane"),
       {QStringLiteral("Bluetooth settings program"),
        {e("kcm_bluetooth", "Plasma’s Bluetooth settings"), e("gnome-bluetooth-panel", "GNOME’s Bluetooth settings"),
         e("blueman-manager", "Blueman")}}},
      {QStringLiteral("/System/Library/PreferencePanes/Sound.prefPane"),
       {QStringLiteral("sound settings program"),
        {e("kcm_pulseaudio", "Plasma’s audio settings"), e("gnome-sound-panel", "GNOME’s sound settings"),
         e("org.pulseaudio.pavucontrol", "PulseAudio Volume Control"), e("pavucontrol", "PulseAudio Volume Control"),
         e("mate-volume-control", "MATE Volume Control")}}},
  };
  return t;
}

// Null when nothing is mapped. A path may carry a trailing or doubled slash and still match; an
// identifier must match exactly, case included. The pointer leads into the static table and is not
// to be freed.
const Utility* utilityRow(const QString& identifierOrPath) {
  const auto& t = table();
  const auto it = t.constFind(identifierOrPath.startsWith(u'/') ? QDir::cleanPath(identifierOrPath) : identifierOrPath);
  return it == t.cend() ? nullptr : &*it;
}

// A text of the main bundle's string table, its "%@" filled in order with
// `args` (names and paths, never read as formats themselves).
QString text(const QString& key, const QStringList& args = {}) {
  Bundle::mainBundle();  // installs the table's lookup
  QString format = mainBundleLocalizedString(key);
  qsizetype at = 0;
  for (const QString& arg : args) {
    at = format.indexOf(QStringLiteral("%@"), at);
    // Arguments beyond the last placeholder are dropped, and placeholders beyond the last argument
    // stay in the text.
    if (at < 0) break;
    format.replace(at, 2, arg);
    // The search goes on after the inserted text. With "%@ or %@" and the arguments "A %@" and
    // "B", the first pass gives "A %@ or %@" and moves to 4, so the next match is at 8 and the
    // result is "A %@ or B".
    at += arg.size();
  }
  return format;
}
QString text(const char* key, const QStringList& args = {}) { return text(QString::fromUtf8(key), args); }

}  // namespace

Workspace& Workspace::shared() {
  // Never destroyed, so callbacks that captured this object, as the one in revealInFileManager
  // does, still find it.
  static Workspace* w = new Workspace;
  return *w;
}

// A started application gets none of this process's standard streams.
Workspace::Workspace() : launcher_(process::startDetached) {}

// An empty result means that the name is not in the table at all, not that nothing is installed;
// callers rely on that difference.
QStringList Workspace::equivalents(const QString& identifierOrPath) {
  QStringList ids;
  if (const Utility* row = utilityRow(identifierOrPath))
    for (const Equivalent& a : row->applications) ids << a.id;
  return ids;
}

QString Workspace::utilityKind(const QString& identifierOrPath) {
  const Utility* row = utilityRow(identifierOrPath);
  return row ? row->kind : QString();
}

QStringList Workspace::equivalentNames(const QString& identifierOrPath) {
  QStringList names;
  if (const Utility* row = utilityRow(identifierOrPath))
    for (const Equivalent& a : row->applications)
      if (!names.contains(a.name)) names << a.name;
  return names;
}

// An empty list brings back the standard folders.
void Workspace::setApplicationDirectories(const QStringList& directories) { directories_ = directories; }

QStringList Workspace::applicationDirectories() const {
  return directories_.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                : directories_;
}

// An empty launcher brings back the default one instead of disabling starts.
void Workspace::setLauncher(Launcher launcher) { launcher_ = launcher ? std::move(launcher) : process::startDetached; }

// Ids are the outer loop and folders the inner one, so a preferred application in the last folder
// still beats a less preferred one in the first. Within one id, earlier folders win. The result is
// the entry's path, or empty when none fits.
QString Workspace::findDesktopEntry(const QStringList& ids) const {
  const QStringList dirs = applicationDirectories();
  for (const QString& id : ids) {
    // The id becomes part of a path, and an identifier from a caller can end up here, so one that
    // could climb out of the folder is passed over.
    if (id.isEmpty() || id.contains(QStringLiteral(".."))) continue;
    // A desktop-entry id "a-b" may also live at a/b.desktop.
    QStringList names{id + QStringLiteral(".desktop")};
    // Every dash is replaced, not just the first: gnome-system-monitor is also tried as
    // gnome/system/monitor.desktop.
    if (id.contains(u'-')) names << QString(id).replace(u'-', u'/') + QStringLiteral(".desktop");
    for (const QString& dir : dirs)
      for (const QString& n : names) {
        const QString path = dir + u'/' + n;
        // A file that exists but cannot be launched does not end the search; the next name or
        // folder may hold a usable one.
        if (QFileInfo(path).isFile() && DesktopEntry::read(path).isLaunchable()) return path;
      }
  }
  return {};
}

QUrl Workspace::urlForApplicationWithBundleIdentifier(const QString& identifier) const {
  if (identifier.isEmpty()) return {};
  QStringList ids = equivalents(identifier);
  if (ids.isEmpty()) ids << identifier;
  const QString path = findDesktopEntry(ids);
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// The starts in this class pass through here, so a launcher set with setLauncher sees each of
// them.
bool Workspace::launch(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
  return launcher_ && launcher_(program, arguments, workingDirectory);
}

bool Workspace::launchApplicationAtURL(const QUrl& url, const QStringList& arguments) {
  if (!url.isLocalFile()) return false;
  // The URL names the bundle's folder; the program to run is worked out from it, and an empty
  // answer means there is nothing to start. The application then begins in the root folder, not in
  // this process's working folder.
  const QString program = apps::executableOfBundle(QFileInfo(url.toLocalFile()).absoluteFilePath());
  return !program.isEmpty() && launch(program, arguments, QDir::rootPath());
}

// Accepts either the bundle's folder or a file directly inside its Contents/MacOS, and answers
// with the bundle's absolute path. A folder counts as a bundle when it holds Contents/Info.plist;
// its name need not end in .app. Anything else gives an empty string.
QString Workspace::applicationBundleOfPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const auto isBundle = [](const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/Contents/Info.plist")).isFile();
  };
  if (QFileInfo(absolute).isDir() && isBundle(absolute)) return absolute;
  // <bundle>/Contents/MacOS/<file>
  const QString macos = QFileInfo(absolute).path();
  // For /opt/Foo.app/Contents/MacOS/Foo, macos is /opt/Foo.app/Contents/MacOS, contents is
  // /opt/Foo.app/Contents, and the bundle below is /opt/Foo.app.
  const QString contents = QFileInfo(macos).path();
  if (QFileInfo(macos).fileName() != QLatin1String("MacOS") || QFileInfo(contents).fileName() != QLatin1String("Contents"))
    return {};
  const QString bundle = QFileInfo(contents).path();
  return isBundle(bundle) ? bundle : QString();
}

bool Workspace::launchApplication(const QString& path) {
  // Never relative to whatever the working folder happens to be.
  if (!QDir::isAbsolutePath(path)) return false;
  const QString bundle = applicationBundleOfPath(path);
  // Given a file inside the bundle, this starts the executable resolved for the bundle, which need
  // not be that very file.
  return !bundle.isEmpty() && launchApplicationAtURL(QUrl::fromLocalFile(bundle));
}

// Lists this user's processes whose executable lies in the Contents/MacOS of a folder ending in
// .app. A bundle with several processes appears once for each. Processes may end while the list is
// made, so one whose files can no longer be read is left out without an error.
QList<RunningApplication> Workspace::runningApplications() const {
  QList<RunningApplication> running;
  const QString root = paths::procRoot();
  const QByteArray uidLine = QByteArrayLiteral("Uid:");
  const QString myUid = QString::number(::getuid());
  QHash<QString, QString> identifiers;  // bundle path -> identifier, read once per call
  const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    // The process folder also holds entries such as "self" and "sys"; only positive numbers are
    // processes.
    if (!numeric || pid <= 0) continue;
    const QString folder = root + u'/' + entry;
    // The real uid: the first figure of status's Uid line.
    QFile status(folder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    bool mine = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith(uidLine)) continue;
      // The fields are separated by tabs, which simplified() turns into single spaces:
      // "Uid:\t1000\t1000\t1000\t1000" yields 1000 as its first field.
      const QList<QByteArray> fields = line.mid(uidLine.size()).simplified().split(' ');
      mine = !fields.isEmpty() && QString::fromLatin1(fields.first()) == myUid;
      break;
    }
    if (!mine) continue;
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the name is built from the returned length. The link
    // cannot be read for kernel threads, among others, and those are skipped.
    const ssize_t n = ::readlink(QFile::encodeName(folder + QStringLiteral("/exe")).constData(), target, sizeof target - 1);
    if (n <= 0) continue;
    QString executable = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
    // A replaced or removed executable still names its bundle.
    const QString deleted = QStringLiteral(" (deleted)");
    if (executable.endsWith(deleted)) executable.chop(deleted.size());
    const QString macos = QFileInfo(executable).path();
    const QString contents = QFileInfo(macos).path();
    if (QFileInfo(macos).fileName() != QLatin1String("MacOS") || QFileInfo(contents).fileName() != QLatin1String("Contents"))
      continue;
    const QString bundle = QFileInfo(contents).path();
    if (!bundle.endsWith(QLatin1String(".app"))) continue;
    auto known = identifiers.constFind(bundle);
    // An identifier that could not be read is stored as an empty string, so a bundle with many
    // processes still has its Info.plist read once.
    if (known == identifiers.constEnd()) {
      const plist::ReadResult info = plist::readFile(contents + QStringLiteral("/Info.plist"));
      known = identifiers.insert(bundle, info.value.toMap().value(QStringLiteral("CFBundleIdentifier")).toString());
    }
    running.append({pid, *known, bundle, executable});
  }
  // Folder names are listed as text, which puts 1000 before 999; the result is ordered by number.
  std::sort(running.begin(), running.end(),
            [](const RunningApplication& a, const RunningApplication& b) { return a.processIdentifier < b.processIdentifier; });
  return running;
}

bool Workspace::launchEntry(const DesktopEntry& entry) {
  if (!entry.isLaunchable()) return false;
  // The first word of the command line is the program, and what remains are its arguments.
  QStringList cmd = entry.commandLine();
  const QString program = cmd.takeFirst();
  return launch(program, cmd, entry.workingDirectory);
}

// The order of the tests matters: remote addresses first, then desktop entries, which are run and
// not shown, then paths the table maps, and last ordinary files. True means that a program was
// started, not that it managed to open the address.
bool Workspace::openURL(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) return false;
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!url.isLocalFile()) {
    if (url.scheme().isEmpty() || xdgOpen.isEmpty()) return false;
    return launch(xdgOpen, {url.toString(QUrl::FullyEncoded)});
  }
  // Absolute, so that no path can pass for an option of the program it goes to.
  const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
  if (path.endsWith(QStringLiteral(".desktop"))) return launchEntry(DesktopEntry::read(path));
  const QStringList ids = equivalents(path);
  if (!ids.isEmpty()) {
    const QString entry = findDesktopEntry(ids);
    return !entry.isEmpty() && launchEntry(DesktopEntry::read(entry));
  }
  if (!QFileInfo::exists(path) || xdgOpen.isEmpty()) return false;
  return launch(xdgOpen, {path});
}

bool Workspace::openOrExplain(const QUrl& url, const QString& identifierOrPath) {
  if (!url.isEmpty() && openURL(url)) return true;
  Alert alert;
  const QString kind = utilityKind(identifierOrPath);
  const QStringList names = equivalentNames(identifierOrPath);
  const QString installed = kind.isEmpty() ? QString() : findDesktopEntry(equivalents(identifierOrPath));
  if (!installed.isEmpty()) {
    const DesktopEntry entry = DesktopEntry::read(installed);
    alert.messageText = text("%@ could not be started", {entry.name.isEmpty() ? text(kind) : entry.name});
    alert.informativeText = text("Its desktop entry %@ runs “%@”.", {installed, entry.exec});
  } else if (!kind.isEmpty()) {
    alert.messageText = text("No %@ is installed", {text(kind)});
    QStringList shown;
    for (const QString& name : names) shown << text(name);
    QString list = shown.constFirst();
    // Three names A, B and C become "A, B or C" in the untranslated text: the first two are joined
    // and the last one is set apart. A single name stays as it is.
    if (shown.size() > 1) list = text("%@ or %@", {shown.mid(0, shown.size() - 1).join(text(", ")), shown.constLast()});
    alert.informativeText = text("Tally Vane looks for %@. Install one of them to use this menu item.", {list});
  } else if (url.isEmpty() || (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))) {
    const bool path = identifierOrPath.startsWith(u'/');
    alert.messageText =
        text(path ? "“%@” could not be found" : "“%@” is not installed", {identifierOrPath});
    alert.informativeText = text(path ? "Nothing is installed at that path."
                                      : "Tally Vane found no application with that identifier.");
  } else {
    alert.messageText = text("“%@” could not be opened", {identifierOrPath});
    alert.informativeText = text("No program to open it could be started (xdg-open).");
  }
  log(QStringLiteral("%1: %2").arg(alert.messageText, alert.informativeText));
  AlertPresenter::runModal(alert);
  return false;
}

// True on the bus route means only that the request is under way; the outcome arrives later and is
// not reported. Without a bus or an application object the result is that of openURL.
bool Workspace::revealInFileManager(const QString& path, bool openFolder) {
  if (path.isEmpty()) return false;
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  QDBusConnection bus = tv::dbus::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QCoreApplication* const app = QCoreApplication::instance();
  if (!bus.isConnected() || !app) return openURL(url);
  // Whether a file manager serves the name is asked without waiting; the
  // folder opens when the answer comes (or the time is up), while the
  // application that asked still runs.
  dbus::nameHasOwner(bus, service, kFileManagerWaitMs, app, [this, bus, service, url, openFolder](bool owned) {
    if (!owned) {
      openURL(url);
      return;
    }
    // ShowFolders opens the folder itself, and ShowItems opens the parent with the item selected.
    // Both take a list of URIs and a startup id, which is left empty.
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       openFolder ? QStringLiteral("ShowFolders")
                                                                  : QStringLiteral("ShowItems"));
    // The path travels as one URI argument: nothing in it is read as a command.
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // Sent without waiting for a reply, so a slow file manager does not hold up the caller.
    QDBusConnection(bus).send(call);
  });
  return true;
}

// An absolute path is loaded as an image file; any other name is looked up in the icon theme and
// then in the data folders. A null image means that nothing was found.
QImage Workspace::iconNamed(const QString& name) const {
  if (name.isEmpty()) return {};
  if (name.startsWith(u'/')) {
    const QImage image(name);
    // Fitted into the square with its proportions kept, so 64 by 48 becomes 32 by 24. Smaller
    // images are enlarged.
    return image.isNull() ? image : image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // Theme icons and pixmaps need a GUI application; a console program gets no icon instead of a
  // crash.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) {
    // Themes aside, applications also put icons in hicolor and pixmaps.
    for (const QString& base : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory))
      for (const char* sub : {"/hicolor/scalable/apps/", "/hicolor/48x48/apps/", "/hicolor/32x32/apps/"})
        for (const char* ext : {".svg", ".png"}) {
          const QString p = base + QLatin1String(sub) + name + QLatin1String(ext);
          // The first usable file wins: earlier data folders before later ones, then scalable
          // before 48 before 32, and .svg before .png.
          if (icon.isNull() && QFileInfo(p).isFile()) icon = QIcon(p);
        }
    for (const QString& p : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                      QStringLiteral("pixmaps/") + name + QStringLiteral(".png")))
      if (icon.isNull()) icon = QIcon(p);
  }
  return icon.isNull() ? QImage() : icon.pixmap(kIconSize, kIconSize).toImage();
}

QString Workspace::applicationEntryForFile(const QString& clean, bool* mapped) const {
  QString entryPath = clean.endsWith(QStringLiteral(".desktop")) ? clean : QString();
  // A path the table maps names an application, never a file here: it has
  // its stand-in's icon or none, as an application named by identifier has.
  const QStringList ids = entryPath.isEmpty() ? equivalents(clean) : QStringList();
  if (!ids.isEmpty()) entryPath = findDesktopEntry(ids);
  if (mapped) *mapped = !ids.isEmpty();
  return entryPath;
}

// Gives the icon itself, not a fixed-size picture, and only when the entry names one that the
// theme has. An ordinary file, an icon given by absolute path and a name absent from the theme all
// give a null icon.
QIcon Workspace::themeIconForFile(const QString& path) const {
  if (path.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QString entryPath = applicationEntryForFile(QDir::cleanPath(path), nullptr);
  if (entryPath.isEmpty()) return {};
  const QString name = DesktopEntry::read(entryPath).icon;
  if (name.isEmpty() || name.startsWith(u'/')) return {};
  const QIcon icon = QIcon::fromTheme(name);
  return icon.isNull() ? QIcon() : icon;
}

QImage Workspace::iconForFile(const QString& path) const {
  if (path.isEmpty()) return {};
  const QString clean = QDir::cleanPath(path);
  bool mapped = false;
  const QString entryPath = applicationEntryForFile(clean, &mapped);
  if (!entryPath.isEmpty()) {
    const QImage image = iconNamed(DesktopEntry::read(entryPath).icon);
    // A desktop entry without a usable icon goes on to the icon of its file type; a mapped path
    // stops at the next test instead.
    if (!image.isNull()) return image;
  }
  if (mapped) return {};
  // Like the platform it stands for, every file has an icon: its type's.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  const QIcon icon = QFileIconProvider().icon(QFileInfo(clean));
  return icon.isNull() ? QImage() : icon.pixmap(kIconSize, kIconSize).toImage();
}

}  // namespace tv

namespace tv {
namespace {

// Which desktop entry runs which executable, for one list of folders.
struct ExecutableIndex {
  // Held during the whole rebuild, so other threads wait for the finished index and do not scan
  // the folders themselves.
  QMutex mutex;
  // The folders the index was built from; a different list makes it stale.
  QStringList directories;
  QHash<QString, QString> entryForExecutable;  // canonical executable -> desktop entry
};

}  // namespace

// Both sides are compared as canonical paths, so a symbolic link and its target find the same
// entry. An executable that does not exist, or that no entry runs, gives an empty string.
QString Workspace::desktopEntryForExecutable(const QString& executablePath) const {
  const QString exe = QFileInfo(executablePath).canonicalFilePath();
  if (exe.isEmpty()) return {};
  static ExecutableIndex index;
  const QStringList dirs = applicationDirectories();
  QMutexLocker lock(&index.mutex);
  // The folders are read again only when their list has changed or nothing has been built yet;
  // other calls cost one hash lookup.
  if (index.directories != dirs || index.entryForExecutable.isEmpty()) {
    index.directories = dirs;
    index.entryForExecutable.clear();
    // Later folders first, so the user's own entries (the first folder) win.
    for (auto dir = dirs.crbegin(); dir != dirs.crend(); ++dir) {
      QDirIterator it(*dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        const DesktopEntry entry = DesktopEntry::read(path);
        if (!entry.isLaunchable()) continue;
        const QStringList command = entry.commandLine();
        if (command.isEmpty()) continue;
        QString program = command.first();
        // Commands are often bare names, which are resolved through PATH, as they would be when
        // started.
        if (!program.startsWith(u'/')) program = QStandardPaths::findExecutable(program);
        const QString canonical = QFileInfo(program).canonicalFilePath();
        // Inserting replaces an earlier entry for the same program, which is what gives the
        // folders read last their precedence. A program that is not installed has no canonical
        // path and is left out.
        if (!canonical.isEmpty()) index.entryForExecutable.insert(canonical, path);
      }
    }
    // An empty index would be rebuilt at every question: mark it built.
    if (index.entryForExecutable.isEmpty()) index.entryForExecutable.insert(QString(), QString());
  }
  return index.entryForExecutable.value(exe);
}

// Finds the entry that runs the executable and draws its icon, keeping the result for the life of
// the process. A null image is kept too, so an executable without an icon is searched for once.
QImage Workspace::iconForExecutable(const QString& executablePath) const {
  const QString exe = QFileInfo(executablePath).canonicalFilePath();
  if (exe.isEmpty()) return {};
  const QString entry = desktopEntryForExecutable(exe);
  static QMutex iconsMutex;
  static QHash<QString, QImage> icons;
  {
    QMutexLocker lock(&iconsMutex);
    // The entry is part of the key, so a change of folders that leads to another entry does not
    // bring back the old icon.
    const auto it = icons.constFind(entry + u'\n' + exe);
    if (it != icons.cend()) return *it;
  }
  // Drawn with the lock released, since this reads files. Two threads may draw the same icon at
  // once; the later insert replaces the earlier one.
  const QImage image = entry.isEmpty() ? QImage() : iconNamed(DesktopEntry::read(entry).icon);
  QMutexLocker lock(&iconsMutex);
  icons.insert(entry + u'\n' + exe, image);
  return image;
}

}  // namespace tv
