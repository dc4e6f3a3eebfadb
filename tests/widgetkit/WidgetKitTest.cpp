// The widget kit and its host: families, rendering, the render run and its
// index, warm-up, and the window that follows timelines and reload requests,
// all on a manual clock.
#include "platform/core/Clock.h"
#include "platform/gui/Appearance.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/TestSupport.h"
#include "tests/widgetkit/FakeWidgets.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tv::WidgetFamily;
using fakewidgets::Probe;
using fakewidgets::Provider;

// 2027-01-15 08:00:00 UTC in seconds since the Unix epoch, the date that the index test expects in
// its text form.
constexpr double T = 1'800'000'000.0;

// Puts a manual clock in place for each test, so time moves only when a test advances it. The two
// probes keep the calls of the regular and the circle widget apart, and with them the overlaps,
// since a probe tracks one queued refresh.
class WidgetKit : public ::testing::Test {
 protected:
  tv::ManualClock clock{T};
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  std::shared_ptr<Probe> circleProbe = std::make_shared<Probe>();
  void SetUp() override { tv::Clock::setCurrent(&clock); }
  // Queued work is run while the manual clock is still installed. The clock is then taken out
  // before this fixture, which owns it, is destroyed.
  void TearDown() override {
    tv::WidgetHost::drainMainQueue();
    tv::Clock::setCurrent(nullptr);
  }

  // A regular widget (small, medium) and a circle widget (small), as the
  // memory extension has.
  std::unique_ptr<tv::WidgetHost> host(Provider regular = {}, Provider circle = {}) {
    // A provider without a probe would crash at its first refresh, so the fixture's own is filled
    // in. A test that brings a probe keeps it.
    if (!regular.probe) regular.probe = probe;
    if (!circle.probe) circle.probe = circleProbe;
    // The makers hold copies of the providers, but the copies share the probe, so the test sees
    // the counts of the widgets the host makes.
    auto bundle = std::make_unique<fakewidgets::Bundle>(std::vector<std::function<std::unique_ptr<tv::Widget>()>>{
        [regular] { return fakewidgets::make("k.regular", {WidgetFamily::Small, WidgetFamily::Medium}, regular); },
        [circle] { return fakewidgets::make("k.circle", {WidgetFamily::Small}, circle); }});
    return std::make_unique<tv::WidgetHost>(std::move(bundle));
  }
};

TEST(WidgetFamilies, SizesNamesAndParsing) {
  struct Case {
    WidgetFamily family;
    QSizeF size;
    const char* name;
  };
  const Case cases[] = {{WidgetFamily::Small, {170, 170}, "small"},
                        {WidgetFamily::Medium, {364, 170}, "medium"},
                        {WidgetFamily::Large, {364, 382}, "large"},
                        {WidgetFamily::ExtraLarge, {748, 382}, "extraLarge"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tv::widgetFamilySize(c.family), c.size) << c.name;
    EXPECT_EQ(tv::widgetFamilyName(c.family), QString::fromLatin1(c.name));
    // Parsing ignores case: "EXTRALARGE" finds the family whose name is written "extraLarge".
    EXPECT_EQ(tv::widgetFamilyNamed(QString::fromLatin1(c.name).toUpper()), c.family);
  }
  // Unknown and null names give no family instead of falling back to one.
  EXPECT_FALSE(tv::widgetFamilyNamed(QStringLiteral("huge")));
  EXPECT_FALSE(tv::widgetFamilyNamed(QString()));
}

TEST_F(WidgetKit, RenderDrawsContentInPointsWithClearCorners) {
  auto h = host();
  tv::Widget& w = *h->widget("k.regular");
  // The value 77 paints the colour (77, 100, 50), which the pixel checks look for.
  const tv::WidgetEntry entry{T, std::any(fakewidgets::Entry{T, 77})};
  const QImage small = tv::WidgetHost::render(w, entry, WidgetFamily::Small, 2.0);
  // Small is 170 points square, which at scale 2 makes 340 pixels.
  EXPECT_EQ(small.size(), QSize(340, 340));
  EXPECT_EQ(small.devicePixelRatio(), 2.0);
  EXPECT_EQ(probe->lastContentSize, QSizeF(170, 170)) << "content is given points, not pixels";
  EXPECT_EQ(small.pixelColor(170, 170), fakewidgets::colorOf(77));
  EXPECT_EQ(small.pixelColor(0, 0).alpha(), 0) << "the corner lies outside the rounded surface";
  EXPECT_EQ(small.pixelColor(339, 339).alpha(), 0);
  EXPECT_EQ(small.pixelColor(170, 1), fakewidgets::colorOf(77)) << "edges between the corners are kept";

  // A buffer of the right size is drawn into again; another size is replaced.
  const QImage medium = tv::WidgetHost::render(w, entry, WidgetFamily::Medium, 2.0, small);
  // The small image was passed as the buffer. It is 340 wide where 364 × 2 = 728 is needed, so a
  // new image takes its place.
  EXPECT_EQ(medium.size(), QSize(728, 340));
  EXPECT_EQ(probe->lastContentSize, QSizeF(364, 170));

  // An entry another provider made draws nothing.
  const tv::WidgetEntry foreign{T, std::any(42)};
  const QImage empty = tv::WidgetHost::render(w, foreign, WidgetFamily::Small, 1.0);
  // The value is an int and not the provider's own entry type, so even the centre stays clear.
  EXPECT_EQ(empty.pixelColor(85, 85).alpha(), 0);
}

TEST_F(WidgetKit, ListingNamesKindsFamiliesAndDescriptions) {
  auto h = host();
  EXPECT_EQ(h->listing(),
            QStringLiteral("k.regular\tFake k.regular\tFake widget.\tsmall,medium\n"
                           "k.circle\tFake k.circle\tFake widget.\tsmall\n"));
}

TEST_F(WidgetKit, RenderAllCallsEachProviderOnceAndDrawsEveryFamily) {
  auto h = host();
  QTemporaryDir dir;
  QString error;
  QStringList files;
  ASSERT_TRUE(h->renderAll(dir.path() + "/out", 2.0, &error, &files)) << error.toStdString();

  // One call to each provider method serves both families: the same entry is drawn at small and at
  // medium.
  EXPECT_EQ(probe->placeholders, 1);
  EXPECT_EQ(probe->snapshots, 1);
  EXPECT_EQ(probe->timelines, 1);
  EXPECT_EQ(probe->overlaps, 0) << "the main queue ran between provider calls";
  EXPECT_FALSE(probe->queued);

  // regular: (placeholder + snapshot + 3 entries) x 2 families; circle: 5 x 1.
  EXPECT_EQ(files.size(), 10 + 5 + 1);
  const QDir out(dir.path() + "/out");
  // Timeline entries are numbered from 0 in the file names, so this is the third one.
  const QImage medium(out.filePath("k.regular-timeline2-medium.png"));
  EXPECT_EQ(medium.size(), QSize(728, 340));
  // The placeholder shows what the provider held before any refresh.
  EXPECT_EQ(QImage(out.filePath("k.regular-placeholder-small.png")).pixelColor(170, 170), fakewidgets::colorOf(0));
  // The snapshot's refresh raised the value from 0 to 1 and the timeline's raised it to 2, so the
  // red channel shows which call an image came from.
  EXPECT_EQ(QImage(out.filePath("k.regular-snapshot-small.png")).pixelColor(170, 170), fakewidgets::colorOf(1));
  EXPECT_EQ(QImage(out.filePath("k.regular-timeline0-small.png")).pixelColor(170, 170), fakewidgets::colorOf(2));

  QFile indexFile(out.filePath("index.json"));
  ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly));
  const QJsonObject index = QJsonDocument::fromJson(indexFile.readAll()).object();
  EXPECT_EQ(index["scale"].toDouble(), 2.0);
  const QJsonArray widgets = index["widgets"].toArray();
  ASSERT_EQ(widgets.size(), 2);
  const QJsonObject regular = widgets[0].toObject();
  EXPECT_EQ(regular["kind"].toString(), "k.regular");
  EXPECT_EQ(regular["families"].toArray(), QJsonArray({"small", "medium"}));
  const QJsonObject timeline = regular["timeline"].toObject();
  const QJsonArray entries = timeline["entries"].toArray();
  ASSERT_EQ(entries.size(), 3);
  // The first entry is dated T. The third is 40 s later, and the reload date, T + 60, reads as
  // 08:01:00.
  EXPECT_EQ(entries[0].toObject()["date"].toString(), "2027-01-15T08:00:00.000Z");
  EXPECT_EQ(entries[2].toObject()["date"].toString(), "2027-01-15T08:00:40.000Z");
  EXPECT_EQ(entries[1].toObject()["files"].toObject()["medium"].toString(), "k.regular-timeline1-medium.png");
  EXPECT_EQ(timeline["reload"].toObject(),
            QJsonObject({{"policy", "after"}, {"date", "2027-01-15T08:01:00.000Z"}}));
  // The circle widget supports small alone, so its files have no entry for medium.
  EXPECT_FALSE(widgets[1].toObject()["snapshot"].toObject()["files"].toObject().contains("medium"));
}

TEST_F(WidgetKit, RenderAllWaitsForLateCompletionsAndFailsWithoutThem) {
  Provider late;
  // The snapshot's answer is queued on the main thread, so renderAll() has to keep running that
  // queue while it waits.
  late.asyncSnapshot = true;
  auto h = host(late);
  QTemporaryDir dir;
  QString error;
  EXPECT_TRUE(h->renderAll(dir.path(), 1.0, &error)) << error.toStdString();

  Provider silent;
  // This widget is made without host(), which would have filled in the probe, so it is set by
  // hand.
  silent.probe = probe;
  // Held through a shared pointer, because the provider is copied into the widget and the test has
  // to reach the same list of completions.
  silent.heldTimelines = std::make_shared<std::vector<std::function<void(tv::Timeline<fakewidgets::Entry>)>>>();
  auto w = fakewidgets::make("k.silent", {WidgetFamily::Small}, silent);
  // The completion is stored and not called, so the wait runs out and no timeline comes back.
  EXPECT_FALSE(tv::WidgetHost::timelineOf(*w, {}, 50));
  // An answer after the wait gave up changes nothing.
  (*silent.heldTimelines)[0](tv::Timeline<fakewidgets::Entry>{});

  // A plain file stands where a folder is needed, so the output folder below it cannot be made.
  const QString blocked = dir.path() + "/file";
  tvtest::writeFile(blocked, "not a folder");
  EXPECT_FALSE(h->renderAll(blocked + "/out", 1.0, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(WidgetKit, WarmUpRefreshesAtOnceAndEveryInterval) {
  auto h = host();
  // The clock moves while the warm-up's event loop runs (a real timer: a
  // zero-time one is queued work the first round would already run).
  QTimer::singleShot(5, [this] {
    // The clock goes to T + 1.5, T + 3.0 and T + 4.0. The first two steps each bring a refresh,
    // and the last passes the end at 3.2 s, which lets warmUp() return.
    for (double step : {1.5, 1.5, 1.0}) clock.advance(step);
  });
  EXPECT_EQ(h->warmUp(3.2), 3);  // at 0, 1.5 and 3.0 s
  EXPECT_EQ(probe->snapshots, 3);
  EXPECT_EQ(circleProbe->snapshots, 3);
  EXPECT_EQ(probe->overlaps, 0);
  // The warm-up leaves no timer behind that could refresh again later.
  EXPECT_EQ(clock.pendingTimers(), 0);
  // A warm-up of no length still does the refresh at its start.
  EXPECT_EQ(h->warmUp(0), 1);
}

TEST_F(WidgetKit, WindowFollowsEntryDatesAndReloadsAtTheReloadDate) {
  auto h = host();
  QString error;
  QWidget* window = h->showWindow(WidgetFamily::Medium, &error);
  ASSERT_TRUE(window) << error.toStdString();
  ASSERT_EQ(h->surfaces().size(), 1u) << "only the regular widget offers medium";
  tv::WidgetSurface* s = h->surfaces()[0];
  EXPECT_EQ(s->size(), QSize(364, 170));
  // Only the regular widget's surface asks; the circle widget has no surface in a medium window.
  EXPECT_EQ(h->timelineRequests(), 1);
  EXPECT_EQ(s->currentIndex(), 0);
  EXPECT_EQ(h->nextWakeDate(), T + 20);
  EXPECT_EQ(clock.pendingTimers(), 1) << "one timer for the whole window";

  // The advance is relative to the step before; the other fields are what must hold once it is
  // done, with requests and renders as running totals.
  struct Step {
    double advance;
    int index, requests, renders;
    double nextWake;
  };
  // The steps stop at T + 19.9, 20, 40, 60 and 80. At T + 60 the reload date is reached: a new
  // timeline dated T + 60, 80 and 100 arrives, so the index returns to 0 and the next wake is T +
  // 80.
  const Step steps[] = {
      {19.9, 0, 1, 1, T + 20},  // nothing happens before the next entry's date
      {0.1, 1, 1, 2, T + 40},   {20, 2, 1, 3, T + 60},
      {20, 0, 2, 4, T + 80},  // a new timeline, its first entry drawn
      {20, 1, 2, 5, T + 100},
  };
  for (const Step& step : steps) {
    clock.advance(step.advance);
    SCOPED_TRACE(clock.now() - T);
    EXPECT_EQ(s->currentIndex(), step.index);
    EXPECT_EQ(h->timelineRequests(), step.requests);
    EXPECT_EQ(s->renders(), step.renders);
    EXPECT_EQ(h->nextWakeDate(), step.nextWake);
    // The single timer is set again after each step, so timers do not pile up as the window runs
    // on.
    EXPECT_EQ(clock.pendingTimers(), 1);
  }
  EXPECT_EQ(probe->timelines, 2);
  EXPECT_EQ(probe->overlaps, 0);
  // The entry drawn is the current one, at the window's scale.
  EXPECT_EQ(s->image().pixelColor(10, 10), fakewidgets::colorOf(probe->value));
  // The image is kept in device pixels: the surface's size in points times its pixel ratio.
  EXPECT_EQ(s->image().size(), (QSizeF(364, 170) * s->devicePixelRatioF()).toSize());
}

TEST_F(WidgetKit, ReloadPoliciesSetTheNextRequest) {
  struct Case {
    const char* name;
    std::function<tv::TimelineReloadPolicy(double)> policy;
    // Empty when the policy asks for no further timeline.
    std::optional<double> reload;
    // Includes the request made on showing the window at T. With a 5 s spacing that gives T, T + 5
    // and so on up to T + 40, which is 9; at the end gives T and T + 40, which is 2.
    int requestsBy40;  // timelines asked for by T+40
  };
  const Case cases[] = {
      {"after", [](double t) { return tv::TimelineReloadPolicy::after(t + 60); }, T + 60, 1},
      // every 5 s, not in a busy loop
      {"after a date already past: not before the spacing",
       [](double t) { return tv::TimelineReloadPolicy::after(t - 10); }, T + tv::WidgetHost::kMinimumReloadSpacing, 9},
      {"at the end: the last entry's date", [](double) { return tv::TimelineReloadPolicy::atEnd(); }, T + 40, 2},
      {"never", [](double) { return tv::TimelineReloadPolicy::never(); }, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again at T on its own clock. The host is declared later, so it goes first
    // and its timer is gone before the clock is.
    tv::ManualClock local{T};
    tvtest::ScopedClock useLocal(local);
    Provider p;
    // A fresh probe keeps one case's queued refresh from counting as an overlap in the next.
    p.probe = std::make_shared<Probe>();
    p.policyAt = c.policy;
    auto h = host(p);
    ASSERT_TRUE(h->showWindow(WidgetFamily::Medium, nullptr));
    EXPECT_EQ(h->surfaces()[0]->reloadDate(), c.reload);
    local.advance(40);
    EXPECT_EQ(h->timelineRequests(), c.requestsBy40);
  }
}

TEST_F(WidgetKit, ReloadRequestsArriveTogetherAndAskOnce) {
  auto h = host();
  // Without a family, the window shows each widget in all the families it supports.
  ASSERT_TRUE(h->showWindow(std::nullopt, nullptr));
  ASSERT_EQ(h->surfaces().size(), 3u);  // regular small and medium, circle small
  EXPECT_EQ(h->timelineRequests(), 3);
  EXPECT_EQ(probe->overlaps, 0) << "the main queue ran between the surfaces' requests";

  h->reloadTimelines(QStringLiteral("k.other"));
  // Requests are served from the main queue, so without this drain the unchanged count would prove
  // nothing.
  tv::WidgetHost::drainMainQueue();
  EXPECT_EQ(h->timelineRequests(), 3) << "a request for another kind asks nothing";

  // Three requests are made before the queue runs, two for all kinds and one for the circle. They
  // merge into one per surface: 3 + 3 = 6, with the circle asked once more and not three times.
  h->reloadAllTimelines();
  h->reloadAllTimelines();
  h->reloadTimelines(QStringLiteral("k.circle"));
  EXPECT_EQ(h->timelineRequests(), 3) << "requests are served from the main queue";
  tv::WidgetHost::drainMainQueue();
  EXPECT_EQ(h->timelineRequests(), 6);
  EXPECT_EQ(circleProbe->timelines, 2);

  h->reloadTimelines(QStringLiteral("k.circle"));
  tv::WidgetHost::drainMainQueue();
  // A request for one kind asks only the surface that shows it, which raises the total by one.
  EXPECT_EQ(h->timelineRequests(), 7);
  EXPECT_EQ(circleProbe->timelines, 3);
  EXPECT_EQ(probe->overlaps, 0);
}

TEST_F(WidgetKit, AnOlderAnswerNeverReplacesANewerOne) {
  Provider held;
  held.probe = probe;
  // The answers are kept so that the test can give them in an order of its choosing.
  held.heldTimelines = std::make_shared<std::vector<std::function<void(tv::Timeline<fakewidgets::Entry>)>>>();
  auto h = host(held);
  ASSERT_TRUE(h->showWindow(WidgetFamily::Medium, nullptr));
  // Asks a second time while the first request is still unanswered, which leaves two completions
  // waiting.
  h->reloadAllTimelines();
  tv::WidgetHost::drainMainQueue();
  ASSERT_EQ(held.heldTimelines->size(), 2u);
  tv::WidgetSurface* s = h->surfaces()[0];
  EXPECT_FALSE(s->currentEntry()) << "nothing to show before the first answer";
  (*held.heldTimelines)[1]({{{T, 2}}, tv::TimelineReloadPolicy::never()});
  (*held.heldTimelines)[0]({{{T, 1}}, tv::TimelineReloadPolicy::never()});
  ASSERT_TRUE(s->currentEntry());
  // The second request was answered first, with 2, and the first one's late answer of 1 was
  // dropped. What counts is the order of the requests, not that of the answers.
  EXPECT_EQ(std::any_cast<fakewidgets::Entry>(s->currentEntry()->value).value, 2);
}

// A widget may draw in the desktop's appearance (one set to the menu bar's
// colours), as the window's ground follows it: a switch of the desktop's
// portal draws the surfaces again at once, not at their next entry, an
// hour away here.
TEST_F(WidgetKit, SurfacesFollowTheDesktopsAppearanceAtOnce) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon for the portal";
  // In the settings portal's colour scheme 1 asks for dark and 2 for light, so the desktop starts
  // out light.
  auto portal = std::make_unique<tvtest::StandInPortal>(2);
  ASSERT_TRUE(portal->ok());
  tv::Appearance& appearance = tv::Appearance::instance();
  appearance.refresh();
  // The portal's answer comes later, so the window is not made until the appearance has it.
  ASSERT_TRUE(tvtest::waitFor([&] { return appearance.portalColorScheme() == std::optional<uint>(2); }));
  // Read at each drawing and not when the entry is made, so the same entry can come out in another
  // colour.
  const auto ground = [] { return tv::Appearance::instance().isDark() ? QColor(30, 30, 30) : QColor(255, 255, 255); };
  Provider hourly;
  // One entry and an hour to the reload, on a clock that is not advanced: a new drawing can come
  // only from the appearance.
  hourly.offsets = {0};
  hourly.policyAt = [](double t) { return tv::TimelineReloadPolicy::after(t + 3600); };
  hourly.probe = probe;
  auto bundle = std::make_unique<fakewidgets::Bundle>(std::vector<std::function<std::unique_ptr<tv::Widget>()>>{
      [hourly, ground]() -> std::unique_ptr<tv::Widget> {
        // Built directly, because make() paints the entry's value and this widget has to paint the
        // appearance's ground.
        auto w = std::make_unique<tv::StaticConfiguration<Provider>>(
            "k.desktop", hourly, [ground](const fakewidgets::Entry&, const tv::WidgetEnvironment&) {
              return tv::WidgetContent([ground](QPainter& p, const QSizeF& size) {
                p.fillRect(QRectF(QPointF(0, 0), size), ground());
              });
            });
        w->setSupportedFamilies({WidgetFamily::Small});
        return w;
      }});
  tv::WidgetHost h(std::move(bundle));
  ASSERT_TRUE(h.showWindow(WidgetFamily::Small, nullptr));
  tv::WidgetSurface* s = h.surfaces().at(0);
  EXPECT_EQ(s->image().pixelColor(85, 85), QColor(255, 255, 255));
  // Goes to dark and back to light, so the surface has to follow the change in both directions.
  for (const uint scheme : {1u, 2u}) {
    portal->setScheme(scheme);
    const QColor wanted = scheme == 1 ? QColor(30, 30, 30) : QColor(255, 255, 255);
    EXPECT_TRUE(tvtest::waitFor([&] { return s->image().pixelColor(85, 85) == wanted; })) << scheme;
  }
  EXPECT_EQ(h.timelineRequests(), 1) << "drawn again, not asked again";
  // The appearance is shared by the whole process, so the portal is removed before the refresh;
  // otherwise its scheme would carry over into later tests.
  portal.reset();
  appearance.refresh();  // back to the palette
}

TEST(WidgetWindow, SurfacesWrapToTheScreensWidth) {
  // Margins 20 on each side and 20 between: small 170, medium 364.
  struct Case {
    const char* name;
    std::vector<double> widths;
    double available;
    std::vector<int> rows;
  };
  // A row fits if the widths and the margins together do not exceed the screen. The exact fit adds
  // up to 784, and at 783 the third surface moves down. On 1280, four surfaces take 1168 and a
  // fifth would make 1358, so the rows are 4 and 2.
  const Case cases[] = {
      {"none", {}, 1280, {}},
      {"all fit exactly", {170, 364, 170}, 20 + 170 + 20 + 364 + 20 + 170 + 20, {3}},
      {"one pixel short", {170, 364, 170}, 20 + 170 + 20 + 364 + 20 + 170 + 20 - 1, {2, 1}},
      {"six surfaces on 1280", {170, 364, 364, 170, 170, 364}, 1280, {4, 2}},
      {"wider than the screen: a row of its own", {364, 170}, 300, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A surface too wide for the screen still gets a row: 364 with its margins needs 404, yet at
    // 300 it is placed by itself and not left out.
    EXPECT_EQ(tv::WidgetHost::rowsFor(c.widths, c.available), c.rows);
  }
}

TEST_F(WidgetKit, WindowWithAFamilyNoWidgetOffers) {
  auto h = host();
  QString error;
  // The regular widget offers small and medium and the circle widget small, so no surface can be
  // made. The call then fails before asking a provider or starting a timer, as the last two checks
  // show.
  EXPECT_FALSE(h->showWindow(WidgetFamily::Large, &error));
  EXPECT_EQ(error, QStringLiteral("no widget offers the large family"));
  EXPECT_EQ(h->timelineRequests(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
