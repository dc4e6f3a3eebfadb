/*
 * Keeps one image per module id in a process-wide table guarded by a mutex, filled from the
 * modules' bundles and read by id.
 */
#include "common/modules/VKMIconsForModules.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/StandardImages.h"

#include <QFileInfo>

VKMIconsForModules* VKMIconsForModules::icons() {
  static VKMIconsForModules* shared = new VKMIconsForModules;
  return shared;
}

void VKMIconsForModules::addIconForBundleIdentifier(const QString& bundleIdentifier) {
  QImage image;
  if (tv::Bundle* bundle = tv::Bundle::bundleWithIdentifier(bundleIdentifier)) {
    const QString file = bundle->objectForInfoDictionaryKey(QStringLiteral("VKMBundleIconBS")).toString();
    if (!file.isEmpty()) {
      const QFileInfo fi(file);
      const QString type = fi.suffix();
      // Cuts the suffix and its dot: "icon.png" is looked up as "icon" of type "png", and
      // "a.b.png" as "a.b".
      const QString name = type.isEmpty() ? file : file.left(file.size() - type.size() - 1);
      const QString path = bundle->pathForResource(name, type);
      if (!path.isEmpty()) image = QImage(path);
    }
  }
  if (image.isNull()) image = tv::images::actionTemplate();
  // Locked only after the image is loaded, so lookups don't wait for the disk.
  QMutexLocker lock(&mutex_);
  iconsDictionary_.insert(bundleIdentifier, image);
}

QImage VKMIconsForModules::iconForBundleIdentifier(const QString& bundleIdentifier) const {
  QMutexLocker lock(&mutex_);
  return iconsDictionary_.value(bundleIdentifier);
}
