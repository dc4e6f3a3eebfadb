// The shape every widget extension shares: the timeline's dates, the providers'
// refreshes, the one shared model, the views by family, the configurations and
// bundle, the kinds table and reload requests reaching a window.
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Clock.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgetcommon/VKMWidgetCommon.h"
#include "widgetcommon/YRGroupWidgetCenter.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/ProviderWithIntent.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRTimeLineBuilder.h"
#include "widgets/shared/YRWidgetKinds.h"
#include "widgets/shared/YRWidgetMain.h"
#include "widgets/shared/YRWidgetView.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

using tv::WidgetFamily;
// This is 1,800,000,000 seconds after the Unix epoch, 2027-01-15 08:00:00 UTC. Whole and quarter
// seconds added to it are exact in a double, so the tests can compare dates with EXPECT_EQ.
constexpr double T = 1'800'000'000.0;

// A manual clock whose every reading is a quarter second later than the last.
class TickingClock : public tv::ManualClock {
 public:
  using tv::ManualClock::ManualClock;
  // The first reading is the set time unshifted, the second is 0.25 s later and the third 0.5 s,
  // so a date's fraction tells which reading it was computed from.
  double now() const override {
    const double n = tv::ManualClock::now() + 0.25 * reads_;
    ++reads_;
    return n;
  }

 private:
  // Mutable because now() is const yet has to count its own calls.
  mutable int reads_ = 0;
};

// A model that keeps the module's dictionary as it was at its last fill.
class KeepingModel : public YRCommonWidget {
 public:
  explicit KeepingModel(std::unique_ptr<YRCommonWidgetObjc> bridge) : YRCommonWidget(std::move(bridge)) {}
  void init() override { ++inits; }
  // Copies the dictionary by value, so a later refresh of the module leaves kept alone until the
  // next fill. Tests compare fills with the bridge's refresh count to tell a model that read again
  // from a module that gathered new data.
  void updateData() override {
    kept = objcShortcut->modelData();
    ++fills;
  }
  QVariantMap kept;
  int inits = 0, fills = 0;
};

class WidgetTimeline : public tvtest::HomeTest {
 protected:
  QTemporaryDir data;
  QString dataFile(const QString& name) const { return data.filePath(name + ".plist"); }
  // ASSERT_TRUE leaves just this helper: on a failed write the test is marked failed, but its
  // caller goes on.
  void writeData(const QString& name, const QVariantMap& map) const {
    ASSERT_TRUE(tv::plist::writeFile(dataFile(name), map));
  }
  // The name picks both the module and its data file, so writeData() with the same name feeds this
  // model. The file need not be there: several tests build a model without writing one. The caller
  // owns the model and must keep it alive as long as a provider or view points at it.
  std::unique_ptr<KeepingModel> model(const QString& name = "vkmMEM") {
    auto bridge = wt::makeBridge(name, QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
    wt::setModelDataFile(*bridge, dataFile(name));
    return std::make_unique<KeepingModel>(std::move(bridge));
  }
};

TEST_F(WidgetTimeline, BuilderReadsTheClockTwice) {
  TickingClock clock{T};
  const YRTimeLineDefinition d = [&] {
    // The ticking clock is installed for this call alone. It is taken out when the lambda returns,
    // before the results are checked.
    tvtest::ScopedClock useClock(clock);
    return YRTimeLineBuilder::buildDefinition();
  }();
  // The reload date comes from the first reading, T, plus 60 s. The entries start from the second
  // reading, T + 0.25, and follow 20 s apart.
  EXPECT_EQ(d.nextReload, T + 60);
  EXPECT_EQ(d.timeLineDates, (std::vector<double>{T + 0.25, T + 20.25, T + 40.25}));
}

TEST_F(WidgetTimeline, TimelineSnapshotsAndPlaceholderRefreshAsTheyShould) {
  writeData("vkmMEM", {{"memWired", 1.0}});
  auto m = model();
  // The provider is given a plain pointer, so the model is declared first and is destroyed after
  // it.
  Provider provider(m.get());
  tv::ManualClock clock{T};
  tvtest::ScopedClock useClock(clock);

  // A placeholder shows what the model holds and asks the module nothing.
  const SimpleEntry placeholder = provider.placeholder({});
  EXPECT_EQ(placeholder.widgetModel, m.get());
  EXPECT_EQ(placeholder.date, T);
  EXPECT_EQ(wt::refreshes(*m->objcShortcut), 0);
  EXPECT_EQ(m->fills, 0);

  // Empty until the completion runs, which lets the next assertion show that getTimeline()
  // answered before it returned.
  std::optional<tv::Timeline<SimpleEntry>> timeline;
  provider.getTimeline({}, [&](tv::Timeline<SimpleEntry> t) { timeline = std::move(t); });
  ASSERT_TRUE(timeline) << "called before returning";
  ASSERT_EQ(timeline->entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The manual clock stands still, so both of the builder's readings are T and the dates are T,
    // T + 20 and T + 40, without the quarter second.
    EXPECT_EQ(timeline->entries[i].date, T + 20.0 * double(i));
    EXPECT_EQ(timeline->entries[i].widgetModel, m.get()) << "every entry refers to the one model";
  }
  EXPECT_EQ(timeline->policy.kind, tv::TimelineReloadPolicy::Kind::After);
  EXPECT_EQ(timeline->policy.date, T + 60);
  EXPECT_EQ(wt::refreshes(*m->objcShortcut), 1);
  EXPECT_EQ(m->kept.value("memWired").toDouble(), 1.0);
  tv::WidgetHost::drainMainQueue();  // the module's view update ends its refresh

  int snapshots = 0;
  for (int i = 0; i < 2; ++i) {
    provider.getSnapshot({}, [&](SimpleEntry e) {
      ++snapshots;
      EXPECT_EQ(e.widgetModel, m.get());
    });
    // Drained after each snapshot, because a module whose view update is still queued counts as
    // busy and would skip the next refresh.
    tv::WidgetHost::drainMainQueue();
  }
  EXPECT_EQ(snapshots, 2);
  // One refresh for the timeline and one for each of the two snapshots.
  EXPECT_EQ(wt::refreshes(*m->objcShortcut), 3);

  // A busy module skips the refresh: the model keeps the previous values.
  writeData("vkmMEM", {{"memWired", 2.0}});
  // The file now says 2.0, but the held module does not read it, so the model is filled from the
  // old 1.0. The fills so far are one for the timeline, two for the snapshots and this one, which
  // makes 4.
  wt::setHeldBusy(*m->objcShortcut, true);
  provider.getSnapshot({}, [](SimpleEntry) {});
  EXPECT_EQ(m->kept.value("memWired").toDouble(), 1.0);
  EXPECT_EQ(m->fills, 4) << "the model still reads; it reads the previous values";
  wt::setHeldBusy(*m->objcShortcut, false);
  // Lets queued work finish before the next snapshot, whose refresh has to go through for 2.0 to
  // arrive.
  tv::WidgetHost::drainMainQueue();
  provider.getSnapshot({}, [](SimpleEntry) {});
  EXPECT_EQ(m->kept.value("memWired").toDouble(), 2.0);
}

TEST_F(WidgetTimeline, IntentEntriesCarryTheirIntent) {
  struct Choice {
    QString devices;
  };
  auto m = model();
  ProviderWithIntent<Choice> provider(m.get());
  // A placeholder is asked for without an intent, so it carries a default Choice. The any_cast
  // throws if the entry holds another type, so the stored type is checked too.
  EXPECT_TRUE(std::any_cast<Choice>(provider.placeholder({}).configuration).devices.isEmpty());
  std::optional<tv::Timeline<SimpleEntry>> timeline;
  provider.getTimeline(Choice{"mouse"}, {}, [&](tv::Timeline<SimpleEntry> t) { timeline = std::move(t); });
  ASSERT_TRUE(timeline);
  for (const SimpleEntry& e : timeline->entries) EXPECT_EQ(std::any_cast<Choice>(e.configuration).devices, "mouse");
  // The three entries come from a single refresh; the intent does not add one.
  EXPECT_EQ(wt::refreshes(*m->objcShortcut), 1);
  tv::WidgetHost::drainMainQueue();
}

// One model type per test of the shared model: it is made once per process.
class ConcurrentModel : public KeepingModel {
 public:
  explicit ConcurrentModel(std::unique_ptr<YRCommonWidgetObjc> bridge) : KeepingModel(std::move(bridge)) {
    // Counted in the constructor, so a second instance shows even if it is thrown away at once.
    ++made;
  }
  // Static so that it counts across instances, and atomic so that constructions on different
  // threads would still be counted right.
  static inline std::atomic<int> made{0};
};

TEST_F(WidgetTimeline, ConcurrentFirstAccessesMakeOneModelAndLoadOnce) {
  std::atomic<int> bridges{0};
  // The factory refers to a local counter, so it has to be taken out again before this test
  // returns.
  setSharedWidgetBridgeFactory([&bridges] {
    ++bridges;
    return wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  });
  // Sized before the threads start and not resized after, so each thread can write its own element
  // without a lock.
  std::vector<ConcurrentModel*> seen(6, nullptr);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      seen[i] = sharedWidgetModel<ConcurrentModel>();
      ++done;
    });
  // The model is made on the main thread, which keeps running meanwhile.
  EXPECT_TRUE(tvtest::waitFor([&] { return done == int(seen.size()); }));
  // Joined after the wait, not in place of it: a join blocks the main thread, and the first access
  // needs that thread to make the model.
  for (auto& t : threads) t.join();
  setSharedWidgetBridgeFactory(nullptr);
  // With the factory already gone, this seventh access has to find the model the threads were
  // given.
  ConcurrentModel* model = sharedWidgetModel<ConcurrentModel>();
  for (ConcurrentModel* m : seen) EXPECT_EQ(m, model);
  EXPECT_EQ(ConcurrentModel::made, 1);
  EXPECT_EQ(bridges, 1);
  EXPECT_EQ(model->inits, 1);
  EXPECT_EQ(model->fills, 1) << "made with one refresh and one fill";
  EXPECT_EQ(wt::refreshes(*model->objcShortcut), 1);
  // The bridge belongs to the main thread although the first request came from a worker.
  EXPECT_EQ(model->objcShortcut->thread(), QCoreApplication::instance()->thread());
  tv::WidgetHost::drainMainQueue();
}

TEST_F(WidgetTimeline, ViewsByFamilyAndAnotherFamilyDrawsNothing) {
  auto m = model();
  // Large is left unset on purpose: the checks below need a family without a view.
  YRWidgetViews views;
  views.small = [](const YRCommonWidget&) { return tv::ui::ColorView(Qt::red); };
  views.medium = [](const YRCommonWidget&) { return tv::ui::ColorView(Qt::green); };
  views.circleSmall = [](const YRCommonWidget&) { return tv::ui::ColorView(Qt::blue); };
  // At scale 1 a point is a pixel, and (50, 50) lies inside even the smallest family, 170 by 170.
  auto pixel = [](const tv::ui::View& v, WidgetFamily f) {
    return tv::ui::render(v, tv::widgetFamilySize(f), 1.0).pixelColor(50, 50);
  };
  EXPECT_EQ(pixel(YRWidgetView{*m, WidgetFamily::Small, views}.body(), WidgetFamily::Small), QColor(Qt::red));
  EXPECT_EQ(pixel(YRWidgetView{*m, WidgetFamily::Medium, views}.body(), WidgetFamily::Medium), QColor(Qt::green));
  EXPECT_EQ(pixel(YRWidgetView{*m, WidgetFamily::Large, views}.body(), WidgetFamily::Large).alpha(), 0)
      << "no large view in this extension";
  EXPECT_EQ(pixel(YRWidgetView{*m, WidgetFamily::ExtraLarge, views}.body(), WidgetFamily::ExtraLarge).alpha(), 0);
  // The circle view takes circleSmall even when told Medium; the result is then rendered at the
  // small size.
  EXPECT_EQ(pixel(YRWidgetCircleView{*m, WidgetFamily::Medium, views}.body(), WidgetFamily::Small),
            QColor(Qt::blue));

  // Through the configuration too: nothing drawn, not even the background.
  VKM_Widget_Regular regular(*YRWidgetKindsFor("Memory"), m.get(), views);
  const tv::WidgetEntry entry{T, std::any(SimpleEntry{T, m.get(), {}})};
  const QImage other = tv::WidgetHost::render(regular, entry, WidgetFamily::ExtraLarge, 1.0);
  // Looks at every seventh pixel both ways and stops at the first one drawn. An image of 748 by
  // 382 takes 107 × 55 = 5,885 looks instead of 285,736.
  bool blank = true;
  for (int y = 0; y < other.height() && blank; y += 7)
    for (int x = 0; x < other.width() && blank; x += 7) blank = other.pixelColor(x, y).alpha() == 0;
  EXPECT_TRUE(blank);
  EXPECT_EQ(tv::WidgetHost::render(regular, entry, WidgetFamily::Small, 1.0).pixelColor(85, 85), QColor(Qt::red));
}

TEST(WidgetKinds, TheTableOfEveryExtension) {
  struct Row {
    const char* word;
    const char* kind;
    QList<WidgetFamily> regular;
    const char* circle;
    // Left empty where the extension has no circle widget, as for Network and Cpu.
    QList<WidgetFamily> circleFamilies;
  };
  using F = WidgetFamily;
  const Row rows[] = {
      {"Bluetooth", "com.brantholm.vkm.bt2", {F::Small, F::Medium, F::Large}, "com.brantholm.vkm.bt2.circle",
       {F::Small, F::Medium}},
      {"Battery", "com.brantholm.vkm.bat", {F::Small, F::Medium}, "com.brantholm.vkm.bat.circle", {F::Small}},
      {"Temperature", "com.brantholm.vkm.tmp", {F::Small, F::Medium, F::Large}, "com.brantholm.vkm.tmp.circle",
       {F::Small}},
      {"Disk", "com.brantholm.vkm.disk", {F::Small, F::Medium, F::Large}, "com.brantholm.vkm.disk.circle", {F::Small}},
      {"Network", "com.brantholm.vkm.net", {F::Small, F::Medium}, "", {}},
      {"Cpu", "com.brantholm.vkm.cpu", {F::Small, F::Medium}, "", {}},
      {"Memory", "com.brantholm.vkm.mem", {F::Small, F::Medium}, "com.brantholm.vkm.mem.circle", {F::Small}},
  };
  // The loop below would not notice a table entry missing from these rows, so the sizes are
  // compared first.
  ASSERT_EQ(YRWidgetKindsTable().size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const YRWidgetKinds* k = YRWidgetKindsFor(r.word);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->regularKind, r.kind);
    // List equality depends on order, so the families must also come in the order written in the
    // row.
    EXPECT_EQ(k->regularFamilies, r.regular);
    EXPECT_EQ(k->circleKind, r.circle);
    EXPECT_EQ(k->circleFamilies, r.circleFamilies);
    EXPECT_EQ(k->displayName, QStringLiteral("VKM ") + r.word);
    EXPECT_EQ(k->description, QStringLiteral("Tally Vane %1 module.").arg(r.word));
    // Network is the one row expected to have no regular background.
    EXPECT_EQ(k->regularBackground, QString(r.word) != "Network");
  }
  EXPECT_EQ(YRWidgetKindsFor("Bluetooth")->circleDescription,
            "Tally Vane Bluetooth module. While editing, click on the widget once to select the list of devices to "
            "be shown.");
  EXPECT_EQ(YRWidgetKindsFor("Memory")->circleDescription, "Tally Vane Memory module.");
  // An unknown word gives null, not a default entry, so callers have to check before using the
  // result.
  EXPECT_FALSE(YRWidgetKindsFor("Printer"));
}

// A widget's window is named for the module it shows, as its title row is,
// not by the configurations' "VKM Memory".
TEST_F(WidgetTimeline, TheWindowIsTitledWithTheModulesDisplayName) {
  // Making the model brings in the module's bundle, which the title is looked up from.
  auto m = model();
  ASSERT_TRUE(m->objcShortcut->module());
  EXPECT_EQ(YRWidgetWindowTitle("vkmMEM"), QStringLiteral("Memory \u2014 Tally Vane"));
  EXPECT_EQ(YRWidgetWindowTitle("vkmNoSuchModule"), QString());  // no such bundle loaded
  EXPECT_EQ(YRWidgetWindowTitle(QString()), QString());
}

TEST_F(WidgetTimeline, ReloadRequestsOfTheApplicationReachTheWindow) {
  // The application's side: its reload object and the group back-end.
  tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
  VKMWidgetCommon reloader;
  auto m = model();
  YRWidgetViews views;
  views.medium = [](const YRCommonWidget&) { return tv::ui::ColorView(Qt::gray); };
  // The bundle gets this pointer through its lambda; the model is declared before the host and so
  // outlives it.
  YRCommonWidget* shared = m.get();
  tv::WidgetHost host(std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor("Memory"), [shared] { return shared; }, views));
  ASSERT_EQ(host.widgets().size(), 2u);
  // Memory's circle widget offers small alone, so a medium window holds just the regular widget
  // and starts with one timeline request.
  ASSERT_TRUE(host.showWindow(WidgetFamily::Medium, nullptr));
  YRObserveWidgetReloads(host);
  EXPECT_EQ(host.timelineRequests(), 1);

  // The counts are running totals. From 1, the request for every widget makes 2, the cpu and
  // circle kinds leave it at 2 because the window shows neither, and the memory kind makes 3.
  struct Case {
    QString kind;  // of the request; empty for every widget
    int requests;  // the window's timeline requests afterwards
  };
  const Case cases[] = {{"", 2}, {"com.brantholm.vkm.cpu", 2}, {"com.brantholm.vkm.mem.circle", 2},
                        {"com.brantholm.vkm.mem", 3}};
  for (const Case& c : cases) {
    BSWidget::reloadBSWidget(c.kind);
    if (c.requests > host.timelineRequests()) {
      EXPECT_TRUE(tvtest::waitFor([&] { return host.timelineRequests() == c.requests; })) << c.kind.toStdString();
    }
    // Spun even when the expected count is already there, so that a surplus or unwanted request
    // has time to show.
    tvtest::spin(300);
    EXPECT_EQ(host.timelineRequests(), c.requests) << c.kind.toStdString();
  }
  // The shared centre is process-wide, so it is put back for the tests that follow.
  tv::WidgetCenter::setShared(nullptr);
}

}  // namespace
