/*
 * Joins the paths of the built artefacts onto the build folder and makes altered copies of the
 * demo bundle. The path functions do not check that anything exists, so a missing artefact first
 * shows in the test that uses it.
 */
#include "tests/runtime/RuntimeSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rt {

QString buildDir() { return tvtest::buildDir(); }

QString demoBundlePath() {
  return buildDir() + QStringLiteral("/testbundles/vkmDemo.vkmbundle3");
}

QString unlinkableLibraryPath() { return buildDir() + QStringLiteral("/tests/runtime-fixtures/unlinkable"); }

QString intruderLibraryPath() { return buildDir() + QStringLiteral("/tests/runtime-fixtures/intruder"); }

QString moduleHostPath() { return buildDir() + QStringLiteral("/bin/tvmodulehost"); }

QString copyDemoBundle(const QString& dir, const QString& name, const QVariantMap& info) {
  return tvtest::copyBundle(demoBundlePath(), dir, name, info);
}

}  // namespace rt
