// The module-host tool: loads bundles as the application does, filters them
// through the probes and refreshes them on the timer.
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/PropertyList.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the real tool as a child process against a temporary plugin folder. Each test starts with
// three entries there: a bundle for laptops only, one for machines with fans only, and one without
// an Info.plist.
class ModuleHost : public tvtest::HomeTest {
 protected:
  QTemporaryDir plugins;

  void SetUp() override {
    // The host is another process, so this value can reach it only through the stored settings.
    // One second also keeps the runs of several ticks short.
    VKMUserDefaults::updateThePrefDicoWithDouble(1.0, vkm::kSlideIntervalKey);  // the shortest offered
    rt::copyDemoBundle(plugins.path(), "vkmLaptopOnly",
                       {{"CFBundleIdentifier", "com.x.laptopOnly"}, {"VKMMacbookOnly", qint64(1)}});
    // Lies one folder further down, so it is found only if the search goes into subfolders.
    rt::copyDemoBundle(plugins.path() + "/deeper", "vkmFansOnly",
                       {{"CFBundleIdentifier", "com.x.fansOnly"}, {"VKMMacbookWithFansOnly", qint64(1)}});
    QDir().mkpath(plugins.path() + "/vkmEmpty.vkmbundle3/Contents");
  }

  // Runs the tool to its end; its standard output.
  QString run(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    // Keeps the error output out of the returned text, so the tests match on standard output
    // alone.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(rt::moduleHostPath(), args);
    // An ASSERT cannot be used in a function that returns a value. After a timeout the run goes on
    // with what was printed so far, and the destructor of QProcess kills the child.
    EXPECT_TRUE(p.waitForFinished(tvtest::kPatienceMs)) << "the host did not finish";
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
};

// The four machine trees cover the combinations of laptop and fans. On the fanless-laptop tree,
// for example, the laptop-only bundle loads and the fans-only one is refused with the model's name
// as the reason; on laptop-no-fan the refusal comes from the missing reading instead.
TEST_F(ModuleHost, FiltersBundlesThroughTheProbes) {
  struct Case {
    const char* tree;
    bool laptopOnly;
    bool fansOnly;
    const char* whyNoFans;  // a fanless model is refused by its name, no fan read
  };
  for (const Case& c :
       {Case{"desktop", false, true, nullptr},
        Case{"fanless-laptop", true, false, "(this machine, a MacBookAir10,1, is a model without fans)"},
        Case{"laptop", true, true, nullptr},
        Case{"laptop-no-fan", true, false, "(no fan can be read on this machine)"}}) {
    int code = -1;
    const QString out = run({"--plugins", plugins.path(), "--sys-root",
                             tvtest::fixture(QStringLiteral("runtime/sys/") + c.tree), "--ticks", "2"},
                            &code);
    EXPECT_EQ(code, 0) << c.tree << "\n" << out.toStdString();
    EXPECT_EQ(out.contains("loaded com.x.laptopOnly \"Demo\" dmo icon 32x32"), c.laptopOnly) << c.tree;
    // Each bundle has to show up either as loaded or with its reason, never as both and never as
    // neither.
    EXPECT_EQ(out.contains("vkmLaptopOnly.vkmbundle3: the module is for laptops only"), !c.laptopOnly) << c.tree;
    EXPECT_EQ(out.contains("loaded com.x.fansOnly"), c.fansOnly) << c.tree;
    EXPECT_EQ(out.contains("vkmFansOnly.vkmbundle3: the module is for machines with fans only"), !c.fansOnly) << c.tree;
    if (c.whyNoFans) {
      EXPECT_TRUE(out.contains(c.whyNoFans)) << c.tree << "\n" << out.toStdString();
    }
    EXPECT_TRUE(out.contains("vkmEmpty.vkmbundle3: no readable Info.plist")) << out.toStdString();
    // Two ticks have to give two refreshes, both off the main thread. The pattern stops after the
    // count, so further fields in the data do not matter.
    if (c.fansOnly) {
      EXPECT_TRUE(out.contains("refresh com.x.fansOnly worker {\"modelOnMainThread\":false,\"refreshes\":2"))
          << out.toStdString();
    }
  }
}

TEST_F(ModuleHost, RootsReachThePlatformForEveryReader) {
  // The expected line holds the absolute form of this path, so the host may be given a relative
  // one. The proc root is an empty folder, and the run must still end with exit code 0.
  const QString sys = tvtest::fixture(QStringLiteral("runtime/sys/laptop"));
  QTemporaryDir proc;
  int code = -1;
  const QString out = run({"--bundle", rt::demoBundlePath(), "--sys-root", sys, "--proc-root", proc.path(), "--ticks", "1"},
                          &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("roots sys=%1 proc=%2").arg(QFileInfo(sys).absoluteFilePath(), proc.path())))
      << out.toStdString();
}

TEST_F(ModuleHost, LoadsTheDemoModuleAtTheSettingsInterval) {
  int code = -1;
  const QString out = run({"--plugins", QFileInfo(rt::demoBundlePath()).absolutePath(), "--ticks", "3"}, &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  // This is the 1.0 that SetUp stored. The line break in the pattern keeps an interval such as 10
  // from matching.
  EXPECT_TRUE(out.contains("interval 1\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("loaded com.brantholm.vkmDemo \"Demo\" dmo icon 32x32")) << out.toStdString();
  EXPECT_TRUE(out.contains("refresh com.brantholm.vkmDemo worker {\"modelOnMainThread\":false,\"refreshes\":3"))
      << out.toStdString();
}

TEST_F(ModuleHost, ABundleThatFailsToLoadLeavesTheOthers) {
  int code = -1;
  const QString good = rt::copyDemoBundle(plugins.path(), "vkmGood", {{"CFBundleIdentifier", "com.x.good"}});
  const QString bad = plugins.path() + "/vkmUnlinkable.vkmbundle3";
  QDir().mkpath(bad + "/Contents/MacOS");
  // The file name has to equal the CFBundleExecutable written below. The bundle then passes as
  // complete and fails only when its code is linked.
  QFile::copy(rt::unlinkableLibraryPath(), bad + "/Contents/MacOS/unlinkable");
  tv::plist::writeFile(bad + "/Contents/Info.plist",
                       QVariantMap{{"CFBundleIdentifier", "com.x.unlinkable"}, {"CFBundleExecutable", "unlinkable"}});
  // The broken bundle comes first, so the good one loads only if the host carries on after the
  // failure. No plugin folder is passed, which leaves the bundles from SetUp out of this run.
  const QString out = run({"--bundle", bad, "--bundle", good, "--ticks", "1"}, &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("skipped " + bad + ": ")) << out.toStdString();
  EXPECT_TRUE(out.contains("tvFixtureFunctionThatDoesNotExist")) << out.toStdString();
  EXPECT_TRUE(out.contains("loaded com.x.good")) << out.toStdString();
}

// With vm.memfd_noexec=2 (in a pid namespace of the host's own, so the
// machine's setting stays) the kernel refuses executable memfds, and every
// module was skipped. Root and a kernel with the setting only.
TEST_F(ModuleHost, LoadsModulesWhereExecutableMemoryIsRefused) {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (::getuid() != 0 || unshare.isEmpty() || !QFileInfo::exists(QStringLiteral("/proc/sys/vm/memfd_noexec")))
    GTEST_SKIP() << "needs root, unshare and a kernel with vm.memfd_noexec";
  QTemporaryDir runtime;
  ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  // setProcessEnvironment replaces the whole environment, so the runtime folder is added to a copy
  // of the current one.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  QProcess p;
  p.setProcessEnvironment(env);
  // The host is the namespace's first process: all it starts ends with it,
  // and it ends with unshare.
  p.start(unshare, {"--pid", "--fork", "--kill-child", "sh", "-c",
                    "echo 2 > /proc/sys/vm/memfd_noexec && echo refused >&2 && exec \"$0\" \"$@\"",
                    rt::moduleHostPath(), "--bundle", rt::demoBundlePath(), "--ticks", "1"});
  ASSERT_TRUE(p.waitForFinished(tvtest::kPatienceMs)) << "the host did not finish";
  // The shell prints "refused" only after the write to memfd_noexec has succeeded, and only then
  // does it start the host. Without that word the set-up failed and not the host, so the test is
  // skipped. The first argument after the script becomes $0, which is why exec runs the host path.
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (!err.contains(QStringLiteral("refused\n")))
    GTEST_SKIP() << "no pid namespace of its own here: " << err.toStdString();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains("loaded com.brantholm.vkmDemo")) << out.toStdString() << err.toStdString();
  // A load alone could mean that the setting had no effect. This message shows that the host took
  // the other way, through files in the runtime folder given to it.
  EXPECT_TRUE(err.contains(QStringLiteral("bundles' code loads from unlinked copies in %1/").arg(runtime.path())))
      << err.toStdString();
}

}  // namespace
