/*
 * Builds a throwaway application on disk for tests that look for and load module bundles. SetUp
 * makes the process look like the application and points three environment variables at test
 * values, and TearDown drops the application bundle and puts the variables back. In between, a
 * test calls makeAppBundle and fills the search folders through the add functions, which return
 * the path of the bundle they made. The application bundle and the local domain lie under `root`,
 * while the user's folders come from tv::paths.
 */
#include "tests/host/HostSupport.h"

#include "app/core/HostBundle.h"
#include "app/core/VKMHostKeys.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/runtime/RuntimeSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace hosttest {

// The note holds the kept file's bare name, without its folder. With suite "/c/a.plist" and ending
// "17", `bytes` go to "/c/a.plist.corrupt-17", and "/c/a.plist.unsaid-corrupt-17" holds
// "a.plist.corrupt-17".
QString keptAndNoted(const QString& suite, const QString& ending, const QByteArray& bytes) {
  const QString kept = suite + QStringLiteral(".corrupt-") + ending;
  tvtest::writeFile(kept, bytes);
  tvtest::writeFile(suite + QStringLiteral(".unsaid-corrupt-") + ending, QFile::encodeName(QFileInfo(kept).fileName()));
  return kept;
}

void HostTest::SetUp() {
  tv::process::setKind(tv::process::Kind::Application);
  tv::process::setMainBundleIdentifier(vkm::kHostBundleId);
  // Read before the variables are replaced below, as TearDown has nothing else to restore them
  // from.
  savedLocal_ = qgetenv("TALLYVANE_LOCAL_LIBRARY");
  savedSys_ = qgetenv("TALLYVANE_SYS_ROOT");
  savedPresenter_ = qgetenv("TALLYVANE_STATUS_PRESENTER");
  qputenv("TALLYVANE_LOCAL_LIBRARY", (root.path() + "/local/Library").toUtf8());
  // A desktop machine with fans.
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/desktop")).toUtf8());
  qputenv("TALLYVANE_STATUS_PRESENTER", "headless");
}

void HostTest::TearDown() {
  // `root` is deleted with the fixture after this, so the host must not keep a bundle whose folder
  // goes with it.
  host::setApplicationBundle(nullptr);
  const auto restore = [](const char* name, const QByteArray& value) {
    // qgetenv gives a null array for an unset variable and an empty, non-null one for a variable
    // set to nothing, so each returns to the state it had.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  };
  restore("TALLYVANE_LOCAL_LIBRARY", savedLocal_);
  restore("TALLYVANE_SYS_ROOT", savedSys_);
  restore("TALLYVANE_STATUS_PRESENTER", savedPresenter_);
}

tv::Bundle* HostTest::makeAppBundle(const QString& version, const QVariantMap& info) {
  const QString contents = appContents();
  QDir().mkpath(contents + "/Frameworks/VKMPlugIns.framework/PlugIns");
  QDir().mkpath(contents + "/PlugIns");
  QDir().mkpath(contents + "/MacOS");
  QVariantMap keys{{"CFBundleIdentifier", vkm::kHostBundleId},
                   {"CFBundleExecutable", "tallyvane"},
                   {"CFBundleShortVersionString", "3.0.0"},
                   {"CFBundleVersion", version}};
  // A key in `info` replaces the default above: with {"CFBundleVersion": "31000"} the argument
  // `version` has no effect.
  keys.insert(info);
  tv::plist::writeFile(contents + "/Info.plist", keys);
  // The path is cut back from ".../Tally Vane.app/Contents" to ".../Tally Vane.app". Info.plist is
  // written first, so it is there for whatever reads it through the bundle.
  tv::Bundle* bundle = tv::Bundle::bundleWithPath(QFileInfo(contents).path());
  host::setApplicationBundle(bundle);
  return bundle;
}

QString HostTest::frameworksPlugIns() const { return appContents() + "/Frameworks/VKMPlugIns.framework/PlugIns"; }
QString HostTest::userPlugIns() const { return tv::paths::applicationSupport() + "/Tally Vane/PlugIns"; }
// Repeats the folder that SetUp puts into TALLYVANE_LOCAL_LIBRARY; change both together.
QString HostTest::localPlugIns() const { return root.path() + "/local/Library/Application Support/Tally Vane/PlugIns"; }
QString HostTest::externalModules() const {
  return tv::paths::groupContainer(vkm::kAppGroupId) + "/Library/Application Support/external-modules";
}

QString HostTest::addDemo(const QString& folder, const QString& name, const QVariantMap& info) {
  QDir().mkpath(folder);
  return rt::copyDemoBundle(folder, name, info);
}

namespace {
// Copies a bundle folder, then merges `info` into its Info.plist.
QString copyBundle(const QString& source, const QString& target, const QVariantMap& info) {
  QDir().mkpath(target);
  const QString sourceContents = source + "/Contents";
  // Subfolders outside this list are not copied, so a fixture with another language needs its
  // folder added here.
  for (const QString& sub : {QStringLiteral("/MacOS"), QStringLiteral("/Resources/en.lproj"), QStringLiteral("/Resources/de.lproj")}) {
    QDir().mkpath(target + "/Contents" + sub);
    for (const QFileInfo& f : QDir(sourceContents + sub).entryInfoList(QDir::Files))
      QFile::copy(f.filePath(), target + "/Contents" + sub + "/" + f.fileName());
  }
  // QFile::copy makes no folders: Resources exists in the target because the loop above made its
  // .lproj folders.
  for (const QFileInfo& f : QDir(sourceContents + "/Resources").entryInfoList(QDir::Files))
    QFile::copy(f.filePath(), target + "/Contents/Resources/" + f.fileName());
  QVariantMap map = tv::plist::readFile(sourceContents + "/Info.plist").value.toMap();
  // Entries of `info` win over those of the source, and keys it does not name stay as they were.
  for (auto i = info.cbegin(); i != info.cend(); ++i) map.insert(i.key(), i.value());
  tv::plist::writeFile(target + "/Contents/Info.plist", map);
  return target;
}
}  // namespace

QString HostTest::addUtilityModule(const QString& folder, const QString& name, const QVariantMap& info) {
  return copyBundle(QStringLiteral(TV_HOST_FIXTURES "/vkmHostUtility.vkmbundle3"),
                    folder + "/" + name + ".vkmbundle3", info);
}

QString HostTest::addPlainBundle(const QString& folder, const QString& name, const QString& identifier) {
  const QString path = folder + "/" + name + ".vkmbundle3";
  QDir().mkpath(path + "/Contents/MacOS");
  QFile::copy(QStringLiteral(TV_HOST_FIXTURES "/plain"), path + "/Contents/MacOS/plain");
  tv::plist::writeFile(path + "/Contents/Info.plist", QVariantMap{{"CFBundleIdentifier", identifier},
                                                                  {"CFBundleExecutable", "plain"},
                                                                  {"NSPrincipalClass", "HostTestPlainPrincipal"}});
  return path;
}

QString HostTest::addUnlinkableBundle(const QString& folder, const QString& name, const QString& identifier) {
  const QString path = folder + "/" + name + ".vkmbundle3";
  QDir().mkpath(path + "/Contents/MacOS");
  // The copy's file name must stay the one CFBundleExecutable gives below.
  QFile::copy(rt::unlinkableLibraryPath(), path + "/Contents/MacOS/unlinkable");
  tv::plist::writeFile(path + "/Contents/Info.plist",
                       QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "unlinkable"}});
  return path;
}

// `from` must have no trailing slash: from "/a/M", the file "/a/M/Contents/Info.plist" leaves
// "/Contents/Info.plist" to append to `to`. Folders come into being through the files in them, so
// empty ones are left out, and a file already at the target is kept, as QFile::copy does not
// overwrite.
void HostTest::copyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + file.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(file, target);
  }
}

// Each status is wrapped with a menu bar flag of 1: {"x": 2} becomes {"x": {"moduleStatus": 2,
// "showInMenuBar": 1}}.
void HostTest::setModuleStatus(const QVariantMap& statusById) {
  QVariantMap status;
  for (auto i = statusById.cbegin(); i != statusById.cend(); ++i)
    status.insert(i.key(), QVariantMap{{"moduleStatus", i.value()}, {"showInMenuBar", qint64(1)}});
  VKMUserDefaults::updateThePrefDicoWithObject(status, vkmhost::kModuleStatus);
}

}  // namespace hosttest
