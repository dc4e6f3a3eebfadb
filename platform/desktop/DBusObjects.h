#pragma once
// Readers of the D-Bus ObjectManager answers (GetManagedObjects,
// InterfacesAdded) and of property dictionaries (PropertiesChanged, Get All).
// Each takes a message argument in either of its forms: marshalled (a
// QDBusArgument, as a message from the bus holds it) or direct (a QVariantMap
// whose values may be wrapped in QDBusVariant, as a message made in the
// process holds it). Property values come unwrapped; a value Qt leaves
// marshalled (a nested dictionary, an array of byte strings) stays a
// QDBusArgument for its reader.
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tv::dbus {

// a{sv}: property -> value.
QVariantMap properties(const QVariant& argument);
// a{sa{sv}}: interface -> its properties (a QVariantMap).
QVariantMap interfaces(const QVariant& argument);
// a{oa{sa{sv}}}: object path -> interfaces, as interfaces() reads them.
QMap<QString, QVariantMap> managedObjects(const QVariant& argument);

}  // namespace tv::dbus
