/*
 * Builds minimal application bundles on disk and points the runtime folder at a temporary one, for
 * the tests in this folder.
 */
#include "tests/companions/CompanionsSupport.h"

#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>

namespace companions {

void makeBundle(const QString& bundle, const QString& identifier, const QString& executable, const QString& program) {
  QDir().mkpath(bundle + "/Contents/MacOS");
  tv::plist::writeFile(bundle + "/Contents/Info.plist",
                       QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", executable}});
  if (program.isEmpty()) return;
  const QString target = bundle + "/Contents/MacOS/" + executable;
  // QFile::copy refuses to overwrite, so an executable from an earlier call goes first.
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(program, target)) << program.toStdString();
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

PrivateRuntime::PrivateRuntime() {
  QDir().mkpath(path());
  // Owner-only access (0700) is what the XDG specification asks of a runtime directory.
  QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env_ = std::make_unique<tvtest::ScopedEnv>("XDG_RUNTIME_DIR", path());
}

}  // namespace companions
