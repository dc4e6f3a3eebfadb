// Bundles: Info.plist before code, loading, the class registry, resources and
// localisation.
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/LoadableCode.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "pluginsloader/VKMPluginsLoader.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dlfcn.h>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace {

class BundleTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  // A bundle folder with the given Info.plist text (none when null) and the
  // given executable copied in as MacOS/<name>.
  QString makeBundle(const QString& name, const QByteArray& info, const QString& executable = {}) {
    const QString path = dir.path() + u'/' + name + QStringLiteral(".vkmbundle3");
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    if (!info.isNull()) tvtest::writeFile(path + QStringLiteral("/Contents/Info.plist"), info);
    if (!executable.isEmpty()) QFile::copy(executable, path + QStringLiteral("/Contents/MacOS/") + name);
    return path;
  }

  // As vm.memfd_noexec=2 does: executable memfds are refused.
  static void refuseExecutableMemory() {
    tv::loadable::setMemfdHook([](const char*, unsigned) {
      errno = EACCES;
      return -1;
    });
  }

  static QByteArray info(const QString& id, const QString& exe, const QString& principal = QStringLiteral("X")) {
    QVariantMap m{{"CFBundleIdentifier", id}, {"CFBundleExecutable", exe}, {"NSPrincipalClass", principal}};
    return tv::plist::toXml(m);
  }
};

TEST_F(BundleTest, ReadsInfoBeforeLoadingCode) {
  const QString path = rt::copyDemoBundle(
      dir.path(), QStringLiteral("vkmInfoOnly"),
      {{"CFBundleIdentifier", QStringLiteral("com.brantholm.vkmInfoOnly")}, {"VKMMacbookOnly", qint64(1)}});
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->infoStatus(), tv::plist::ReadStatus::Ok);
  EXPECT_FALSE(b->isLoaded());
  EXPECT_EQ(b->bundleIdentifier(), "com.brantholm.vkmInfoOnly");
  EXPECT_EQ(b->objectForInfoDictionaryKey("VKMMacbookOnly").toLongLong(), 1);
  EXPECT_TRUE(b->registeredClasses().isEmpty());
  const QString folder = QFileInfo(path).canonicalFilePath();
  EXPECT_EQ(b->bundlePath(), folder);
  EXPECT_EQ(b->executablePath(), folder + "/Contents/MacOS/vkmDemo");
  EXPECT_EQ(b->builtInPlugInsPath(), folder + "/Contents/PlugIns");
  // One object per folder, however the path is spelled, through a link too.
  EXPECT_EQ(tv::Bundle::bundleWithPath(path + "/Contents/.."), b);
  ASSERT_TRUE(QFile::link(path, dir.path() + "/link.vkmbundle3"));
  EXPECT_EQ(tv::Bundle::bundleWithPath(dir.path() + "/link.vkmbundle3"), b);
  EXPECT_EQ(tv::Bundle::bundleWithPath(dir.path() + "/missing.vkmbundle3"), nullptr);
}

TEST_F(BundleTest, BadBundlesFailToLoadWithoutHarm) {
  const QString demoExe = rt::demoBundlePath() + "/Contents/MacOS/vkmDemo";
  struct Case {
    const char* name;
    QByteArray info;
    QString exe;
    tv::plist::ReadStatus status;
  };
  const Case cases[] = {
      {"noInfo", QByteArray(), demoExe, tv::plist::ReadStatus::Missing},
      {"malformedInfo", tvtest::readFile(tvtest::fixture("runtime/info/malformed-Info.plist")), demoExe,
       tv::plist::ReadStatus::Malformed},
      {"arrayInfo", tvtest::readFile(tvtest::fixture("runtime/info/array-Info.plist")), demoExe,
       tv::plist::ReadStatus::Malformed},
      {"noExecutableKey", tv::plist::toXml(QVariantMap{{"CFBundleIdentifier", "com.x.noexe"}}), demoExe,
       tv::plist::ReadStatus::Ok},
      {"missingExecutable", info("com.x.missing", "missingExecutable"), QString(), tv::plist::ReadStatus::Ok},
      {"escapingExecutable", info("com.x.escape", "../../../../bin/true"), QString(), tv::plist::ReadStatus::Ok},
      {"unlinkable", info("com.x.unlinkable", "unlinkable"), rt::unlinkableLibraryPath(), tv::plist::ReadStatus::Ok},
      {"notALibrary", info("com.x.text", "notALibrary"), tvtest::fixture("runtime/info/array-Info.plist"),
       tv::plist::ReadStatus::Ok},
  };
  for (const Case& c : cases) {
    tv::Bundle* b = tv::Bundle::bundleWithPath(makeBundle(c.name, c.info, c.exe));
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(b->infoStatus(), c.status) << c.name;
    EXPECT_FALSE(b->load()) << c.name;
    EXPECT_FALSE(b->isLoaded()) << c.name;
    EXPECT_FALSE(b->loadError().isEmpty()) << c.name;
    EXPECT_EQ(b->principalClass(), nullptr) << c.name;
  }
  // A good bundle still loads after all of them.
  tv::Bundle* demo = tv::Bundle::bundleWithPath(rt::demoBundlePath());
  ASSERT_TRUE(demo->load()) << demo->loadError().toStdString();
  ASSERT_TRUE(demo->principalClass());
  EXPECT_STREQ(demo->principalClass()->className(), "VKMModuleControllerDemo");
}

// Crafted Info.plist files took gigabytes or overflowed the stack of every
// process that looked at the bundle.
TEST_F(BundleTest, AnInfoPlistTheReaderCannotReadWholeIsMalformed) {
  int n = 0;
  tvtest::expectEachRefusedAtOnce([&](const tvtest::HostileList& h) {
    tv::Bundle* b = tv::Bundle::bundleWithPath(makeBundle(QStringLiteral("crafted%1").arg(++n), h.bytes));
    return b && b->infoStatus() == tv::plist::ReadStatus::Malformed && !b->load();
  });
}

TEST_F(BundleTest, LoadsOnlyCodeNobodyElseCanWrite) {
  const QString good = rt::copyDemoBundle(dir.path(), "trusted", {{"CFBundleIdentifier", "com.x.trusted"}});
  const QString exe = good + "/Contents/MacOS/vkmDemo";
  QString why;
  EXPECT_TRUE(tv::Bundle::isTrustedCodeFile(exe, &why)) << why.toStdString();

  const QString worldWritable = rt::copyDemoBundle(dir.path(), "worldWritable", {{"CFBundleIdentifier", "com.x.ww"}});
  ::chmod(QFile::encodeName(worldWritable + "/Contents/MacOS/vkmDemo").constData(), 0757);
  const QString linked = makeBundle("linked", info("com.x.linked", "linked"));
  QFile::link(exe, linked + "/Contents/MacOS/linked");
  const QString folder = makeBundle("folder", info("com.x.folder", "folder"));
  QDir().mkpath(folder + "/Contents/MacOS/folder");

  for (const QString& path : {worldWritable, linked, folder}) {
    tv::Bundle* b = tv::Bundle::bundleWithPath(path);
    tvtest::LogCapture log;
    EXPECT_FALSE(b->load()) << path.toStdString();
    EXPECT_TRUE(log.lines().isEmpty()) << "refusals are silent";
  }
  if (::getuid() == 0) {
    // Root can hand the file to another user, which must then be refused.
    const QString foreign = rt::copyDemoBundle(dir.path(), "foreign", {{"CFBundleIdentifier", "com.x.foreign"}});
    ASSERT_EQ(::chown(QFile::encodeName(foreign + "/Contents/MacOS/vkmDemo").constData(), 65534, 65534), 0);
    EXPECT_FALSE(tv::Bundle::bundleWithPath(foreign)->load());
  }
}

// Where another user can write a bundle's folder, they could swap the checked
// file for their own before it was loaded: the load is of the file checked.
TEST_F(BundleTest, TheCodeLoadedIsTheFileChecked) {
  const QString path = rt::copyDemoBundle(dir.path(), "swapped", {{"CFBundleIdentifier", "com.x.swapped"}});
  const QString exe = path + "/Contents/MacOS/vkmDemo";
  const QString intruder = path + "/Contents/MacOS/intruder";
  ASSERT_TRUE(QFile::copy(rt::intruderLibraryPath(), intruder));
  qunsetenv("TV_INTRUDER_RAN");
  int swaps = 0;
  tv::Bundle::setCheckedHook([&](const QString& checked) {
    ASSERT_EQ(checked, exe);
    ASSERT_EQ(::rename(QFile::encodeName(intruder).constData(), QFile::encodeName(exe).constData()), 0);
    ++swaps;
  });
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  const bool loaded = b->load();
  tv::Bundle::setCheckedHook({});
  ASSERT_EQ(swaps, 1);
  EXPECT_FALSE(qEnvironmentVariableIsSet("TV_INTRUDER_RAN")) << "the swapped-in code ran";
  ASSERT_TRUE(loaded) << b->loadError().toStdString();
  // The checked code, known by its path: its classes are the bundle's.
  EXPECT_EQ(b->executablePath(), exe);
  const QMetaObject* principal = b->principalClass();
  ASSERT_TRUE(principal);
  EXPECT_STREQ(principal->className(), "VKMModuleControllerDemo");
  EXPECT_EQ(tv::Bundle::bundleForClass(principal), b);
}

// A debugger reads the loader's list of libraries from another process: the
// name the code is loaded by names the copy for any reader that shares our
// /proc (not "self", which gdb took for itself, reading its own descriptor
// of that number, a pipe, for good), and the place a debugger stops at after
// each load to find the code's symbols is there.
TEST_F(BundleTest, AnotherProcessReadsTheLoadedCodeByItsName) {
  const QString path = rt::copyDemoBundle(dir.path(), "named", {{"CFBundleIdentifier", "com.x.named"}});
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  ASSERT_TRUE(b->load()) << b->loadError().toStdString();
  const QMetaObject* principal = b->principalClass();
  ASSERT_TRUE(principal);
  Dl_info info{};
  ASSERT_TRUE(dladdr(principal, &info) && info.dli_fname);
  const QString name = QString::fromLocal8Bit(info.dli_fname);
  QProcess reader;
  reader.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("4"), name});
  ASSERT_TRUE(reader.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("\x7f" "ELF", 4))
      << name.toStdString() << ": " << reader.readAllStandardError().toStdString();
  EXPECT_NE(dlsym(RTLD_DEFAULT, "tv_bundle_code_loaded"), nullptr);
}

// The same in a pid namespace of its own that shares the machine's /proc (a
// container's, a sandbox's), where our process id is not the one /proc
// knows us by: there the name read "self", and another process read its own
// descriptor.
TEST(BundleInAPidNamespace, AnotherProcessReadsTheLoadedCodeByItsName) {
  if (QStandardPaths::findExecutable("unshare").isEmpty()) GTEST_SKIP() << "unshare is not installed";
  QStringList arguments = {"--pid", "--fork"};
  if (geteuid() != 0) arguments.prepend("--map-root-user");
  QProcess probe;
  probe.start("unshare", arguments + QStringList{"true"});
  if (!probe.waitForFinished(tvtest::kPatienceMs) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0)
    GTEST_SKIP() << "no pid namespace can be made here: " << probe.readAllStandardError().trimmed().toStdString();
  // Not its first process, which signals and orphans treat apart.
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start("unshare", arguments + QStringList{"sh", "-c", "\"$0\" \"$@\"; exit $?",
                                               QCoreApplication::applicationFilePath(),
                                               "--gtest_filter=BundleTest.AnotherProcessReadsTheLoadedCodeByItsName"});
  ASSERT_TRUE(run.waitForFinished(2 * tvtest::kPatienceMs));
  const QByteArray output = run.readAll();
  EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The names of an ELF file's sections; empty where it has none it can tell.
QStringList sectionNames(const QString& path) {
  const QByteArray f = tvtest::readFile(path);
  if (f.size() < 64 || !f.startsWith("\x7f" "ELF")) return {};
  const auto at = [&](qsizetype offset, int size) {
    quint64 v = 0;
    if (offset < 0 || offset + size > f.size()) return v;
    std::memcpy(&v, f.constData() + offset, size);
    return v;
  };
  const quint64 shoff = at(0x28, 8), shentsize = at(0x3a, 2), shnum = at(0x3c, 2), shstrndx = at(0x3e, 2);
  const quint64 strings = at(qsizetype(shoff + shstrndx * shentsize + 0x18), 8);
  QStringList names;
  for (quint64 i = 0; i < shnum; ++i) {
    const quint64 name = at(qsizetype(shoff + i * shentsize), 4);
    const qsizetype from = qsizetype(strings + name);
    if (from >= f.size()) continue;
    names << QString::fromLatin1(f.constData() + from, qsizetype(qstrnlen(f.constData() + from, size_t(f.size() - from))));
  }
  return names;
}

// The host copies every built-in bundle into each user's data folder: the
// bundles carry only what a program loads, and their debug information lies
// beside the build, where gdb finds it by build id. With it they made a copy
// of 102 MB for each user.
TEST(BuiltBundles, CarryNoDebugInformation) {
  const QString frameworks = tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks";
  QDirIterator bundles(frameworks, {"*.vkmbundle3"}, QDir::Dirs, QDirIterator::Subdirectories);
  int seen = 0;
  while (bundles.hasNext()) {
    QDirIterator files(bundles.next() + "/Contents/MacOS", QDir::Files);
    while (files.hasNext()) {
      const QString file = files.next();
      const QStringList sections = sectionNames(file);
      if (sections.isEmpty()) continue;  // not an ELF file
      ++seen;
      SCOPED_TRACE(file.toStdString());
      for (const QString& section : sections) EXPECT_FALSE(section.startsWith(".debug_")) << section.toStdString();
      if (!sections.contains(".gnu_debuglink")) continue;  // a build without debug information
      QProcess readelf;
      readelf.start("readelf", {"--notes", file});
      ASSERT_TRUE(readelf.waitForFinished(tvtest::kPatienceMs));
      const QRegularExpressionMatch id =
          QRegularExpression("Build ID: ([0-9a-f]{2})([0-9a-f]+)").match(QString::fromLatin1(readelf.readAllStandardOutput()));
      ASSERT_TRUE(id.hasMatch());
      const QString debug = tvtest::buildDir() + "/debug/.build-id/" + id.captured(1) + "/" + id.captured(2) + ".debug";
      EXPECT_TRUE(sectionNames(debug).contains(".debug_info")) << debug.toStdString();
    }
  }
  EXPECT_GE(seen, 9) << "the built-in modules";
}

// Rewritten in place while it loads, as `cp new.so old.so` does (truncated,
// then written): the pages the loader mapped went away and the process died
// of SIGBUS. What loads is a copy of the bytes checked.
TEST_F(BundleTest, CodeRewrittenInPlaceWhileItLoadsEndsNothing) {
  const QString path = rt::copyDemoBundle(dir.path(), "rewritten", {{"CFBundleIdentifier", "com.x.rewritten"}});
  const QString exe = path + "/Contents/MacOS/vkmDemo";
  const QByteArray whole = tvtest::readFile(exe);
  ASSERT_GT(whole.size(), 64 * 1024);
  int rewrites = 0;
  tv::Bundle::setCheckedHook([&](const QString& checked) {
    QFile file(checked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(4096));  // the copy has only begun
    ++rewrites;
  });
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  const bool loaded = b->load();
  tv::Bundle::setCheckedHook({});
  ASSERT_EQ(rewrites, 1);
  ASSERT_TRUE(loaded) << b->loadError().toStdString();
  const QMetaObject* principal = b->principalClass();
  ASSERT_TRUE(principal);
  EXPECT_EQ(tv::Bundle::bundleForClass(principal), b);
  EXPECT_EQ(b->executablePath(), exe);
}

// Where the kernel refuses executable memfds (vm.memfd_noexec=2), no module
// loaded; the code now loads from an unlinked copy in the runtime folder.
TEST_F(BundleTest, LoadsWhereExecutableMemoryIsRefused) {
  QTemporaryDir runtime;
  ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  tvtest::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  refuseExecutableMemory();
  const QString path = rt::copyDemoBundle(dir.path(), "noexec", {{"CFBundleIdentifier", "com.x.noexec"}});
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  const bool loaded = b->load();
  tv::loadable::setMemfdHook({});
  ASSERT_TRUE(loaded) << b->loadError().toStdString();
  const QMetaObject* principal = b->principalClass();
  ASSERT_TRUE(principal);
  EXPECT_EQ(tv::Bundle::bundleForClass(principal), b);
  EXPECT_EQ(b->executablePath(), path + "/Contents/MacOS/vkmDemo");
}

// Where the runtime folder cannot hold code either (mounted noexec), the
// checked file itself was mapped, open to a rewrite in place while it loads.
// The code loads from an unlinked copy in the next private place.
TEST_F(BundleTest, LoadsFromTheNextPrivatePlaceWhereTheRuntimeFolderCannotHoldCode) {
  QTemporaryDir runtime;
  ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  tvtest::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  refuseExecutableMemory();
  tv::loadable::setFileSystemHook([&](const QString& folder, tv::loadable::FileSystem* seen) {
    if (folder.startsWith(runtime.path() + u'/')) seen->noexec = true;
  });
  const QString temporary = tv::paths::temporaryDirectory();
  const auto mappedFrom = [](const QString& part) {
    int lines = 0;
    for (const QByteArray& line : tvtest::readFile(QStringLiteral("/proc/self/maps")).split('\n'))
      lines += QFile::decodeName(line).contains(part);
    return lines;
  };
  const int copiesBefore = mappedFrom(temporary + u'/');
  const QString path = rt::copyDemoBundle(dir.path(), "noexecRuntime", {{"CFBundleIdentifier", "com.x.noexecRuntime"}});
  tv::Bundle* b = tv::Bundle::bundleWithPath(path);
  const bool loaded = b->load();
  tv::loadable::setMemfdHook({});
  tv::loadable::setFileSystemHook({});
  ASSERT_TRUE(loaded) << b->loadError().toStdString();
  ASSERT_TRUE(b->principalClass());
  EXPECT_EQ(mappedFrom(path + "/Contents/MacOS/vkmDemo"), 0) << "the checked file itself is mapped";
  EXPECT_GT(mappedFrom(temporary + u'/'), copiesBefore);
  EXPECT_EQ(b->executablePath(), path + "/Contents/MacOS/vkmDemo");
}

TEST_F(BundleTest, FindsTheBundleThatHoldsAClass) {
  tv::Bundle* demo = tv::Bundle::bundleWithPath(rt::demoBundlePath());
  ASSERT_TRUE(demo->load());
  const QMetaObject* principal = demo->principalClass();
  EXPECT_EQ(tv::Bundle::bundleForClass(principal), demo);
  EXPECT_EQ(tv::Bundle::bundleWithIdentifier("com.brantholm.vkmDemo"), demo);
  EXPECT_TRUE(demo->registeredClasses().contains(principal));
  EXPECT_TRUE(demo->classNamed("VKMViewControllerDemo"));
  EXPECT_EQ(tv::ClassRegistry::classNamed("VKMModuleControllerDemo"), principal);

  // A copy of the same code is a second library with classes of its own.
  const QString copy = rt::copyDemoBundle(dir.path(), "demoCopy", {{"CFBundleIdentifier", "com.x.demoCopy"}});
  tv::Bundle* second = tv::Bundle::bundleWithPath(copy);
  ASSERT_TRUE(second->load()) << second->loadError().toStdString();
  ASSERT_TRUE(second->principalClass());
  EXPECT_NE(second->principalClass(), principal);
  EXPECT_EQ(tv::Bundle::bundleForClass(second->principalClass()), second);

  // Classes of the program and of plain libraries belong to the main bundle; a
  // framework library to its framework folder.
  EXPECT_EQ(tv::Bundle::bundleForClass(&QObject::staticMetaObject), tv::Bundle::mainBundle());
  tv::Bundle* framework = tv::Bundle::bundleForClass(&VKMPluginsLoader::staticMetaObject);
  EXPECT_TRUE(framework->bundlePath().endsWith("/VKMPlugIns.framework"));
  EXPECT_EQ(framework->bundleIdentifier(), "com.brantholm.VKMPlugIns");
  EXPECT_EQ(VKMPluginsLoader::builtInPlugInsPath(), framework->bundlePath() + "/PlugIns");
  EXPECT_EQ(tv::ClassRegistry::classNamed("VKMPluginsLoader"), &VKMPluginsLoader::staticMetaObject);
}

// Bundles are never released, so a bundle made for a folder since removed
// (a module copy, an old install) stayed and answered for its identifier in
// place of the one that is there now. Unloaded, such a bundle is no answer;
// loaded, its code still runs, so it keeps answering.
TEST_F(BundleTest, AnIdentifierIsAnsweredByABundleThatIsStillThere) {
  const auto removedCopy = [](const char* name, const char* id, bool load) -> tv::Bundle* {
    QTemporaryDir gone;
    tv::Bundle* b = tv::Bundle::bundleWithPath(rt::copyDemoBundle(gone.path(), name, {{"CFBundleIdentifier", id}}));
    if (b && load) {
      EXPECT_TRUE(b->load()) << b->loadError().toStdString();
    }
    return b;
  };
  ASSERT_TRUE(removedCopy("movedAway", "com.x.movedAway", false));
  EXPECT_EQ(tv::Bundle::bundleWithIdentifier("com.x.movedAway"), nullptr);
  tv::Bundle* here = tv::Bundle::bundleWithPath(
      rt::copyDemoBundle(dir.path(), "movedHere", {{"CFBundleIdentifier", "com.x.movedAway"}}));
  ASSERT_TRUE(here);
  EXPECT_EQ(tv::Bundle::bundleWithIdentifier("com.x.movedAway"), here);

  tv::Bundle* loaded = removedCopy("loadedAway", "com.x.loadedAway", true);
  ASSERT_TRUE(loaded && loaded->isLoaded());
  ASSERT_TRUE(tv::Bundle::bundleWithPath(
      rt::copyDemoBundle(dir.path(), "loadedHere", {{"CFBundleIdentifier", "com.x.loadedAway"}})));
  EXPECT_EQ(tv::Bundle::bundleWithIdentifier("com.x.loadedAway"), loaded);
  EXPECT_EQ(tv::Bundle::bundleForClass(loaded->principalClass()), loaded);
}

TEST_F(BundleTest, CreatesObjectsByClassName) {
  EXPECT_EQ(tv::ClassRegistry::create(QStringLiteral("NoSuchClass")), nullptr);
  std::unique_ptr<QObject> loader(tv::ClassRegistry::create(QStringLiteral("VKMPluginsLoader")));
  ASSERT_TRUE(loader);
  EXPECT_TRUE(qobject_cast<VKMPluginsLoader*>(loader.get()));
}

TEST_F(BundleTest, LocalizesThroughPreferredTablesThenTheKey) {
  tv::Bundle* demo = tv::Bundle::bundleWithPath(rt::demoBundlePath());
  const QLocale saved;
  struct Case {
    const char* locale;
    const char* key;
    QString value;
    QString expected;
  };
  const Case cases[] = {
      {"en_US", "DemoDisplayName", {}, "Demo"},
      {"de_DE", "DemoDisplayName", {}, QStringLiteral("Vorführung")},
      {"de_AT", "DemoDisplayName", {}, QStringLiteral("Vorführung")},
      {"de_DE", "Only in English", {}, "English text"},  // a key missing in German falls back to English
      {"fr_FR", "DemoDisplayName", {}, "Demo"},          // no French table: the development region's
      {"en_US", "Not in any table", {}, "Not in any table"},
      {"en_US", "Not in any table", "Fallback", "Fallback"},
  };
  for (const Case& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(demo->localizedString(c.key, c.value), c.expected) << c.locale << " " << c.key;
  }
  QLocale::setDefault(QLocale("de_DE"));
  EXPECT_EQ(demo->preferredLocalizations(), QStringList({"de", "en"}));
  QLocale::setDefault(saved);
  EXPECT_EQ(demo->localizedString("DemoDisplayName", {}, "NoSuchTable"), "DemoDisplayName");

  // A bundle's paths are its folder's canonical path, as the build folder
  // named through a link resolves.
  const QString folder = QFileInfo(rt::demoBundlePath()).canonicalFilePath();
  EXPECT_EQ(demo->bundlePath(), folder);
  EXPECT_EQ(demo->pathForResource("demo", "png"), folder + "/Contents/Resources/demo.png");
  EXPECT_EQ(demo->pathForResource("Localizable", "strings"),
            folder + "/Contents/Resources/en.lproj/Localizable.strings");
  EXPECT_TRUE(demo->pathForResource("missing", "png").isEmpty());
  EXPECT_TRUE(demo->pathForResource("../Info", "plist").isEmpty());
  EXPECT_EQ(demo->imageForResource("demo").size(), QSize(32, 32));
  EXPECT_TRUE(demo->imageForResource("missing.png").isNull());
}

}  // namespace
