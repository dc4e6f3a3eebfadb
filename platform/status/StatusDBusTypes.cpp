/*
 * Turns icons into the byte form the tray reads and back, and teaches QtDBus to write and read the
 * tray and menu structures. Each type has a pair of stream operators that must name the same
 * fields in the same order, since D-Bus structures carry no field names. registerStatusDBusTypes()
 * ties these operators to Qt's meta-types, so it has to run before one of these types travels in a
 * call, a signal or a variant. Menu layouts are the one recursive type: each child goes inside a
 * variant and comes back through the same operator.
 */
#include "platform/status/StatusDBusTypes.h"

#include <QDBusMetaType>
#include <QtEndian>
#include <mutex>

namespace tv {

SniPixmap SniPixmap::fromImage(const QImage& image) {
  SniPixmap p;
  if (image.isNull()) return p;
  // Also undoes premultiplied alpha, so the words copied below hold straight colours.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  p.width = argb.width();
  p.height = argb.height();
  // Widened before multiplying, so the product is not computed in int; a 22 by 22 icon takes 1936
  // bytes.
  p.bytes.resize(qsizetype(p.width) * p.height * 4);
  auto* out = reinterpret_cast<uchar*>(p.bytes.data());
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    // Fixes the byte order on every machine: the pixel 0x80FF0000 is stored as 80 FF 00 00.
    for (int x = 0; x < p.width; ++x, out += 4) qToBigEndian<quint32>(row[x], out);
  }
  return p;
}

QImage SniPixmap::toImage() const {
  // The size and the bytes may disagree when they come from elsewhere; too few bytes give a null
  // image instead of a read past the end, and extra ones are ignored.
  if (width <= 0 || height <= 0 || bytes.size() < qsizetype(width) * height * 4) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x, in += 4) row[x] = qFromBigEndian<quint32>(in);
  }
  return image;
}

void registerStatusDBusTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItemList>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    // Signatures name the lists by their aliases.
    qRegisterMetaType<SniPixmapList>("tv::SniPixmapList");
    qRegisterMetaType<DBusMenuItemList>("tv::DBusMenuItemList");
    qRegisterMetaType<DBusMenuItemKeysList>("tv::DBusMenuItemKeysList");
    qRegisterMetaType<DBusMenuEventList>("tv::DBusMenuEventList");
  });
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& v) {
  arg.beginStructure();
  arg << v.width << v.height << v.bytes;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& v) {
  arg.beginStructure();
  arg >> v.width >> v.height >> v.bytes;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& v) {
  arg.beginStructure();
  arg << v.iconName << v.pixmaps << v.title << v.description;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& v) {
  arg.beginStructure();
  arg >> v.iconName >> v.pixmaps >> v.title >> v.description;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& v) {
  arg.beginStructure();
  arg << v.id << v.properties;
  // The element type is named up front, so an entry without children still writes a well-formed
  // empty array of variants.
  arg.beginArray(qMetaTypeId<QDBusVariant>());
  // Writing the variant calls this operator again for the child, down to the leaves.
  for (const DBusMenuLayoutItem& child : v.children) arg << QDBusVariant(QVariant::fromValue(child));
  arg.endArray();
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& v) {
  arg.beginStructure();
  arg >> v.id >> v.properties;
  // The target may be reused; without this, new children would be added to its old ones.
  v.children.clear();
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant variant;
    arg >> variant;
    DBusMenuLayoutItem child;
    const QVariant value = variant.variant();
    // A structure inside a received variant arrives still packed, as a QDBusArgument, and is
    // unpacked by recursion; a variant filled in this process can hold the finished type.
    if (value.canConvert<QDBusArgument>())
      value.value<QDBusArgument>() >> child;
    else if (value.canConvert<DBusMenuLayoutItem>())
      child = value.value<DBusMenuLayoutItem>();
    v.children.append(child);
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& v) {
  arg.beginStructure();
  arg << v.id << v.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& v) {
  arg.beginStructure();
  arg >> v.id >> v.properties;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& v) {
  arg.beginStructure();
  arg << v.id << v.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& v) {
  arg.beginStructure();
  arg >> v.id >> v.properties;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& v) {
  arg.beginStructure();
  // The data stays wrapped as a QDBusVariant, so the signature is the same whatever value an event
  // carries.
  arg << v.id << v.eventId << v.data << v.timestamp;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& v) {
  arg.beginStructure();
  arg >> v.id >> v.eventId >> v.data >> v.timestamp;
  arg.endStructure();
  return arg;
}

}  // namespace tv
