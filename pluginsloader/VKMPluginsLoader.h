#pragma once
// The plug-in locator. Its framework folder (VKMPlugIns.framework, beside the
// library) carries the module bundles in its PlugIns folder; it also finds and
// loads the optional private module in the application group's
// "external-modules" folder.
#include <QObject>
#include <QString>

namespace tv {
class Bundle;
}

class VKMPluginsLoader : public QObject {
  Q_OBJECT
 public:
  VKMPluginsLoader() = default;

  // The external-modules folder when something exists there, else null.
  static QString specialPluginPath();
  // The loaded private module, or null.
  static tv::Bundle* specialBundle();
  // The folder of the module bundles: the PlugIns folder of this framework.
  static QString builtInPlugInsPath();
};
