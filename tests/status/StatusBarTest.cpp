// Choosing the presenter: the environment's setting, else the tray when a
// watcher runs and the strip when none does, following the tray as it comes.
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/StatusPresenter.h"
#include "tests/status/FakeTray.h"
#include "tests/support/TestSupport.h"

namespace {

class EnvSetting {
 public:
  explicit EnvSetting(const QByteArray& value) { qputenv("TALLYVANE_STATUS_PRESENTER", value); }
  ~EnvSetting() { qunsetenv("TALLYVANE_STATUS_PRESENTER"); }
};

TEST(StatusBar, EnvironmentForcesThePresenter) {
  struct Case {
    QByteArray value;
    QString kind;
  };
  // Without a watcher on the bus the automatic choice is the strip, once
  // the bus daemon has said so; until then the items wait, shown nowhere.
  const Case cases[] = {
      {"headless", "headless"}, {"STRIP", "strip"}, {"sni", "sni"}, {"auto", "strip"}, {"bogus", "strip"}};
  for (const Case& c : cases) {
    EnvSetting env(c.value);
    tv::StatusBar bar;
    const QString first = bar.presenter()->kind();
    EXPECT_TRUE(first == c.kind || (first == QStringLiteral("waiting") && c.kind == QStringLiteral("strip")))
        << c.value.toStdString() << ": " << first.toStdString();
    EXPECT_TRUE(tvtest::waitFor([&] { return bar.presenter()->kind() == c.kind; })) << c.value.toStdString();
  }
}

TEST(StatusBar, AnItemAskedWithAnOrderStandsInItsPlaceFromTheFirst) {
  tv::StatusBar bar;
  std::unique_ptr<tv::StatusItem> later(bar.statusItem(40, nullptr, 5));
  std::unique_ptr<tv::StatusItem> earlier(bar.statusItem(40, nullptr, 2));
  std::unique_ptr<tv::StatusItem> unordered(bar.statusItem(40));
  EXPECT_EQ(earlier->order(), 2);
  EXPECT_EQ(bar.presenter()->items(),
            (QList<tv::StatusItem*>{earlier.get(), later.get(), unordered.get()}));
}

TEST(StatusBar, AutomaticChoiceFollowsTheTray) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  tv::StatusBar bar;
  std::unique_ptr<tv::StatusItem> item(bar.statusItem(40));
  ASSERT_TRUE(tvtest::waitFor([&] { return bar.presenter()->kind() == QStringLiteral("strip"); }));
  EXPECT_TRUE(bar.presenter()->contains(item.get()));
  item->image(1.0);

  tvtest::FakeWatcher watcher;
  ASSERT_TRUE(tvtest::waitFor([&] { return bar.presenter()->kind() == QStringLiteral("sni"); }));
  EXPECT_EQ(bar.items(), QList<tv::StatusItem*>{item.get()});
  EXPECT_TRUE(bar.presenter()->contains(item.get()));
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.registered.size() == 1; }));
  // The tray renders what it sends; the strip's renderings were let go.
  tvtest::FakeHost host;
  EXPECT_EQ(host.iconPixmap(watcher.registered.value(0)).size(), 2);

  // Deleting the item takes it off the bar.
  item.reset();
  EXPECT_TRUE(bar.items().isEmpty());
  EXPECT_TRUE(bar.presenter()->items().isEmpty());

  // A bar that starts while the tray runs (and is known to) uses it at once.
  ASSERT_TRUE(watcher.heardOf());
  tv::StatusBar second;
  EXPECT_EQ(second.presenter()->kind(), QStringLiteral("sni"));
}

// Every way the application ends leaves the tray as its Quit does, the exit
// without a teardown after a restore too: the items' names go first, their
// connections once the tray let go of them.
TEST(StatusBar, TheSystemBarLeavesTheTrayAsAQuitDoes) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  EnvSetting env("sni");
  tvtest::FakeWatcher watcher;
  watcher.letGoAfterMs = 100;
  std::unique_ptr<tv::StatusItem> item(tv::StatusBar::systemStatusBar()->statusItem(40));
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.registered.size() == 1; }));
  const QString service = watcher.registered.value(0);
  auto* presenter = qobject_cast<tv::SniPresenter*>(tv::StatusBar::systemStatusBar()->presenter());
  ASSERT_NE(presenter, nullptr);
  ASSERT_TRUE(tvtest::waitFor([&] { return presenter->notifierItem(item.get())->wasRead(); }));
  bool left = false;
  tv::StatusBar::leaveTray([&] { left = true; });
  ASSERT_TRUE(tvtest::waitFor([&] { return left; }));
  EXPECT_GE(watcher.sequenceOf("let go", service), 0) << "left before the tray let the item go";
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.sequenceOf("connection gone", service) >= 0; }));
  EXPECT_LT(watcher.sequenceOf("let go", service), watcher.sequenceOf("connection gone", service));
}

}  // namespace
