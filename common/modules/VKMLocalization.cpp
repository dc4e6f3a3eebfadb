/*
 * Looks a key up through the class's bundle; an object passes its runtime class, so a subclass
 * finds its own bundle's strings.
 */
#include "common/modules/VKMLocalization.h"

#include "platform/bundle/Bundle.h"

namespace vkm {

QString localizedString(const QMetaObject* cls, const QString& key) {
  return tv::Bundle::bundleForClass(cls)->localizedString(key, QString(), QStringLiteral("Localizable"));
}

QString localizedString(const QObject* receiver, const QString& key) {
  return localizedString(receiver ? receiver->metaObject() : nullptr, key);
}

}  // namespace vkm
