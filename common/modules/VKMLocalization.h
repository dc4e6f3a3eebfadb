#pragma once
// `VKMLoc:` of every base class: the string for a key in the "Localizable" table
// of the bundle that holds the receiver's class (a module's own bundle for a
// module's subclass); the key itself when the table lacks it.
#include <QObject>
#include <QString>

namespace vkm {
QString localizedString(const QObject* receiver, const QString& key);
QString localizedString(const QMetaObject* cls, const QString& key);
}  // namespace vkm
