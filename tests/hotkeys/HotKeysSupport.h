#pragma once
// What the hot-key tests share: a recorder's value, and a target that keeps
// which hot keys fired.
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace hktest {

inline QVariantMap shortcutValue(const QString& characters, qint64 keysym, qint64 flags) {
  return {{"characters", characters}, {"keyCode", keysym}, {"modifierFlags", flags}};
}

class Target : public QObject {
  Q_OBJECT
 public:
  QStringList fired;   // identifiers, in order
  QList<qint64> tags;  // the hot keys' tags, in order
  Q_INVOKABLE void act(QObject* hotKey) {
    fired.append(hotKey->property("identifier").toString());
    tags.append(hotKey->property("tag").toLongLong());
  }
};

}  // namespace hktest
