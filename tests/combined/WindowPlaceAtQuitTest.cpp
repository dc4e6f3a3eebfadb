// A detached window dragged across two screens and the application quit (the
// Quit item, a logout, SIGTERM: one teardown) before the moves settled: the
// place the drag held is written all the same.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMWindow.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "tests/host/HostSupport.h"

namespace {

using VKMWindowPlacement::Screen;
const QString kDemo = QStringLiteral("com.brantholm.vkmDemo");

class WindowPlaceAtQuit : public hosttest::HostTest {
 protected:
  void TearDown() override {
    // The application goes first, while the test's screens are still in place. After a full run
    // the pointer is already empty and this does nothing; after a failed ASSERT it ends the
    // application here.
    app.reset();
    VKMWindow::setScreenSource(nullptr);
    HostTest::TearDown();
  }
  std::unique_ptr<HostApplication> app;
};

TEST_F(WindowPlaceAtQuit, ADragNotYetSettledIsWrittenByTheQuit) {
  // The test never advances this clock, so a delay timed by it cannot run out before the quit.
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  makeAppBundle();
  tvtest::copyBundle(QStringLiteral(TV_TEST_BUNDLES "/vkmDemo.vkmbundle3"), frameworksPlugIns(), QStringLiteral("vkmDemo"));
  setModuleStatus({{kDemo, qint64(1)}});
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(1), QStringLiteral("vkmApplicationType"));
  const QRectF primary = VKMWindow::primaryQtGeometry();
  const Screen first{VKMWindowPlacement::placementRect(primary, primary), VKMWindowPlacement::placementRect(primary, primary)};
  // Directly right of the first: if that is 800 wide from 0, this one spans 800 to 1600.
  const Screen second{first.frame.translated(first.frame.width(), 0), first.frame.translated(first.frame.width(), 0)};
  // Captured by value, since the source stays set until TearDown, after these locals are gone.
  VKMWindow::setScreenSource([=] { return QList<Screen>{first, second}; });

  app = std::make_unique<HostApplication>();
  app->start({});
  VKMMenubarItemController* item = app->mainController()->comboController()->comboForIdentifier(kDemo);
  ASSERT_TRUE(item);
  item->openWindow();
  VKMWindow* window = item->window();
  ASSERT_TRUE(window && window->isVisible());
  ASSERT_EQ(window->windowMode(), 1);
  window->windowWillMove();
  // Seven moves, x from 100 to 700, with no return to the event loop between them.
  for (int x = 100; x <= 700; x += 100) window->move(x, 120);
  // Taken now, as the window may not outlive the application.
  const QString last = VKMWindowPlacement::stringFromRect(window->frame());

  // Nothing is awaited before this, so the place must be stored by the time the destructor
  // returns.
  app.reset();
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(QStringLiteral("mhExtraWindowFrame-") + kDemo).toString(), last);
  EXPECT_EQ(tv::UserDefaults::standard().object(QStringLiteral("NSWindow Frame ") + kDemo).toString(), last);
}

}  // namespace
