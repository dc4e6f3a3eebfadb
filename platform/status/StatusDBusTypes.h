#pragma once
// Wire types of the tray's two D-Bus interfaces (org.kde.StatusNotifierItem and
// com.canonical.dbusmenu), registered with QtDBus by registerStatusDBusTypes().
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tv {

// One icon of an a(iiay): width, height and ARGB32 pixels in network byte order.
struct SniPixmap {
  int width = 0;
  int height = 0;
  QByteArray bytes;

  // Converts an image (any format) to straight ARGB32, big-endian words.
  static SniPixmap fromImage(const QImage& image);
  // The reverse, for tests and hosts.
  QImage toImage() const;
};
using SniPixmapList = QList<SniPixmap>;

// (sa(iiay)ss): icon name, icons, title, description.
struct SniToolTip {
  QString iconName;
  SniPixmapList pixmaps;
  QString title;
  QString description;
};

// (ia{sv}av): one menu entry and, as variants, its children.
struct DBusMenuLayoutItem {
  int id = 0;
  QVariantMap properties;
  QList<DBusMenuLayoutItem> children;
};

// (ia{sv}) and (ias) of the property signals and GetGroupProperties.
struct DBusMenuItem {
  int id = 0;
  QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;
struct DBusMenuItemKeys {
  int id = 0;
  QStringList properties;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// (isvu) of EventGroup.
struct DBusMenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// Registers the types above with Qt's meta-type and D-Bus systems (once).
void registerStatusDBusTypes();

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& v);
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& v);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& v);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& v);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& v);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& v);

}  // namespace tv

Q_DECLARE_METATYPE(tv::SniPixmap)
Q_DECLARE_METATYPE(tv::SniToolTip)
Q_DECLARE_METATYPE(tv::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(tv::DBusMenuItem)
Q_DECLARE_METATYPE(tv::DBusMenuItemKeys)
Q_DECLARE_METATYPE(tv::DBusMenuEvent)
