// Start-up of the application: launch bookkeeping, the reopen rule, URLs and
// other arguments, the screen-reader state, the copy of the built-in modules,
// user activities and the preferences object's start.
#include "app/core/HostApplication.h"
#include "app/core/VKMHostKeys.h"
#include "app/services/VKMPreferences.h"
#include "app/services/YRSiriShortCuts.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/UserActivity.h"
#include "platform/gui/PopUpButton.h"
#include "tests/host/HostSupport.h"
#include "tests/support/BusService.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <atomic>
#include <thread>
#include <QThread>
#include <QUrl>
#include <QWheelEvent>
#include <memory>

namespace {

using hosttest::HostTest;

// Counts the posts of one in-process notification and keeps the last object.
struct Posts {
  explicit Posts(const QString& name) {
    tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [this](const tv::Notification& n) {
      ++count;
      last = n.object;
    });
  }
  QObject anchor;
  int count = 0;
  QVariant last;
};

class Startup : public HostTest {
 protected:
  std::unique_ptr<HostApplication> launch(const QStringList& arguments = {}) {
    auto app = std::make_unique<HostApplication>();
    app->start(arguments);
    return app;
  }
};

TEST_F(Startup, KeepsTheLaunchDateAndTheHighestVersion) {
  struct Case {
    const char* what;
    QVariant lastLaunch;
    QVariant storedVersion;
    bool tour;
    qint64 versionAfter;
  };
  const std::vector<Case> cases{
      {"first launch", {}, {}, true, 30000},
      {"a launch date of 0 is a first launch", 0.0, qint64(40000), true, 30000},
      {"same version", 1.6e9, qint64(30000), false, 30000},
      {"an older build leaves the version", 1.6e9, qint64(40000), false, 40000},
      {"a newer build raises it and opens nothing", 1.6e9, qint64(20000), false, 30000},
      {"a version that is no number counts as 0", 1.6e9, QStringLiteral("junk"), false, 30000},
  };
  tv::ManualClock clock(1'750'000'000.0);
  tvtest::ScopedClock useClock(clock);
  for (const Case& c : cases) {
    tvtest::TempHome caseHome;
    makeAppBundle("30000");
    if (c.lastLaunch.isValid()) VKMUserDefaults::updateThePrefDicoWithObject(c.lastLaunch, vkmhost::kLastLaunchDate);
    if (c.storedVersion.isValid())
      VKMUserDefaults::updateThePrefDicoWithObject(c.storedVersion, vkmhost::kCurrentReleaseVersion);
    {
      auto app = launch();
      EXPECT_EQ(app->delegate()->wasItTheFirstLaunch(), c.tour) << c.what;
      EXPECT_EQ(app->delegate()->theWelcomeScreen() != nullptr, c.tour) << c.what;
      if (c.tour) {
        EXPECT_TRUE(app->delegate()->theWelcomeScreen()->window()->isVisible()) << c.what;
      }
    }
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kLastLaunchDate).toDouble(), 1'750'000'000.0) << c.what;
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kCurrentReleaseVersion).toLongLong(), c.versionAfter)
        << c.what;
  }
}

// Desktops show the application's name and icon, not the executable's: the
// name taskbars and GNOME's bar fall back to, every alert's title, the
// desktop entry the windows belong to and the icon every window carries.
TEST_F(Startup, GoesByItsNameAndIcon) {
  makeAppBundle("30000", {{"CFBundleName", "Tally Vane"}, {"CFBundleIconFile", "AppIcon"}});
  QDir().mkpath(appContents() + "/Resources");
  ASSERT_TRUE(QFile::copy(tvtest::buildDir() + "/Tally Vane.app/Contents/Resources/AppIcon.svg",
                          appContents() + "/Resources/AppIcon.svg"));
  auto app = launch();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Tally Vane");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "tallyvane");
  const QImage icon = QGuiApplication::windowIcon().pixmap(64, 64).toImage();
  ASSERT_FALSE(icon.isNull());
  // The picture itself: the tile's dark blue above the vane, clear corners.
  EXPECT_LT(qGray(icon.pixel(25, 10)), 90);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  JNNewQuickTourCtrl* tour = app->delegate()->theWelcomeScreen();
  ASSERT_TRUE(tour);
  EXPECT_EQ(tour->window()->windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());

  // An alert, shown for real, is titled with the name.
  QString title;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      title = box->windowTitle();
      box->close();
    }
  });
  poll.start(20);
  tv::AlertPresenter::setRecording(false);
  tv::AlertPresenter::runModal({"Tally Vane will restart", "", {}, -1});
  EXPECT_EQ(title, "Tally Vane");
}

// From the start, a wheel notch over a pop-up that no click picked leaves
// its choice, in any window, whether or not anything around it scrolls.
TEST_F(Startup, TheWheelChangesNoChoiceThatNoClickPicked) {
  makeAppBundle();
  auto app = launch();
  QWidget window;
  tv::PopUpButton popup(&window);
  popup.addItemsWithTitles({"Automatic", "eth0"});
  popup.setGeometry(10, 10, 120, 22);
  window.show();
  const QPointF at(60, 11);
  QWheelEvent notch(at, popup.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&popup, &notch);
  EXPECT_EQ(popup.currentText(), "Automatic");
}

TEST_F(Startup, ClosingTheWelcomeTourDropsIt) {
  makeAppBundle();
  auto app = launch();
  JNNewQuickTourCtrl* tour = app->delegate()->theWelcomeScreen();
  ASSERT_TRUE(tour);
  tour->window()->close();
  EXPECT_TRUE(tvtest::waitFor([&] { return app->delegate()->theWelcomeScreen() == nullptr; }));
}

TEST_F(Startup, ReopeningOpensThePreferencesOnlyWithoutActiveModules) {
  makeAppBundle();
  Posts opened(vkmhost::kPreferenceWindowDidOpen);
  {
    auto app = launch();
    // The launch's own question is answered with no.
    EXPECT_TRUE(app->delegate()->isAppOpened());
    EXPECT_FALSE(app->preferences()->window()->isVisible());
    EXPECT_EQ(opened.count, 0);
    app->handleArguments({}, true);
    EXPECT_TRUE(app->preferences()->window()->isVisible());
    EXPECT_EQ(opened.count, 1);
  }
  addDemo(userPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.a"}});
  auto app = launch();
  app->reopen();
  EXPECT_FALSE(app->preferences()->window()->isVisible());
  EXPECT_EQ(opened.count, 1);
}

TEST_F(Startup, HandsURLsOfItsSchemeToTheStorageBackEndAndIgnoresOtherArguments) {
  makeAppBundle();
  Posts callbacks(vkmhost::kDropboxAuthCallback);
  Posts opened(vkmhost::kPreferenceWindowDidOpen);
  tvtest::LogCapture log;
  // A URL given at launch arrives once the launch has finished.
  auto app = launch({"tallyvane://auth?code=1"});
  EXPECT_EQ(callbacks.count, 1);
  EXPECT_EQ(callbacks.last.toUrl(), QUrl("tallyvane://auth?code=1"));

  // From a later start: a URL is no reopen; other arguments are logged.
  app->handleArguments({"--bogus", "TallyVane://auth?code=2", "https://example.org/", "--discrete"}, true);
  EXPECT_EQ(callbacks.count, 2);
  EXPECT_EQ(callbacks.last.toUrl(), QUrl("TallyVane://auth?code=2"));
  EXPECT_EQ(opened.count, 0);
  EXPECT_TRUE(log.contains("Ignored the argument \"--bogus\""));
  EXPECT_TRUE(log.contains("Ignored the argument \"https://example.org/\""));
  EXPECT_FALSE(log.contains("--discrete"));
  // A hand-over of half a million characters is logged as a line of sane
  // length; a line break in an argument starts no line.
  app->handleArguments({QString(500000, u'y'), "--x\nThe running Tally Vane refused"}, true);
  const QStringList ignored = log.lines().filter("Ignored the argument \"yyy");
  ASSERT_EQ(ignored.size(), 1);
  EXPECT_LT(ignored[0].size(), 300);
  EXPECT_TRUE(log.contains("Ignored the argument \"--x\\nThe running"));
  for (const QString& line : log.lines().filter("Ignored the argument"))
    EXPECT_FALSE(line.contains(u'\n')) << line.left(80).toStdString();

  // Text that is no URL: the notification carries nothing.
  app->delegate()->handleAppleEvent(QString());
  EXPECT_EQ(callbacks.count, 3);
  EXPECT_FALSE(callbacks.last.isValid());
}

// The accessibility bus's status object, as AT-SPI publishes it.
class FakeA11yStatus : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
  Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
  Q_PROPERTY(bool IsEnabled READ screenReaderEnabled)
 public:
  explicit FakeA11yStatus(bool on) : on_(on) {}
  bool screenReaderEnabled() const { return on_; }

 private:
  bool on_;
};

TEST_F(Startup, ShowsTheCombinedWindowItemOnlyToScreenReaderUsers) {
  makeAppBundle();
  {
    // No accessibility bus at all.
    auto app = launch();
    ASSERT_TRUE(app->delegate()->accessOpenCombinedWindow());
    EXPECT_TRUE(app->delegate()->accessOpenCombinedWindow()->isHidden());
  }
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no private bus";
  for (bool on : {true, false}) {
    // The status object answers from a thread of its own.
    const tvtest::BusService status(new FakeA11yStatus(on), QStringLiteral("org.a11y.Bus"),
                                    QStringLiteral("/org/a11y/bus"), QDBusConnection::ExportAllProperties);
    ASSERT_TRUE(status.ok());
    {
      auto app = launch();
      // The state is asked without waiting; the item follows the answer.
      EXPECT_TRUE(tvtest::waitFor([&] { return app->delegate()->accessOpenCombinedWindow()->isHidden() == !on; }))
          << on;
    }
  }
}

TEST_F(Startup, CopiesTheBuiltInModulesOnceAndNeverReplacesACopy) {
  makeAppBundle();
  // Where the build puts the built-in modules; the bundle's own PlugIns folder
  // holds none.
  addDemo(frameworksPlugIns() + "/inner", "vkmBuiltIn", {{"CFBundleIdentifier", "com.x.builtin"}});
  addDemo(frameworksPlugIns(), "vkmKept", {{"CFBundleIdentifier", "com.x.kept"}});
  addDemo(appContents() + "/PlugIns", "vkmNotBuiltIn", {{"CFBundleIdentifier", "com.x.elsewhere"}});
  const QString shared =
      tv::paths::groupContainer(vkm::kMakerGroupId) + QStringLiteral("/com.brantholm.tallyvane/modules");
  tvtest::writeFile(shared + "/vkmKept.vkmbundle3/older", "an older copy");
  launch();
  EXPECT_TRUE(QFileInfo::exists(shared + "/vkmBuiltIn.vkmbundle3/Contents/MacOS/vkmDemo"));
  EXPECT_TRUE(QFileInfo::exists(shared + "/vkmBuiltIn.vkmbundle3/Contents/Info.plist"));
  EXPECT_TRUE(QFileInfo::exists(shared + "/vkmKept.vkmbundle3/older"));
  EXPECT_FALSE(QFileInfo::exists(shared + "/vkmKept.vkmbundle3/Contents"));
  EXPECT_FALSE(QFileInfo::exists(shared + "/vkmNotBuiltIn.vkmbundle3"));
}

TEST_F(Startup, TurnsBluetoothShortcutsIntoNotifications) {
  makeAppBundle();
  auto app = launch();
  Posts connect(vkmhost::kConnectBTNotification);
  Posts disconnect(vkmhost::kDisconnectBTNotification);
  EXPECT_TRUE(app->delegate()->continueUserActivity({"YRConnectBTIntent", {{"connect", "Keyboard"}}}));
  EXPECT_TRUE(app->delegate()->continueUserActivity({"YRDisconnectBTIntent", {{"disconnect", "Mouse"}}}));
  EXPECT_TRUE(app->delegate()->continueUserActivity({"NSUserActivityTypeBrowsingWeb", {{"connect", "X"}}}));
  EXPECT_EQ(connect.count, 1);
  EXPECT_EQ(connect.last.toString(), "Keyboard");
  EXPECT_EQ(disconnect.count, 1);
  EXPECT_EQ(disconnect.last.toString(), "Mouse");
}

// An activity sent over the instance socket reaches the delegate unchanged;
// plain arguments still pass as arguments.
TEST_F(Startup, ActivitiesArriveOverTheInstanceSocket) {
  makeAppBundle();
  auto app = launch();
  EXPECT_EQ(tv::activity::donations().count(YRSiriShortCuts::kConnectIntent), 1) << "donated once per launch";
  EXPECT_EQ(tv::activity::donations().count(YRSiriShortCuts::kDisconnectIntent), 1);
  tv::SingleInstance first(QStringLiteral("test-activity"));
  ASSERT_TRUE(first.listen());
  QObject::connect(&first, &tv::SingleInstance::messageReceived, app.get(),
                   [&app](const QStringList& m) { app->handleInstanceMessage(m); });
  // The sender waits for the answer, so it runs off the main thread.
  auto handOver = [](const QStringList& message) {
    std::atomic<int> handed{-1};
    std::thread sender([&] {
      tv::SingleInstance later(QStringLiteral("test-activity"));
      handed = later.handOver(message, tvtest::kPatienceMs) == tv::SingleInstance::Handover::Delivered ? 1 : 0;
    });
    // A loaded machine may take seconds; the main loop must keep turning
    // until the sender has its answer, or the join would starve it.
    tvtest::waitFor([&] { return handed.load() >= 0; }, 2 * tvtest::kPatienceMs);
    sender.join();
    return handed.load() == 1;
  };
  Posts connect(vkmhost::kConnectBTNotification);
  Posts disconnect(vkmhost::kDisconnectBTNotification);

  QString type;
  QVariantMap info;
  const QVariantMap nested{{"connect", "MY HEADPHONES"}, {"extra", QVariantList{1, 2.5, true}}};
  ASSERT_TRUE(tv::activity::parse(tv::activity::message("YRConnectBTIntent", nested), &type, &info));
  EXPECT_EQ(type, QStringLiteral("YRConnectBTIntent"));
  EXPECT_EQ(info, nested);
  EXPECT_FALSE(tv::activity::parse({"--discrete"}, &type, &info));
  EXPECT_FALSE(YRSiriShortCuts::ismacOSSiriShortCut(QString()));

  ASSERT_TRUE(handOver(tv::activity::message("YRConnectBTIntent", {{"connect", "MY HEADPHONES"}})));
  ASSERT_TRUE(tvtest::waitFor([&] { return connect.count == 1; }));
  EXPECT_EQ(connect.last, QVariant(QStringLiteral("MY HEADPHONES")));
  ASSERT_TRUE(handOver(tv::activity::message("YRDisconnectBTIntent", {})));
  ASSERT_TRUE(tvtest::waitFor([&] { return disconnect.count == 1; }));
  EXPECT_FALSE(disconnect.last.isValid()) << "no user info, no object";
  ASSERT_TRUE(handOver(tv::activity::message("NSUserActivityTypeBrowsingWeb", {{"connect", "X"}})));
  tvtest::spin(200);
  EXPECT_EQ(connect.count, 1);
  EXPECT_EQ(disconnect.count, 1);
}

TEST_F(Startup, PreparesThePreferencesBeforeAnyModuleLoads) {
  makeAppBundle();
  VKMUserDefaults::updateThePrefDicoWithInteger(40, vkmhost::kSlideCombinedSpacing);
  Posts transparency(vkmhost::kWindowTransparencyChange);
  Posts spacing(vkmhost::kUpdateCombinedSpacing);
  // Ids of their own: the registries remember every module of the process.
  addDemo(userPlugIns(), "vkmZ", {{"CFBundleIdentifier", "com.x.prefs.z"}, {"VKMBundleDisplayName", "Zeta"}});
  addDemo(userPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.prefs.a"}, {"VKMBundleDisplayName", "Alpha"}});
  auto app = launch();
  EXPECT_EQ(transparency.count, 1);
  EXPECT_EQ(transparency.last.toLongLong(), 1);  // missing means translucent
  EXPECT_EQ(spacing.count, 1);
  EXPECT_EQ(spacing.last.toDouble(), 40.0);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kWindowTransparency).toLongLong(), 1);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kWindowColorAsMenuBar).toLongLong(), 0);
  EXPECT_EQ(app->preferences()->moduleListEntries(), (QStringList{"Alpha", "Zeta"}));
  EXPECT_EQ(app->shortcutsRecorder()->delegate(), app->mainController());
  // Once only.
  app->preferences()->initPreferencesObject();
  EXPECT_EQ(transparency.count, 1);
  // A module without a display name is listed as "Unknown".
  app->preferences()->addModule("com.x.nameless");
  EXPECT_TRUE(app->preferences()->moduleListEntries().contains("Unknown"));
}

TEST(DefaultOffModules, DependOnThePrivateModuleAndTheScreen) {
  // The private module's class is not installed in the tests.
  EXPECT_EQ(VKMPreferences::defaultOffModules(),
            (QStringList{vkmhost::kGPU, vkmhost::kBT, vkmhost::kFans, vkmhost::kTEMP}));
  EXPECT_EQ(VKMPreferences::defaultOffModules2(), VKMPreferences::defaultOffModules());
  EXPECT_EQ(VKMPreferences::defaultOffModules2(true), (QStringList{vkmhost::kGPU, vkmhost::kBT, vkmhost::kDisk,
                                                                   vkmhost::kNET, vkmhost::kFans, vkmhost::kTEMP}));
}

TEST_F(Startup, RunsAsANewUserWould) {
  makeAppBundle();
  VKMUserDefaults::updateThePrefDicoWithDouble(1.0, vkm::kSlideIntervalKey);  // the shortest offered
  addDemo(userPlugIns(), "vkmDemo");
  addPlainBundle(userPlugIns(), "vkmPlain", "com.x.plain");
  auto app = launch();
  VKMMainController* main = app->mainController();
  ASSERT_EQ(main->modules().keys(), QStringList{"com.brantholm.vkmDemo"});
  ASSERT_EQ(main->extraBundles().size(), 1);
  auto* demo = qobject_cast<VKMGenericModuleController*>(main->modules().value("com.brantholm.vkmDemo").value<QObject*>());
  ASSERT_TRUE(demo);
  const auto refreshes = [demo] { return demo->modelData().value("refreshes").toLongLong(); };
  EXPECT_TRUE(tvtest::waitFor([&] { return refreshes() >= 3; })) << refreshes();

  setModuleStatus({{"com.brantholm.vkmDemo", qint64(2)}});
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  EXPECT_EQ(main->offModules().keys(), QStringList{"com.brantholm.vkmDemo"});
  tvtest::settle();  // a refresh already under way ends
  const qint64 stopped = refreshes();
  tvtest::spin(500);
  EXPECT_EQ(refreshes(), stopped);
}

}  // namespace

#include "StartupTest.moc"
