#pragma once
// Built artefacts and bundle copies the runtime tests share.
#include <QString>
#include <QVariantMap>

namespace rt {

QString buildDir();
// vkmDemo.vkmbundle3 in the build's test-bundle folder (outside the application).
QString demoBundlePath();
// A library that fails to load (an undefined symbol).
QString unlinkableLibraryPath();
// A library whose loading sets TV_INTRUDER_RAN in the environment.
QString intruderLibraryPath();
QString moduleHostPath();

// Copies the demo bundle to <dir>/<name>.vkmbundle3 with `info` merged into its
// Info.plist (an invalid value removes the key). Returns the new bundle path.
QString copyDemoBundle(const QString& dir, const QString& name, const QVariantMap& info = {});

}  // namespace rt
