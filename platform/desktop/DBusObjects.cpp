/*
 * Turns D-Bus dictionaries into plain Qt maps, with one reader per nesting level: objects hold
 * interfaces, and interfaces hold properties. Each public function first tells which form its
 * argument has; a marshalled one is read in sequence through readMap, a direct one is converted
 * and its values handled one by one.
 */
#include "platform/desktop/DBusObjects.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tv::dbus {

namespace {

bool isMarshalled(const QVariant& v) { return v.metaType() == QMetaType::fromType<QDBusArgument>(); }

// Takes off one layer only; a variant inside a variant stays wrapped.
QVariant unwrapped(const QVariant& v) {
  return v.metaType() == QMetaType::fromType<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

// A dictionary read from the argument's current position.
template <class Key, class ReadValue>
void readMap(const QDBusArgument& arg, ReadValue readValue) {
  // Reading moves the argument's position, so `readValue` must consume exactly one value, or the
  // entry's end and the next key are misread.
  arg.beginMap();
  while (!arg.atEnd()) {
    Key key;
    arg.beginMapEntry();
    arg >> key;
    readValue(key, arg);
    arg.endMapEntry();
  }
  arg.endMap();
}

QVariantMap readProperties(const QDBusArgument& arg) {
  QVariantMap out;
  readMap<QString>(arg, [&out](const QString& name, const QDBusArgument& a) {
    QDBusVariant value;
    a >> value;
    out.insert(name, value.variant());
  });
  return out;
}

QVariantMap readInterfaces(const QDBusArgument& arg) {
  QVariantMap out;
  readMap<QString>(arg, [&out](const QString& iface, const QDBusArgument& a) { out.insert(iface, readProperties(a)); });
  return out;
}

}  // namespace

QVariantMap properties(const QVariant& argument) {
  if (isMarshalled(argument)) return readProperties(argument.value<QDBusArgument>());
  // A value that is no map gives an empty result, not an error.
  QVariantMap out = unwrapped(argument).toMap();
  for (auto it = out.begin(); it != out.end(); ++it) it.value() = unwrapped(it.value());
  return out;
}

QVariantMap interfaces(const QVariant& argument) {
  if (isMarshalled(argument)) return readInterfaces(argument.value<QDBusArgument>());
  QVariantMap out = unwrapped(argument).toMap();
  // Each value is tested again, so a direct map may hold marshalled properties.
  for (auto it = out.begin(); it != out.end(); ++it) it.value() = properties(it.value());
  return out;
}

QMap<QString, QVariantMap> managedObjects(const QVariant& argument) {
  QMap<QString, QVariantMap> out;
  if (isMarshalled(argument)) {
    // On the bus the keys are object paths, not strings, and must be read as that type; a direct
    // map has plain string keys.
    readMap<QDBusObjectPath>(
        argument.value<QDBusArgument>(),
        [&out](const QDBusObjectPath& path, const QDBusArgument& a) { out.insert(path.path(), readInterfaces(a)); });
    return out;
  }
  const QVariantMap direct = unwrapped(argument).toMap();
  for (auto it = direct.cbegin(); it != direct.cend(); ++it) out.insert(it.key(), interfaces(it.value()));
  return out;
}

}  // namespace tv::dbus
