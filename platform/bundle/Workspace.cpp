#include "platform/bundle/Workspace.h"

#include "platform/bundle/DesktopEntry.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/ipc/Applications.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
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

// macOS utilities the system opens, and the Linux applications that stand in
// for them (desktop-entry ids; KDE, GNOME, Xfce, MATE, LXQt and plain X).
const QHash<QString, QStringList>& table() {
  static const QHash<QString, QStringList> t = {
      {QStringLiteral("com.apple.ActivityMonitor"),
       {QStringLiteral("org.kde.plasma-systemmonitor"), QStringLiteral("org.gnome.SystemMonitor"),
        QStringLiteral("gnome-system-monitor"), QStringLiteral("org.kde.ksysguard"),
        QStringLiteral("xfce4-taskmanager"), QStringLiteral("mate-system-monitor"), QStringLiteral("qps")}},
      {QStringLiteral("com.apple.Console"),
       {QStringLiteral("org.kde.kjournaldbrowser"), QStringLiteral("org.kde.ksystemlog"),
        QStringLiteral("org.gnome.Logs"), QStringLiteral("gnome-system-log"), QStringLiteral("mate-system-log")}},
      {QStringLiteral("com.apple.Terminal"),
       {QStringLiteral("org.kde.konsole"), QStringLiteral("org.gnome.Terminal"), QStringLiteral("org.gnome.Console"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("qterminal"),
        QStringLiteral("lxterminal"), QStringLiteral("debian-uxterm"), QStringLiteral("debian-xterm"),
        QStringLiteral("xterm")}},
      {QStringLiteral("com.apple.DiskUtility"),
       {QStringLiteral("org.gnome.DiskUtility"), QStringLiteral("gnome-disks"),
        QStringLiteral("org.kde.partitionmanager"), QStringLiteral("gparted")}},
      {QStringLiteral("/System/Library/PreferencePanes/Network.prefPane"),
       {QStringLiteral("kcm_networkmanagement"), QStringLiteral("gnome-network-panel"),
        QStringLiteral("nm-connection-editor")}},
      {QStringLiteral("/Applications/Utilities/Network Utility.app"), {QStringLiteral("gnome-nettool")}},
      {QStringLiteral("/System/Library/CoreServices/Applications/Network Utility.app"),
       {QStringLiteral("gnome-nettool")}},
      {QStringLiteral("/System/Library/CoreServices/Applications/Wireless Diagnostics.app"),
       {QStringLiteral("linssid")}},
      {QStringLiteral("/System/Library/PreferencePanes/Battery.prefPane"),
       {QStringLiteral("kcm_powerdevilprofilesconfig"), QStringLiteral("gnome-power-panel"),
        QStringLiteral("xfce4-power-manager-settings"), QStringLiteral("mate-power-preferences")}},
      {QStringLiteral("/System/Library/PreferencePanes/Bluetooth.prefPane"),
       {QStringLiteral("kcm_bluetooth"), QStringLiteral("gnome-bluetooth-panel"), QStringLiteral("blueman-manager")}},
      {QStringLiteral("/System/Library/PreferencePanes/Sound.prefPane"),
       {QStringLiteral("kcm_pulseaudio"), QStringLiteral("gnome-sound-panel"),
        QStringLiteral("org.pulseaudio.pavucontrol"), QStringLiteral("pavucontrol"),
        QStringLiteral("mate-volume-control")}},
  };
  return t;
}

}  // namespace

Workspace& Workspace::shared() {
  static Workspace* w = new Workspace;
  return *w;
}

// A started application gets none of this process's standard streams.
Workspace::Workspace() : launcher_(process::startDetached) {}

QStringList Workspace::equivalents(const QString& identifierOrPath) {
  return table().value(identifierOrPath.startsWith(u'/') ? QDir::cleanPath(identifierOrPath) : identifierOrPath);
}

void Workspace::setApplicationDirectories(const QStringList& directories) { directories_ = directories; }

QStringList Workspace::applicationDirectories() const {
  return directories_.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                : directories_;
}

void Workspace::setLauncher(Launcher launcher) { launcher_ = launcher ? std::move(launcher) : process::startDetached; }

QString Workspace::findDesktopEntry(const QStringList& ids) const {
  const QStringList dirs = applicationDirectories();
  for (const QString& id : ids) {
    if (id.isEmpty() || id.contains(QStringLiteral(".."))) continue;
    // A desktop-entry id "a-b" may also live at a/b.desktop.
    QStringList names{id + QStringLiteral(".desktop")};
    if (id.contains(u'-')) names << QString(id).replace(u'-', u'/') + QStringLiteral(".desktop");
    for (const QString& dir : dirs)
      for (const QString& n : names) {
        const QString path = dir + u'/' + n;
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

bool Workspace::launch(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
  return launcher_ && launcher_(program, arguments, workingDirectory);
}

bool Workspace::launchApplicationAtURL(const QUrl& url, const QStringList& arguments) {
  if (!url.isLocalFile()) return false;
  const QString program = apps::executableOfBundle(QFileInfo(url.toLocalFile()).absoluteFilePath());
  return !program.isEmpty() && launch(program, arguments, QDir::rootPath());
}

QString Workspace::applicationBundleOfPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const auto isBundle = [](const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/Contents/Info.plist")).isFile();
  };
  if (QFileInfo(absolute).isDir() && isBundle(absolute)) return absolute;
  // <bundle>/Contents/MacOS/<file>
  const QString macos = QFileInfo(absolute).path();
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
  return !bundle.isEmpty() && launchApplicationAtURL(QUrl::fromLocalFile(bundle));
}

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
    if (!numeric || pid <= 0) continue;
    const QString folder = root + u'/' + entry;
    // The real uid: the first figure of status's Uid line.
    QFile status(folder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    bool mine = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith(uidLine)) continue;
      const QList<QByteArray> fields = line.mid(uidLine.size()).simplified().split(' ');
      mine = !fields.isEmpty() && QString::fromLatin1(fields.first()) == myUid;
      break;
    }
    if (!mine) continue;
    char target[PATH_MAX];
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
    if (known == identifiers.constEnd()) {
      const plist::ReadResult info = plist::readFile(contents + QStringLiteral("/Info.plist"));
      known = identifiers.insert(bundle, info.value.toMap().value(QStringLiteral("CFBundleIdentifier")).toString());
    }
    running.append({pid, *known, bundle, executable});
  }
  std::sort(running.begin(), running.end(),
            [](const RunningApplication& a, const RunningApplication& b) { return a.processIdentifier < b.processIdentifier; });
  return running;
}

bool Workspace::launchEntry(const DesktopEntry& entry) {
  if (!entry.isLaunchable()) return false;
  QStringList cmd = entry.commandLine();
  const QString program = cmd.takeFirst();
  return launch(program, cmd, entry.workingDirectory);
}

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

bool Workspace::revealInFileManager(const QString& path, bool openFolder) {
  if (path.isEmpty()) return false;
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       openFolder ? QStringLiteral("ShowFolders")
                                                                  : QStringLiteral("ShowItems"));
    // The path travels as one URI argument: nothing in it is read as a command.
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    return bus.send(call);
  }
  return openURL(url);
}

QImage Workspace::iconNamed(const QString& name) const {
  if (name.isEmpty()) return {};
  if (name.startsWith(u'/')) {
    const QImage image(name);
    return image.isNull() ? image : image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) {
    // Themes aside, applications also put icons in hicolor and pixmaps.
    for (const QString& base : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory))
      for (const char* sub : {"/hicolor/scalable/apps/", "/hicolor/48x48/apps/", "/hicolor/32x32/apps/"})
        for (const char* ext : {".svg", ".png"}) {
          const QString p = base + QLatin1String(sub) + name + QLatin1String(ext);
          if (icon.isNull() && QFileInfo(p).isFile()) icon = QIcon(p);
        }
    for (const QString& p : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                      QStringLiteral("pixmaps/") + name + QStringLiteral(".png")))
      if (icon.isNull()) icon = QIcon(p);
  }
  return icon.isNull() ? QImage() : icon.pixmap(kIconSize, kIconSize).toImage();
}

QImage Workspace::iconForFile(const QString& path) const {
  if (path.isEmpty()) return {};
  const QString clean = QDir::cleanPath(path);
  QString entryPath = clean.endsWith(QStringLiteral(".desktop")) ? clean : QString();
  if (entryPath.isEmpty()) {
    const QStringList ids = equivalents(clean);
    if (!ids.isEmpty()) entryPath = findDesktopEntry(ids);
  }
  if (!entryPath.isEmpty()) {
    const QImage image = iconNamed(DesktopEntry::read(entryPath).icon);
    if (!image.isNull()) return image;
  }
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
  QMutex mutex;
  QStringList directories;
  QHash<QString, QString> entryForExecutable;  // canonical executable -> desktop entry
};

}  // namespace

QString Workspace::desktopEntryForExecutable(const QString& executablePath) const {
  const QString exe = QFileInfo(executablePath).canonicalFilePath();
  if (exe.isEmpty()) return {};
  static ExecutableIndex index;
  const QStringList dirs = applicationDirectories();
  QMutexLocker lock(&index.mutex);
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
        if (!program.startsWith(u'/')) program = QStandardPaths::findExecutable(program);
        const QString canonical = QFileInfo(program).canonicalFilePath();
        if (!canonical.isEmpty()) index.entryForExecutable.insert(canonical, path);
      }
    }
    // An empty index would be rebuilt at every question: mark it built.
    if (index.entryForExecutable.isEmpty()) index.entryForExecutable.insert(QString(), QString());
  }
  return index.entryForExecutable.value(exe);
}

QImage Workspace::iconForExecutable(const QString& executablePath) const {
  const QString exe = QFileInfo(executablePath).canonicalFilePath();
  if (exe.isEmpty()) return {};
  const QString entry = desktopEntryForExecutable(exe);
  static QMutex iconsMutex;
  static QHash<QString, QImage> icons;
  {
    QMutexLocker lock(&iconsMutex);
    const auto it = icons.constFind(entry + u'\n' + exe);
    if (it != icons.cend()) return *it;
  }
  const QImage image = entry.isEmpty() ? QImage() : iconNamed(DesktopEntry::read(entry).icon);
  QMutexLocker lock(&iconsMutex);
  icons.insert(entry + u'\n' + exe, image);
  return image;
}

}  // namespace tv
