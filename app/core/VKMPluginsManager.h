#pragma once
// Copies the built-in module bundles into the maker-wide group container's
// "modules" folder. Nothing reads that folder; an existing copy is never replaced.
#include <QObject>
#include <QStringList>
#include <QUrl>

class VKMPluginsManager : public QObject {
  Q_OBJECT
 public:
  VKMPluginsManager() = default;

  void synchronizeModulesToShareDirectory();
  // The shared modules folder, made when missing; empty on failure.
  QUrl createGroupShareDirectory();
  // Full paths of the built-in module bundles.
  QStringList findAvailableBundles();
};
