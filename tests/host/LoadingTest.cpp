// Finding, filtering and loading module bundles, and moving modules between the
// active and inactive tables.
#include "app/core/HostApplication.h"
#include "app/core/VKMHostKeys.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include <sys/stat.h>

namespace {

using hosttest::HostTest;

// Each test lays bundles out on disk with the HostTest helpers, then calls launch(), because the
// host finds, filters and loads modules while it starts. What came of it is read from the tables
// of VKMMainController, from the timer and the preferences, and from the log.
class Loading : public HostTest {
 protected:
  // The caller owns the host. Pointers taken from it, such as mainController(), are used while the
  // returned object lives.
  std::unique_ptr<HostApplication> launch() {
    auto app = std::make_unique<HostApplication>();
    app->start({});
    return app;
  }
  // QMap hands out its keys in ascending order, so the expected lists below are alphabetical
  // whatever order the bundles were loaded in.
  static QStringList keys(const QVariantMap& m) { return m.keys(); }
  // Goes from the object's class to the bundle that supplied it. With two bundles of the same
  // identifier this tells which one's code is running, which the table's key cannot.
  static QString bundlePathOf(const QVariant& object) {
    return tv::Bundle::bundleForClass(object.value<QObject*>()->metaObject())->bundlePath();
  }
};

TEST_F(Loading, SearchesEveryFolderAndSortsWhatItFinds) {
  makeAppBundle();
  // One folder below the plug-in folder, and vkmC further down sits two below its own: the search
  // has to descend, not just list the top level.
  addDemo(frameworksPlugIns() + "/nested", "vkmA", {{"CFBundleIdentifier", "com.x.a"}});
  addDemo(frameworksPlugIns(), "vkmPrivate", {{"CFBundleIdentifier", "com.x.privateInFrameworks"}});
  addDemo(frameworksPlugIns(), "vkmLaptop", {{"CFBundleIdentifier", "com.x.laptop"}, {"VKMMacbookOnly", qint64(1)}});
  // This flag asks for fans, not for a laptop, so the bundle loads on the desktop and com.x.fans
  // is among the expected modules.
  addDemo(frameworksPlugIns(), "vkmFans", {{"CFBundleIdentifier", "com.x.fans"}, {"VKMMacbookWithFansOnly", qint64(1)}});
  addDemo(userPlugIns(), "vkmB", {{"CFBundleIdentifier", "com.x.b"}});
  // No status is written in this test, so the host's defaults decide. This module is loaded but
  // put in the inactive table.
  addDemo(userPlugIns(), "vkmGPU", {{"CFBundleIdentifier", "com.brantholm.vkmGPU"}});
  addPlainBundle(userPlugIns(), "vkmPlain", "com.x.plain");
  addDemo(localPlugIns() + "/deep/er", "vkmC", {{"CFBundleIdentifier", "com.x.c"}});
  addDemo(externalModules(), "vkmD", {{"CFBundleIdentifier", "com.x.d"}});
  // The private module: loaded by the plug-in locator, found again in its folder.
  addPlainBundle(externalModules(), "vkmPrivate", "com.x.private");

  auto app = launch();
  VKMMainController* main = app->mainController();
  ASSERT_TRUE(main);
  // A desktop with fans: the laptop-only bundle is never opened.
  EXPECT_EQ(keys(main->modules()), (QStringList{"com.x.a", "com.x.b", "com.x.c", "com.x.d", "com.x.fans"}));
  EXPECT_EQ(keys(main->offModules()), QStringList{"com.brantholm.vkmGPU"});
  // Being absent from the tables would not be enough: these two bundles must not have had their
  // code loaded either.
  EXPECT_FALSE(tv::Bundle::bundleWithPath(frameworksPlugIns() + "/vkmLaptop.vkmbundle3")->isLoaded());
  EXPECT_FALSE(tv::Bundle::bundleWithPath(frameworksPlugIns() + "/vkmPrivate.vkmbundle3")->isLoaded());
  // The plain bundle once, the private module twice (one object per finding).
  EXPECT_EQ(main->extraBundles().size(), 3);
  // Every active module is on the timer, inactive ones are not.
  EXPECT_EQ(main->generalTimer()->timersArray().size(), 5);
  EXPECT_FALSE(main->generalTimer()->timersArray().contains("com.brantholm.vkmGPU"));
  // The preferences list every loaded module, active or not.
  EXPECT_EQ(app->preferences()->moduleListEntries().size(), 6);
}

// Runs the same two flagged bundles against three machines, each with a host of its own.
TEST_F(Loading, FiltersByTheMachine) {
  struct Case {
    const char* tree;
    bool laptopOnly;
    bool fansOnly;
  };
  // Read each row as machine, laptop-only bundle loads, fans-only bundle loads. The desktop row
  // has false and true: it is no laptop but has fans. The fanless laptop is the reverse, and the
  // laptop with fans loads both.
  for (const Case& c : {Case{"desktop", false, true}, Case{"fanless-laptop", true, false}, Case{"laptop", true, true}}) {
    // Has to be set before launch(), since the machine is judged while the host starts.
    qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/") + c.tree).toUtf8());
    makeAppBundle();
    // The tag goes into both the bundle names and the identifiers, so that nothing left from an
    // earlier pass can answer for this one.
    const QString tag = QString::fromLatin1(c.tree);
    addDemo(userPlugIns(), "vkmLaptop" + tag, {{"CFBundleIdentifier", "com.x.laptop." + tag}, {"VKMMacbookOnly", qint64(1)}});
    addDemo(userPlugIns(), "vkmFans" + tag, {{"CFBundleIdentifier", "com.x.fans." + tag}, {"VKMMacbookWithFansOnly", qint64(1)}});
    auto app = launch();
    EXPECT_EQ(app->mainController()->modules().contains("com.x.laptop." + tag), c.laptopOnly) << c.tree;
    EXPECT_EQ(app->mainController()->modules().contains("com.x.fans." + tag), c.fansOnly) << c.tree;
    // The host goes first, while the bundles it loaded are still on disk. The folder is then
    // removed so that the next pass does not find this pass's bundles.
    app.reset();
    QDir(userPlugIns()).removeRecursively();
  }
}

TEST_F(Loading, ASecondBundleOfAnIdIsSkippedBeforeItsCodeLoads) {
  makeAppBundle();
  // The two differ in name and folder and share just the identifier. The one in the frameworks
  // folder wins, so that folder's bundle has to be taken before the user's.
  const QString first = addDemo(frameworksPlugIns(), "vkmFirst", {{"CFBundleIdentifier", "com.x.same"}});
  const QString second = addDemo(userPlugIns(), "vkmSecond", {{"CFBundleIdentifier", "com.x.same"}});
  // Installed before launch(), because the line about the skipped bundle is written during the
  // start.
  tvtest::LogCapture log;
  auto app = launch();
  VKMMainController* main = app->mainController();
  ASSERT_TRUE(main->modules().contains("com.x.same"));
  // Compared in canonical form, with symbolic links resolved, as the host reports bundle paths
  // that way here and in the log line below.
  EXPECT_EQ(bundlePathOf(main->modules().value("com.x.same")), QFileInfo(first).canonicalFilePath());
  EXPECT_FALSE(tv::Bundle::bundleWithPath(second)->isLoaded());
  EXPECT_TRUE(log.contains("Skipped " + QFileInfo(second).canonicalFilePath() + ": the module com.x.same is already loaded"))
      << log.lines().join('\n').toStdString();
  // The skipped bundle leaves no second row in the preferences.
  EXPECT_EQ(app->preferences()->moduleListEntries().size(), 1);
}

TEST_F(Loading, ABundleThatFailsToLoadLeavesTheOthers) {
  makeAppBundle();
  // It shares a folder with the good bundle, so the failure must not end the search of that
  // folder.
  addUnlinkableBundle(frameworksPlugIns(), "vkmBroken", "com.x.broken");
  addDemo(frameworksPlugIns(), "vkmGood", {{"CFBundleIdentifier", "com.x.good"}});
  // A folder that only looks like a bundle.
  QDir().mkpath(userPlugIns() + "/vkmEmpty.vkmbundle3/Contents");
  auto app = launch();
  // Neither the broken bundle nor the empty folder may show up in any of the three tables, not
  // even as inactive or extra.
  EXPECT_EQ(keys(app->mainController()->modules()), QStringList{"com.x.good"});
  EXPECT_TRUE(app->mainController()->offModules().isEmpty());
  EXPECT_TRUE(app->mainController()->extraBundles().isEmpty());
}

// Refused bundles: each says which and why, the line naming a bundle comes
// before its code runs, and none takes the host down.
TEST_F(Loading, EveryRefusedBundleSaysWhy) {
  makeAppBundle();
  addDemo(frameworksPlugIns(), "vkmGood", {{"CFBundleIdentifier", "com.x.good"}});
  const QString broken = addUnlinkableBundle(frameworksPlugIns(), "vkmBroken", "com.x.broken");
  // An interrupted copy: the headers whole, the code cut short. dlopen of it
  // faulted (SIGBUS) at every start.
  const QString cut = addDemo(userPlugIns(), "vkmCut", {{"CFBundleIdentifier", "com.x.cut"}});
  // The path is worked out without loading the code. The file is then cut to its first 8192 bytes,
  // and the assertion makes sure the cut took place.
  const QString cutLibrary = tv::Bundle::bundleWithPath(cut)->executablePath();
  ASSERT_TRUE(QFile::resize(cutLibrary, 8192));
  // An Info.plist that is a FIFO hung the start.
  const QString fifo = userPlugIns() + "/vkmFifo.vkmbundle3";
  QDir().mkpath(fifo + "/Contents");
  // A blocking open of a FIFO for reading waits for a writer, and none ever comes here. The host
  // must therefore turn the file down without waiting on it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + "/Contents/Info.plist").constData(), 0600), 0);
  // A principal class that only another bundle's code holds.
  const QString thief = addPlainBundle(userPlugIns(), "vkmThief", "com.x.thief");
  // Replaces the property list the helper wrote. A lookup of the class name across the whole
  // process could succeed once the other bundle is loaded, so the class has to be sought in this
  // bundle's own code.
  tv::plist::writeFile(thief + "/Contents/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.x.thief"},
                                                                   {"CFBundleExecutable", "plain"},
                                                                   {"NSPrincipalClass", "VKMModuleControllerDemo"}});
  const QString laptop = addDemo(userPlugIns(), "vkmLaptop", {{"CFBundleIdentifier", "com.x.laptop"}, {"VKMMacbookOnly", qint64(1)}});

  // Starts after the bundles are laid out, so the lines searched below come from the launch.
  tvtest::LogCapture log;
  auto app = launch();
  EXPECT_EQ(keys(app->mainController()->modules()), QStringList{"com.x.good"});
  EXPECT_TRUE(app->mainController()->extraBundles().isEmpty());
  const QStringList lines = log.lines();
  // Gives the position of the first line that holds the text anywhere in it, or -1 when there is
  // none.
  const auto indexOf = [&](const QString& start) {
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].contains(start)) return i;
    return qsizetype(-1);
  };
  const struct {
    QString bundle;
    const char* reason;
  } refused[] = {{broken, ""},
                 {cut, "past the end of the file"},
                 {fifo, "Info.plist cannot be read"},
                 {thief, "no principal class VKMModuleControllerDemo"},
                 {laptop, "for laptops only"}};
  for (const auto& r : refused) {
    const QString name = QFileInfo(r.bundle).canonicalFilePath();
    SCOPED_TRACE(name.toStdString());
    const qsizetype skipped = indexOf("Skipped " + name + ": ");
    // Must be an assertion: with -1 the index into lines below would be out of range.
    ASSERT_GE(skipped, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[skipped].contains(r.reason)) << lines[skipped].toStdString();
  }
  // Named before loading: a crash in the library's start-up leaves its name last.
  const QString brokenName = QFileInfo(broken).canonicalFilePath();
  // Checked on its own because a missing line gives -1, which would pass the "less than" check
  // that follows.
  EXPECT_GE(indexOf("Loading " + brokenName), 0);
  EXPECT_LT(indexOf("Loading " + brokenName), indexOf("Skipped " + brokenName));
}

TEST_F(Loading, MovesModulesBetweenTheTablesWhenTheirStatusChanges) {
  makeAppBundle();
  addDemo(frameworksPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.a"}});
  addDemo(frameworksPlugIns(), "vkmB", {{"CFBundleIdentifier", "com.x.b"}});
  // Status 0 (combined) and 1 (own item) both mean active, 2 means off. Both modules thus start in
  // the active table.
  setModuleStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(1)}});
  auto app = launch();
  VKMMainController* main = app->mainController();
  auto* a = qobject_cast<VKMGenericModuleController*>(main->modules().value("com.x.a").value<QObject*>());
  ASSERT_TRUE(a);
  // Kept just for comparison. If the module were started again later, its view controller could be
  // a different object.
  const void* viewController = a->viewcontroller.get();

  // Bound objects follow every republished table.
  setModuleStatus({{"com.x.a", qint64(2)}, {"com.x.b", qint64(1)}});
  // The status is written first, then announced. The checks follow with no wait, so the tables
  // must be up to date when post() returns.
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  EXPECT_EQ(keys(main->modules()), QStringList{"com.x.b"});
  EXPECT_EQ(keys(main->offModules()), QStringList{"com.x.a"});
  // The timer holds both a list of identifiers and a table of modules. The two must change
  // together, or it would go on serving a module that was switched off.
  EXPECT_EQ(main->generalTimer()->timersArray(), QStringList{"com.x.b"});
  EXPECT_EQ(keys(main->generalTimer()->modules()), QStringList{"com.x.b"});
  EXPECT_EQ(keys(app->preferences()->modules()), QStringList{"com.x.b"});

  // Back on: the same object, not started a second time.
  setModuleStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(1)}});
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  EXPECT_EQ(keys(main->modules()), (QStringList{"com.x.a", "com.x.b"}));
  EXPECT_TRUE(main->offModules().isEmpty());
  // While it was off, the module stayed in the inactive table, so the pointer taken at the start
  // still names it.
  EXPECT_EQ(main->modules().value("com.x.a").value<QObject*>(), a);
  EXPECT_EQ(a->viewcontroller.get(), viewController);
  EXPECT_TRUE(main->generalTimer()->timersArray().contains("com.x.a"));
  EXPECT_EQ(keys(main->generalTimer()->modules()), (QStringList{"com.x.a", "com.x.b"}));
}

// Tests the decision alone, with no host running: status and both default lists are passed in.
TEST(ModuleStatus, DecidesWhichModulesStartActive) {
  const QStringList off{vkmhost::kGPU, vkmhost::kBT, vkmhost::kFans, vkmhost::kTEMP};
  // Disk and NET are in this list but not in the other. Disk is therefore off when there is no
  // status at all, yet on when a status exists that has no entry for it.
  const QStringList offWithoutStatus{vkmhost::kGPU, vkmhost::kBT, vkmhost::kDisk, vkmhost::kNET,
                                     vkmhost::kFans, vkmhost::kTEMP};
  const auto entry = [](const QVariant& status) { return QVariantMap{{"moduleStatus", status}}; };
  struct Case {
    const char* what;
    QVariant status;
    QString id;
    bool active;
  };
  // In neither list, so where nothing is said about it this module is active.
  const QString cpu = QStringLiteral("com.brantholm.vkmCPU");
  const std::vector<Case> cases{
      {"no status at all: the list for that case", {}, vkmhost::kDisk, false},
      {"no status at all, a module off no list", {}, cpu, true},
      {"status that is no dictionary counts as none", QStringLiteral("junk"), vkmhost::kNET, false},
      {"no entry: the default-off list", QVariantMap{{cpu, entry(qint64(0))}}, vkmhost::kGPU, false},
      {"no entry, a module off no list", QVariantMap{{cpu, entry(qint64(0))}}, vkmhost::kDisk, true},
      {"entry without a status", QVariantMap{{vkmhost::kBT, QVariantMap{{"showInMenuBar", 1}}}}, vkmhost::kBT, false},
      {"entry that is no dictionary", QVariantMap{{vkmhost::kFans, qint64(1)}}, vkmhost::kFans, false},
      {"off", QVariantMap{{cpu, entry(qint64(2))}}, cpu, false},
      {"combined turns a default-off module on", QVariantMap{{vkmhost::kGPU, entry(qint64(0))}}, vkmhost::kGPU, true},
      {"own item", QVariantMap{{vkmhost::kTEMP, entry(qint64(1))}}, vkmhost::kTEMP, true},
  };
  // The order the rows pin down: without a status dictionary the longer list decides; with one but
  // no usable entry, the shorter list; with an entry, its value wins over either list, as GPU with
  // 0 shows.
  for (const Case& c : cases)
    EXPECT_EQ(VKMMainController::isBundleIdentifierActive(c.id, c.status, off, offWithoutStatus), c.active) << c.what;
}

}  // namespace
