// The off-screen renderer on a driven clock: its interval, when it runs, the
// size of its window, and that the item's image changes on its ticks and is
// not sent to the tray again when nothing changed.
#include "app/core/VKMOffScreenRenderer.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusNotifierItem.h"
#include "tests/combined/CombinedSupport.h"
#include "tests/status/FakeTray.h"

#include <limits>

namespace {
using namespace cmbtest;

// Counts the renderings handed to it.
class Delegate : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void updateRendering() { ++renders; }
  int renders = 0;
};

class Renderer : public tvtest::HomeTest {
 protected:
  void SetUp() override { tv::Clock::setCurrent(&clock); }
  void TearDown() override { tv::Clock::setCurrent(nullptr); }
  // Renderings in `seconds`, moving the clock in tenths.
  int rendersIn(Delegate& d, double seconds) {
    const int before = d.renders;
    for (int i = 0; i < qRound(seconds * 10); ++i) clock.advance(0.1);
    return d.renders - before;
  }
  tv::ManualClock clock;
};

TEST_F(Renderer, RendersAtTheRefreshIntervalOnceActive) {
  struct Case {
    QVariant setting;
    double period;
  };
  // Past an end of what the preferences offer (1 to 10 s) is that end.
  const Case cases[] = {{QVariant(), 2.0},
                        {qint64(5), 5.0},
                        {qint64(0), 2.0},
                        {qint64(-3), 2.0},
                        {0.5, 1.0},
                        {1e-9, 1.0},
                        {std::numeric_limits<quint64>::max(), 10.0},
                        {std::numeric_limits<double>::quiet_NaN(), 2.0}};
  for (const Case& c : cases) {
    if (c.setting.isValid())
      VKMUserDefaults::updateThePrefDicoWithObject(c.setting, vkm::kSlideIntervalKey);
    else
      VKMUserDefaults::appUserDefaults().removeObject(vkm::kSlideIntervalKey);
    VKMOffScreenRenderer renderer;
    Delegate d;
    renderer.setDelegate(&d);
    EXPECT_EQ(rendersIn(d, 12), 0) << c.period;  // not before it is active
    renderer.setIsActive(true);
    EXPECT_FLOAT_EQ(renderer.timerInterval(), float(c.period));
    // The first rendering comes one period after the start.
    EXPECT_EQ(rendersIn(d, c.period - 0.1), 0) << c.period;
    EXPECT_EQ(rendersIn(d, 0.2), 1) << c.period;
    EXPECT_EQ(rendersIn(d, c.period * 3), 3) << c.period;
    renderer.setIsActive(false);
    EXPECT_EQ(rendersIn(d, 12), 0) << c.period;
  }
}

// A tray that gives each module a square of its own never shows the combined
// image: the renderer tells the delegate at each tick but draws only when the
// image is asked for; a tick after a sample's rendering tells nobody again.
TEST_F(Renderer, DrawsOnlyWhatIsAskedForAndOncePerSample) {
  VKMOffScreenRenderer renderer;
  renderer.setFrame(QRectF(0, 0, 40, 22));
  Delegate d;
  renderer.setDelegate(&d);
  renderer.setIsActive(true);
  EXPECT_EQ(rendersIn(d, 6.05), 3);
  EXPECT_EQ(renderer.drawings(), 0);
  const QImage first = renderer.image();
  EXPECT_EQ(first.size(), QSize(40, 22) * renderer.renderScale());
  EXPECT_EQ(renderer.drawings(), 1);
  EXPECT_EQ(renderer.image().cacheKey(), first.cacheKey());
  EXPECT_EQ(renderer.drawings(), 1);

  // Samples between ticks: each is told, and the ticks that follow them are not.
  for (int i = 0; i < 3; ++i) {
    renderer.scheduleRender();
    renderer.scheduleRender();
    tvtest::settle();
    EXPECT_EQ(d.renders, 4 + i);
    EXPECT_EQ(rendersIn(d, 2.0), 0);
  }
  // No sample in an interval: the tick tells.
  EXPECT_EQ(rendersIn(d, 2.0), 1);
  EXPECT_EQ(renderer.drawings(), 1);
  EXPECT_NE(renderer.image().cacheKey(), first.cacheKey());
  EXPECT_EQ(renderer.drawings(), 2);
}

// While the combined item is not shown nothing wakes for it: an interval
// change waits for the activation, which takes the new interval; while
// active, the change restarts the timer at once.
TEST_F(Renderer, AnIntervalChangeWhileInactiveStartsNoTimer) {
  VKMOffScreenRenderer renderer;
  Delegate d;
  renderer.setDelegate(&d);
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(3), vkm::kSlideIntervalKey);
  tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
  EXPECT_FALSE(renderer.isActive());
  EXPECT_FALSE(renderer.isTimerRunning());
  EXPECT_EQ(rendersIn(d, 12), 0);
  renderer.setIsActive(true);
  EXPECT_FLOAT_EQ(renderer.timerInterval(), 3.0f);
  EXPECT_EQ(rendersIn(d, 6.05), 2);
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(5), vkm::kSlideIntervalKey);
  tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
  EXPECT_EQ(rendersIn(d, 4.9), 0);
  EXPECT_EQ(rendersIn(d, 0.2), 1);
  renderer.setIsActive(false);
  tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
  EXPECT_FALSE(renderer.isTimerRunning());
  EXPECT_EQ(rendersIn(d, 12), 0);
}

TEST_F(Renderer, TheWindowIsAlwaysAMenuBarHigh) {
  VKMOffScreenRenderer renderer;
  renderer.setFrame(QRectF(5, 7, 120, 40));
  EXPECT_EQ(renderer.offscreenWindow()->frame().size(), QSizeF(120, 22));
  EXPECT_EQ(renderer.contentView()->frame(), QRectF(0, 0, 120, 22));
  renderer.setRenderScale(2);
  const QImage image = renderer.imageRepresentation();
  EXPECT_EQ(image.size(), QSize(240, 44));
  EXPECT_EQ(image.devicePixelRatio(), 2.0);
}

TEST_F(Renderer, RunsOnlyWhileTheCombinedItemIsShown) {
  Harness h;
  const QStringList ids{"com.x.a", "com.x.b"};
  setCombined(ids);
  h.start(ids, {30, 40});
  VKMOffScreenRenderer* renderer = h.statusView()->offscreenRenderer();
  EXPECT_TRUE(renderer->isActive());
  EXPECT_TRUE(renderer->isTimerRunning());
  h.combo->removeModule("com.x.a");
  h.combo->removeModule("com.x.b");
  EXPECT_FALSE(renderer->isActive());
  EXPECT_FALSE(renderer->isTimerRunning());
}

// The item shows the sample its open panel shows: a combined module's new
// sample reaches the bar as soon as its views took it, not at the renderer's
// next tick; another module's refresh renders nothing.
TEST_F(Renderer, TheItemShowsANewSampleAsSoonAsTheViewsTookIt) {
  Harness h(2.0);
  const QStringList ids{"com.x.a", "com.x.b"};
  setCombined(ids);
  h.start(ids, {30, 40});
  tv::StatusItem* item = h.statusItem();
  ASSERT_TRUE(tvtest::waitFor([&] { return h.presenter->lastImage(item).width() == 2 * 86; }));
  tvtest::settle();
  const int shown = h.presenter->images(item).size();
  QImage image = h.presenter->lastImage(item);
  // Rendered at the presenter's 2x.
  EXPECT_EQ(image.size(), QSize(2 * 86, 44));
  EXPECT_EQ(colourAt(image, 5, 11), QColor(Qt::red));

  // A sample drawn, not yet announced: nothing new on the bar.
  h.module("com.x.a")->bar()->colour = Qt::cyan;
  h.module("com.x.b")->bar()->colour = Qt::black;
  tvtest::settle();
  EXPECT_EQ(h.presenter->images(item).size(), shown);
  VKMOffScreenRenderer* renderer = h.statusView()->offscreenRenderer();
  // Another module's refresh: no rendering.
  auto& centre = tv::NotificationCenter::defaultCenter();
  const QImage before = renderer->image();
  centre.post(vkm::kModuleViewsDidUpdate, QStringLiteral("com.x.other"));
  tvtest::settle();
  EXPECT_EQ(renderer->image().cacheKey(), before.cacheKey());
  // Both combined modules announce theirs in one pass: one new image, the clock standing still.
  centre.post(vkm::kModuleViewsDidUpdate, QStringLiteral("com.x.a"));
  centre.post(vkm::kModuleViewsDidUpdate, QStringLiteral("com.x.b"));
  tvtest::settle();
  ASSERT_EQ(h.presenter->images(item).size(), shown + 1);
  EXPECT_EQ(colourAt(h.presenter->lastImage(item), 5, 11), QColor(Qt::cyan));
  EXPECT_EQ(colourAt(h.presenter->lastImage(item), 50, 11), QColor(Qt::black));
  // Ticks that render the same pixels show no new image.
  for (int i = 0; i < 3; ++i) {
    clock.advance(2.0);
    tvtest::settle();
  }
  EXPECT_EQ(h.presenter->images(item).size(), shown + 1);
}

TEST_F(Renderer, AnUnchangedImageIsNotSentToTheTrayAgain) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  tvtest::FakeWatcher watcher;
  ASSERT_TRUE(watcher.isRunning());
  tvtest::FakeHost host;
  Harness h;
  auto* sni = new tv::SniPresenter;
  sni->setTrayHost(tvtest::wideTray());
  tv::StatusBar::systemStatusBar()->setPresenter(sni);
  h.presenter = nullptr;
  const QStringList ids{"com.x.a", "com.x.b"};
  setCombined(ids);
  h.start(ids, {30, 40});
  const tv::StatusNotifierItem* notifier = sni->notifierItem(h.statusItem());
  ASSERT_TRUE(notifier);
  const QString service = notifier->serviceName();
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.registered.contains(service); }));
  tvtest::settle();
  host.listen(service);
  // The pixmaps are the laid-out width at 1x and 2x.
  const tv::SniPixmapList icon = host.iconPixmap(service);
  ASSERT_EQ(icon.size(), 2);
  EXPECT_EQ(icon[0].width, 86);
  EXPECT_EQ(icon[1].width, 172);

  for (int i = 0; i < 4; ++i) {
    clock.advance(2.0);
    tvtest::settle();
  }
  EXPECT_EQ(host.count("NewIcon"), 0);
  h.module("com.x.b")->bar()->colour = Qt::black;
  clock.advance(2.0);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewIcon") == 1; }));
  clock.advance(2.0);
  tvtest::spin(50);
  EXPECT_EQ(host.count("NewIcon"), 1);
  h.combo.reset();
  tv::StatusBar::systemStatusBar()->setPresenter(new tv::HeadlessPresenter);
}

}  // namespace

#include "RendererTest.moc"
