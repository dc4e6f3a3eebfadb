#pragma once
// The icons of the loaded modules, by module id, from each module bundle's
// Info key VKMBundleIconBS (an image file of its resources).
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

class VKMIconsForModules {
 public:
  static VKMIconsForModules* icons();

  // Registers (again) the icon of the loaded module with that id; the standard
  // "action" image when the bundle, its entry or the image is missing.
  void addIconForBundleIdentifier(const QString& bundleIdentifier);
  // The icon, or a null image when none is registered.
  QImage iconForBundleIdentifier(const QString& bundleIdentifier) const;

 private:
  VKMIconsForModules() = default;
  mutable QMutex mutex_;
  QHash<QString, QImage> iconsDictionary_;
};
