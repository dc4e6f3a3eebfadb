// The module contract: creation, the start for the application, the wiring of
// the views by process kind, the settings hand-over, the busy flag, and the
// demo bundle driven as a widget would drive it.
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMGenericNotification.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMNCGenericViewController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMVersionChecker.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Nib.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/core/Process.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// What the test views and panes report, in order.
QMutex gMutex;
// Refreshes can run on threads of their own, so both helpers below touch this list only while they
// hold gMutex.
QStringList gEvents;
void record(const QString& e) {
  QMutexLocker lock(&gMutex);
  gEvents << e;
}
// The exchange empties the list under the same lock as the read, so each call returns just the
// events since the call before. Tests also call it and drop the result, to clear away what the
// set-up recorded.
QStringList takeEvents() {
  QMutexLocker lock(&gMutex);
  return std::exchange(gEvents, {});
}

// Wraps any view class so that a push of model data leaves a trace. It has no Q_OBJECT, which moc
// does not support on class templates, so casts and class names see the meta-object of Base. The
// name belongs to the instance because one panel class fills several outlets.
template <class Base>
class Recording : public Base {
 public:
  explicit Recording(QString name) : name_(std::move(name)) {}
  void setModelData(const QVariantMap& d) override {
    // Base stores the data first, so when the event appears in the list modelData() can already be
    // compared.
    Base::setModelData(d);
    record("data " + name_);
  }

 private:
  QString name_;
};

// Its event carries the bundle id and whether a settings store was present at the moment of the
// call. The order of the hand-over thus shows in the text: an id set too late would leave a gap, a
// store set too late would read "none".
class TestAlerts : public Recording<VKMGenericPreferenceNotificationview> {
  Q_OBJECT
 public:
  TestAlerts() : Recording(QStringLiteral("alerts")) {}
  void loadPreferences() override {
    record(QStringLiteral("alerts loadPreferences %1 %2")
               .arg(bundleIdentifier(), vkmPreferencesDefault() ? "store" : "none"));
  }
};

class TestModel : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  void registerNotification() override { ++registrations; }
  // running goes up on entry and down on exit, so it passes 1 only if two refreshes overlap.
  // started counts the refreshes that really ran; a skipped tick never gets here.
  void updateModel() override {
    const int now = ++running;
    maxRunning = std::max(maxRunning.load(), now);
    ++started;
    // With a gate set, the refresh stops here until the test releases a permit. started is already
    // raised, so a test can see that the refresh is under way, while no data has been published
    // yet.
    if (gate) gate->acquire();
    setModelData({{"count", started.load()}, {"main", tv::dispatch::isMainThread()}});
    --running;
  }
  int registrations = 0;
  std::atomic<int> running{0}, maxRunning{0}, started{0};
  QSemaphore* gate = nullptr;
};

// Adds nothing but its own meta-object, which notificationObjClass() returns and the qobject_cast
// in the first test looks for.
class TestNotification : public VKMGenericNotification {
  Q_OBJECT
};

class TestViewController : public VKMGenericViewController {
  Q_OBJECT
 public:
  void registerNotification() override {
    tv::NotificationCenter::defaultCenter().addObserver(this, "TestModuleNotice",
                                                        [this](const tv::Notification&) { ++notices; });
  }
  void loadPreferences() override { record("controller loadPreferences"); }
  // The thread goes into the event text as 1 or 0, because arg() formats the bool as a number.
  void updateViews() override { record(QStringLiteral("updateViews main=%1").arg(tv::dispatch::isMainThread())); }
  int notices = 0;
};

TV_REGISTER_CLASS(TestModel)
TV_REGISTER_CLASS(TestNotification)
TV_REGISTER_CLASS(TestViewController)

// Which outlets the test nib connects.
struct NibOutlets {
  // By default every outlet is connected but the second expanded panel. The nib builder reads
  // these values while a nib loads, so a test has to set them before initMainApp; SetUp puts the
  // defaults back.
  bool statusbar = true, compact = true, expanded = true, xcodeBug = false, alerts = true, today = true;
} gOutlets;

// Plays the part of a nib file: the owner is the view controller being loaded, and each made view
// goes into one of its outlets. An outlet switched off in gOutlets stays unset, which is how the
// sparse wiring case arises.
void buildTestViewController(tv::NibLoading& nib) {
  auto* vc = qobject_cast<TestViewController*>(nib.owner());
  auto panel = [&](const char* name) { return nib.make<Recording<VKMGenericStatusbarCompactExpandedView>>(name); };
  if (gOutlets.statusbar) vc->setStatusbarview(nib.make<Recording<VKMGenericStatusbarview>>("statusbar"));
  if (gOutlets.compact) vc->setStatusbarcompactview(panel("compact"));
  if (gOutlets.expanded) vc->setStatusbarExpandedview(panel("expanded"));
  if (gOutlets.xcodeBug) vc->setStatusbarExpandedViewXCODEFBUG(panel("xcodeBug"));
  if (gOutlets.alerts) vc->setPreferenceNotificationview(nib.make<TestAlerts>());
  // Connected whatever gOutlets says, yet it never shows up among the wired views: this pane gets
  // no model data.
  vc->setPreferencesview(nib.make<Recording<VKMGenericPreferencesModuleview>>("preferences"));
  if (gOutlets.today) {
    vc->setStatusbarTodayExpandedview(panel("todayExpanded"));
    vc->setStatusbarTodayCompactview(panel("todayCompact"));
    vc->setStatusbarTodayMiniview(panel("todayMini"));
    vc->setStatusbarTodayMiniTop5view(panel("todayTop5"));
    vc->setStatusbarTodayOverviewview(nib.make<Recording<VKMGenericOverviewView>>("overview"));
  }
}
// The name has to equal the view controller's nibName(), which is its class name; under another
// name the module would start without views.
TV_REGISTER_NIB("TestViewController", buildTestViewController)

class TestModule : public VKMGenericModuleController {
  Q_OBJECT
 public:
  // These three overrides decide which classes init and initMainApp create. A module that does not
  // override them gets the generic ones, as the plain module in the nib test shows.
  const QMetaObject* viewControllerClass() const override { return &TestViewController::staticMetaObject; }
  const QMetaObject* modelObjClass() const override { return &TestModel::staticMetaObject; }
  const QMetaObject* notificationObjClass() const override { return &TestNotification::staticMetaObject; }
  void registerNotification() override { ++registrations; }
  void updateModel() override {
    // The claim tests false while another refresh holds the module, and then the model is left
    // alone. It has to be a named local: it lives until the model has finished, and during that
    // time a view update from another tick cannot clear the busy flag.
    const auto claim = beginProcessing();
    if (!claim) return;
    modulemodelobj->updateModel();
  }
  // The second half of a refresh. endProcessing is called even when there is no view controller,
  // since a module without views would otherwise stay busy after its first refresh and skip all
  // later ones.
  void updateViews() override {
    if (viewcontroller) viewcontroller->updateViews();
    endProcessing();
  }
  // The unchecked cast holds because modelObjClass() names TestModel. It needs init to have run,
  // as the model does not exist before.
  TestModel* model() const { return static_cast<TestModel*>(modulemodelobj.get()); }
  int registrations = 0;
};

// init is a step of its own after construction. It relies on the virtual class getters, and a base
// constructor could not reach the overrides in TestModule.
std::unique_ptr<TestModule> makeModule() {
  auto m = std::make_unique<TestModule>();
  m->init();
  return m;
}

class ModuleContract : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    gOutlets = NibOutlets{};
    takeEvents();
  }
  // Process kind and extension point are global to the test program. Putting them back here rather
  // than at the end of a test body also covers a body that an ASSERT left early.
  void TearDown() override {
    tv::process::setKind(tv::process::Kind::Application);
    tv::process::setExtensionPointIdentifier({});
  }
};

TEST_F(ModuleContract, InitMakesTheModelAndTheNotificationObject) {
  auto m = makeModule();
  EXPECT_EQ(m->bundleIdentifier, tv::process::mainBundleIdentifier());  // the bundle of the test program
  ASSERT_TRUE(qobject_cast<TestModel*>(m->modulemodelobj.get()));
  EXPECT_EQ(m->model()->registrations, 1);
  EXPECT_TRUE(qobject_cast<TestNotification*>(m->notificationobj.get()));
  EXPECT_EQ(m->registrations, 1);
  EXPECT_FALSE(m->viewcontroller);
  EXPECT_EQ(m->moduleUsed, 0);
  EXPECT_EQ(m->moduleName(), "Generic");
  EXPECT_FALSE(m->isProcessing());
  EXPECT_TRUE(m->dicoActions.isEmpty());
  EXPECT_FALSE(m->lastDate.isValid());
  EXPECT_EQ(m->statusbarView(), nullptr);  // no views before initMainApp
  EXPECT_TRUE(tv::responds(m.get(), "statusbarView"));
  EXPECT_TRUE(tv::responds(m.get(), "updateModel"));
  EXPECT_FALSE(VKMVersionChecker::sharedObject()->isMASVersion());
  EXPECT_EQ(VKMVersionChecker::sharedObject(), VKMVersionChecker::sharedObject());
}

TEST_F(ModuleContract, InitMainAppLoadsTheNibNamedAfterTheViewController) {
  auto m = makeModule();
  m->initMainApp();
  ASSERT_TRUE(qobject_cast<TestViewController*>(m->viewcontroller.get()));
  EXPECT_EQ(m->viewcontroller->nibName(), "TestViewController");
  EXPECT_EQ(m->viewcontroller->bundleIdentifier(), m->bundleIdentifier);
  EXPECT_TRUE(m->statusbarView());
  EXPECT_EQ(m->statusbarCombinedView(), m->viewcontroller->statusbarcompactview());
  EXPECT_EQ(m->statusbarStandAloneView(), m->viewcontroller->statusbarExpandedview());
  EXPECT_EQ(m->statusbarTodayOverviewView(), m->viewcontroller->statusbarTodayOverviewview());
  EXPECT_TRUE(m->preferencesModuleView());
  // The alerts pane got no id when the view controller did: its nib was not loaded yet.
  EXPECT_TRUE(m->preferenceNotificationView()->bundleIdentifier().isEmpty());
  EXPECT_EQ(m->moduleUsed, 0);

  // The observer registered when the nib woke up hears each post once.
  tv::NotificationCenter::defaultCenter().post("TestModuleNotice");
  // The count is read straight after the post with no wait, so observers must be called before
  // post returns. Exactly 1 also rules out a second registration.
  EXPECT_EQ(static_cast<TestViewController*>(m->viewcontroller.get())->notices, 1);

  // A module whose nib is missing still starts, without views.
  VKMGenericModuleController plain;
  plain.init();
  tvtest::LogCapture log;
  plain.initMainApp();
  EXPECT_EQ(plain.viewcontroller->nibName(), "VKMGenericViewController");
  // The controller itself exists, as the name check above shows, but its outlets are empty. The
  // module's getters have to pass the null on.
  EXPECT_EQ(plain.statusbarView(), nullptr);
  EXPECT_EQ(plain.statusbarStandAloneView(), nullptr);
}

// Each case sets the process kind and the outlets, starts a fresh module and compares the pushes
// with the expected order. The extension case connects the menu-bar views and the alerts pane as
// well, yet expects only the five Today views, so the kind decides and not what the nib offers.
TEST_F(ModuleContract, WiresTheViewsOfTheProcessKindInOrder) {
  struct Case {
    const char* name;
    tv::process::Kind kind;
    NibOutlets outlets;
    QStringList wired;
  };
  NibOutlets both;
  both.xcodeBug = true;
  NibOutlets sparse;
  // Unset outlets have to be passed over without breaking the order of the rest.
  sparse.statusbar = sparse.alerts = false;
  const Case cases[] = {
      {"application", tv::process::Kind::Application, NibOutlets{}, {"statusbar", "compact", "expanded", "alerts"}},
      {"application, both panels",
       tv::process::Kind::Application,
       both,
       {"statusbar", "compact", "xcodeBug", "alerts"}},
      {"application, sparse", tv::process::Kind::Application, sparse, {"compact", "expanded"}},
      {"extension",
       tv::process::Kind::Extension,
       both,
       {"todayExpanded", "todayCompact", "todayMini", "todayTop5", "overview"}},
  };
  for (const Case& c : cases) {
    tv::process::setKind(c.kind);
    gOutlets = c.outlets;
    auto m = makeModule();
    // Drops whatever creating the module recorded, so that the comparison covers initMainApp
    // alone.
    takeEvents();
    m->initMainApp();
    // The wiring pushes once per view at once, then the model's binding once more.
    QStringList expected;
    for (const QString& v : c.wired) expected << "data " + v;
    // The list is expected twice over, not each view twice in a row. For the sparse case that is:
    // data compact, data expanded, data compact, data expanded.
    EXPECT_EQ(takeEvents(), expected + expected) << c.name;
    if (c.outlets.xcodeBug) {
      // Both panels connected: the getter shows one, the wiring feeds the other.
      EXPECT_EQ(m->statusbarStandAloneView(), m->viewcontroller->statusbarExpandedview()) << c.name;
    }
  }
}

TEST_F(ModuleContract, HandsTheSettingsToTheAlertsPaneFirst) {
  auto m = makeModule();
  m->initMainApp();
  takeEvents();
  // The alerts pane must have its id and the store before its loadPreferences, and the controller
  // loads only after that. The event text proves both, since it holds the id and "store".
  m->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  EXPECT_EQ(takeEvents(),
            QStringList({"alerts loadPreferences " + m->bundleIdentifier + " store", "controller loadPreferences"}));
  EXPECT_EQ(m->vkmPreferencesDefault(), VKMPreferencesForModules::standardUserDefaults());
  EXPECT_EQ(m->viewcontroller->vkmPreferencesDefault(), VKMPreferencesForModules::standardUserDefaults());
  EXPECT_EQ(m->preferenceNotificationView()->bundleIdentifier(), m->bundleIdentifier);
}

TEST_F(ModuleContract, ModelDataReachesEveryWiredViewFromTheRefreshThread) {
  auto m = makeModule();
  m->initMainApp();
  // The thread is joined before anything is checked, so the views must have their data by the time
  // updateModel returns; no event loop runs in between.
  std::thread refresh([&] { m->updateModel(); });
  refresh.join();
  const QVariantMap data = m->modelData();
  EXPECT_EQ(data.value("count").toInt(), 1);
  // A missing key would read as false too. The count of 1 checked above shows that the map really
  // came from the model.
  EXPECT_FALSE(data.value("main").toBool());
  EXPECT_EQ(m->statusbarView()->modelData(), data);
  EXPECT_EQ(m->statusbarCombinedView()->modelData(), data);
  EXPECT_EQ(m->preferenceNotificationView()->modelData(), data);
  auto* pane = qobject_cast<VKMGenericPreferencesModuleview*>(m->preferencesModuleView());
  ASSERT_TRUE(pane);
  EXPECT_TRUE(pane->modelData().isEmpty());  // the settings pane is not wired
  // The panel exists, since the nib connects it, but an application process does not feed the
  // Today views.
  EXPECT_TRUE(m->statusbarTodayCompactView()->modelData().isEmpty());
}

TEST_F(ModuleContract, ARefreshNeverOverlapsTheRunningOne) {
  auto m = makeModule();
  m->initMainApp();
  // Starts with no permits, so the first refresh blocks inside the model.
  QSemaphore gate;
  m->model()->gate = &gate;

  std::thread first([&] { m->updateModel(); });
  // Without this wait the call below could win the claim itself and then block the test's own
  // thread on the closed gate, with nobody left to release it.
  ASSERT_TRUE(tvtest::waitFor([&] { return m->model()->started == 1; }));
  m->updateModel();  // the next tick: skipped
  m->updateViews();  // that tick's view update must not release the running refresh
  EXPECT_TRUE(m->isProcessing());
  m->updateModel();  // so the tick after is skipped too
  EXPECT_EQ(m->model()->started, 1);

  gate.release();
  first.join();
  EXPECT_TRUE(m->isProcessing());  // until its own view update
  m->updateViews();
  EXPECT_FALSE(m->isProcessing());
  // The next refresh runs on this thread and would block for good at the gate, so its permit is
  // put there beforehand.
  gate.release();
  m->updateModel();
  EXPECT_EQ(m->model()->started, 2);
  m->updateViews();

  // Many threads racing for one module: one refresh at a time.
  m->model()->gate = nullptr;
  std::vector<std::thread> racers;
  // Eight threads make 200 attempts each, 1600 in all. Many are skipped, and a thread may call
  // updateViews after a skipped refresh; even then no second refresh may enter while one is
  // running.
  for (int i = 0; i < 8; ++i)
    racers.emplace_back([&] {
      for (int j = 0; j < 200; ++j) {
        m->updateModel();
        m->updateViews();
      }
    });
  for (auto& t : racers) t.join();
  EXPECT_EQ(m->model()->maxRunning, 1);
}

TEST_F(ModuleContract, LocalizesFromTheBundleOfTheSubclass) {
  auto m = makeModule();
  EXPECT_EQ(m->VKMLoc("Anything"), "Anything");  // the test program has no tables

  tv::Bundle* demo = tv::Bundle::bundleWithPath(rt::demoBundlePath());
  ASSERT_TRUE(demo->load());
  // No init call is needed here: the object that create returns already has its bundle id and its
  // model, as the checks below rely on. The caller owns it.
  std::unique_ptr<QObject> principal(tv::ClassRegistry::create(demo->principalClass()));
  auto* module = qobject_cast<VKMGenericModuleController*>(principal.get());
  ASSERT_TRUE(module);
  EXPECT_EQ(module->bundleIdentifier, "com.brantholm.vkmDemo");
  EXPECT_EQ(module->VKMLoc("DemoDisplayName"), "Demo");
  EXPECT_EQ(module->VKMLoc("Missing key"), "Missing key");
  // The model looks up strings in the same bundle as its module, not in that of the test program.
  EXPECT_EQ(module->modulemodelobj->VKMLoc("ukn"), "dmo");
}

TEST_F(ModuleContract, DemoRunsAsAWidgetDrivesIt) {
  // Each settings change below asks for a widget reload 5 s later. On a clock
  // of the test's own it never comes: on the system's it reached whichever
  // test ran then (the widget-reload tests heard an "all" nobody asked for).
  tv::ManualClock clock;
  const tvtest::ScopedClock scopedClock(clock);
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setExtensionPointIdentifier("com.apple.widgetkit-extension");
  VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
  // Stored before the module exists, so the label can reach the view controller only through the
  // load that the settings hand-over starts.
  store->setObject(QStringLiteral("first"), "label", "com.brantholm.vkmDemo");

  tv::Bundle* demo = tv::Bundle::bundleWithPath(rt::demoBundlePath());
  ASSERT_TRUE(demo->load());
  std::unique_ptr<QObject> principal(tv::ClassRegistry::create(demo->principalClass()));
  ASSERT_TRUE(tv::responds(principal.get(), "statusbarView"));
  // The calls go by name through a plain QObject, as for a host that does not know the module's
  // class. The order matters: initMainApp makes the views and controller that the settings are
  // then handed to.
  tv::perform(principal.get(), "initMainApp");
  tv::perform(principal.get(), "setVkmPreferencesDefault", {QVariant::fromValue(store)});
  auto* module = qobject_cast<VKMGenericModuleController*>(principal.get());
  ASSERT_TRUE(module);
  QObject* vc = module->viewcontroller.get();
  EXPECT_EQ(vc->property("label").toString(), "first");
  EXPECT_TRUE(module->preferenceNotificationView()->isWidgetBS());

  // The widget asks for an entry on its own thread.
  std::thread entry([&] {
    tv::perform(principal.get(), "updateModel");
    tv::perform(principal.get(), "updateViews");
  });
  entry.join();
  // The update was requested on the entry thread but has to run on the main one, so it may still
  // be queued after the join. waitFor gives it the chance to run.
  ASSERT_TRUE(tvtest::waitFor([&] { return vc->property("viewUpdates").toInt() == 1; }));
  EXPECT_TRUE(vc->property("viewsOnMainThread").toBool());
  const QVariantMap data = tv::perform(principal.get(), "modelData").toMap();
  EXPECT_EQ(data.value("refreshes").toInt(), 1);
  EXPECT_FALSE(data.value("modelOnMainThread").toBool());
  EXPECT_EQ(module->statusbarTodayCompactView()->modelData(), data);
  EXPECT_TRUE(module->statusbarView()->modelData().isEmpty());  // no menu-bar view in a widget
  EXPECT_EQ(tv::perform(principal.get(), "vkmPreferencesDefault").value<QObject*>(), store);

  // A settings change announced by the widget bridge reloads the settings.
  store->setObject(QStringLiteral("second"), "label", "com.brantholm.vkmDemo");
  // The hand-over above has already loaded the settings, so the check is on the increase and not
  // on a fixed count.
  const int loads = vc->property("preferencesLoads").toInt();
  tv::NotificationCenter::defaultCenter().post("VKMTodaySettingsChangedReceived");
  EXPECT_EQ(vc->property("preferencesLoads").toInt(), loads + 1);
  EXPECT_EQ(vc->property("label").toString(), "second");
  // The change's reload is asked for on the main queue: on this clock still.
  tvtest::settle();
  EXPECT_GE(clock.pendingTimers(), 1);
}

TEST_F(ModuleContract, TwoBundlesOfOneIdEachLoadTheirOwnNib) {
  QTemporaryDir dir;
  // Keeps the first module alive while the second loads, so that both bundles of the one id are in
  // use together. Declared after dir, the modules are also destroyed before the folder is removed.
  std::vector<std::unique_ptr<QObject>> modules;
  for (const char* folder : {"first", "second"}) {
    tv::Bundle* b = tv::Bundle::bundleWithPath(rt::copyDemoBundle(dir.path() + "/" + folder, "vkmDemo"));
    ASSERT_TRUE(b->load());
    modules.emplace_back(tv::ClassRegistry::create(b->principalClass()));
    auto* m = qobject_cast<VKMGenericModuleController*>(modules.back().get());
    ASSERT_TRUE(m);
    m->initMainApp();
    EXPECT_EQ(m->bundleIdentifier, "com.brantholm.vkmDemo");
    EXPECT_TRUE(m->statusbarView()) << folder;
    // Both bundles share an id, so a lookup by id could return the other one's nib. Comparing the
    // bundle pointers tells them apart.
    EXPECT_EQ(m->viewcontroller->nibBundle(), b) << folder;
  }
}

class ClearingPanel : public VKMGenericStatusbarCompactExpandedView {
 public:
  void clearView() override { ++clears; }
  int clears = 0;
};

TEST_F(ModuleContract, PanelsClearWhenTakenOut) {
  QWidget window;
  auto* panel = new ClearingPanel;
  panel->setParent(&window);
  QPointer<QWidget> alive(panel);
  // Takes the panel out of its parent, which until then would have deleted it. From here on the
  // test owns it, hence the delete below.
  panel->removeFromSuperview();
  EXPECT_EQ(panel->parentWidget(), nullptr);
  EXPECT_EQ(panel->clears, 1);
  EXPECT_FALSE(panel->isVisible());
  delete panel;
  EXPECT_FALSE(alive);

  auto m = makeModule();
  // An empty value counts as every view being visible.
  m->notificationInforModelOfVisibleViews(QVariant());
  EXPECT_TRUE(m->modulemodelobj->isStatusViewVisible());
  EXPECT_TRUE(m->modulemodelobj->isStatusCompactViewVisible());
  EXPECT_TRUE(m->modulemodelobj->isStatusExpandedViewVisible());
  EXPECT_TRUE(m->modulemodelobj->isNotificationCenterViewVisible());
}

TEST_F(ModuleContract, InitNCAppMakesTheNotificationCentreController) {
  auto m = makeModule();
  tvtest::LogCapture log;  // no nib of that name in the test program
  m->initNCApp();
  ASSERT_TRUE(m->ncviewcontroller);
  EXPECT_EQ(m->ncviewcontroller->bundleIdentifier(), m->bundleIdentifier);
  EXPECT_EQ(m->moduleUsed, 1);
  // As with the main controller, a missing nib still leaves a working controller object, only
  // without its view.
  EXPECT_EQ(m->notificationCenterView(), nullptr);
}

}  // namespace

#include "ModuleContractTest.moc"
