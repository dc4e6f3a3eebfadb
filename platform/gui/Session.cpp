#include "platform/gui/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QScreen>
#include <cstdlib>
#include <cstring>

#if TV_HAVE_XCB
#include "platform/gui/X11.h"
#endif

namespace tv::session {

namespace {

const char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

bool isWaylandName(const QByteArray& name) { return name.startsWith("wayland"); }

// A platform of a chosen list ("wayland;xcb", "xcb:arguments") that cannot
// start here, with what it lacks; empty where it can, or where it is not ours
// to judge (offscreen, vnc...).
QString lacking(const QByteArray& entry, const Displays& d) {
  const QByteArray name = entry.split(':').first().trimmed();
  if (isWaylandName(name) && !d.waylandPlugin)
    return QStringLiteral("Qt's Wayland plugin (the package qt6-wayland) is not installed");
  if (name == "xcb" && !d.x11) return QStringLiteral("no X display is set (DISPLAY)");
  return {};
}

}  // namespace

Start choose(const Displays& d, bool placesWindows) {
  Start start;
  if (!d.chosen.isEmpty()) {
    // The user's choice stands where any platform of it can start.
    QStringList missing;
    for (const QByteArray& entry : d.chosen.split(';')) {
      const QString why = lacking(entry, d);
      if (why.isEmpty()) return start;
      if (!missing.contains(why)) missing.append(why);
    }
    start.missing = QStringLiteral(
                        "QT_QPA_PLATFORM is \"%1\", but %2; install what is missing or choose another "
                        "platform")
                        .arg(QString::fromLocal8Bit(d.chosen), missing.join(QStringLiteral(" and ")));
    return start;
  }
  if (d.wayland && d.x11) {
    // Windows placed under their items need X11: Xwayland runs them.
    if (placesWindows) start.platform = "xcb";
    return start;
  }
  if (d.wayland) {
    if (d.waylandPlugin) return start;
    start.missing = QStringLiteral(
        "this Wayland session has no X display (Xwayland) and Qt's Wayland plugin is not installed: install the "
        "package qt6-wayland, or start Xwayland and set DISPLAY");
    return start;
  }
  if (d.x11) return start;
  start.platform = "offscreen";
  start.note = QStringLiteral("no display server found; running on Qt's offscreen platform");
  return start;
}

Displays current() {
  Displays d;
  d.chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
  d.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  d.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  // Read only where the decision needs it: each plugin file's metadata.
  if (d.wayland || d.chosen.contains("wayland"))
    d.waylandPlugin = hasPlatformPlugin(platformPluginFolders(), QStringLiteral("wayland"));
  return d;
}

QStringList platformPluginFolders() {
  QStringList folders;
  // Qt looks here first, then in each library path's "platforms".
  if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) folders.append(own);
  for (const QString& path : QCoreApplication::libraryPaths()) {
    const QString folder = path + QStringLiteral("/platforms");
    if (!folders.contains(folder)) folders.append(folder);
  }
  return folders;
}

bool hasPlatformPlugin(const QStringList& folders, const QString& key) {
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable)) {
      if (!QLibrary::isLibrary(name)) continue;
      QPluginLoader loader(dir.filePath(name));
      const QJsonObject meta = loader.metaData();
      if (!meta.value(QStringLiteral("IID")).toString().startsWith(QLatin1String(kPlatformInterface))) continue;
      const QJsonArray keys = meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
      for (const QJsonValue& k : keys)
        if (k.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

bool isWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool isXwayland() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  // Xwayland names its outputs XWAYLAND0, XWAYLAND1...
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
#if TV_HAVE_XCB
  // ... and from version 23 on has an extension of that name.
  static xcb_connection_t* asked = nullptr;
  static bool answer = false;
  xcb_connection_t* c = x11::connection();
  if (!c) return false;
  if (c != asked) {
    static const char kName[] = "XWAYLAND";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(kName), kName), nullptr);
    answer = reply && reply->present;
    std::free(reply);
    asked = c;
  }
  return answer;
#else
  return false;
#endif
}

bool pointerReadable() { return !isWayland() && !isXwayland(); }

}  // namespace tv::session
