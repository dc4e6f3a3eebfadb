// Widget-reload requests reach the widget centre on the main queue.
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/bundle/WidgetCenter.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"
#include "widgetcommon/VKMWidgetCommon.h"
#include "widgetcommon/YRGroupWidgetCenter.h"

#include <QDir>

#include <gtest/gtest.h>
#include <thread>

namespace {

using Request = tv::RecordingWidgetCenter::Request;

// Posts reload requests on the in-process notification centre and follows them through
// VKMWidgetCommon to whichever widget centre is installed as the shared one. The fixture installs
// a recording centre before each test and takes it out afterwards, since the shared pointer is
// process-wide and would otherwise outlive the member it points to. Delivery is asynchronous, so
// the tests post, wait for the expected count and then compare. The group test installs
// YRGroupWidgetCenter instead and listens through its observers.
class WidgetReload : public ::testing::Test {
 protected:
  tv::RecordingWidgetCenter center;
  void SetUp() override { tv::WidgetCenter::setShared(&center); }
  void TearDown() override { tv::WidgetCenter::setShared(nullptr); }
  static void post(const QVariant& object) {
    tv::NotificationCenter::defaultCenter().post(vkm::kWidgetCenterToReload, object);
  }
};

TEST_F(WidgetReload, KindsAndEverythingElse) {
  // A request kept back for a later listener would turn up in the first case below and fail its
  // comparison.
  post("lost");  // nobody listens yet
  VKMWidgetCommon reloader;
  // Only a non-empty string names a kind. An empty string, a null variant and a number each ask
  // for all timelines, so 3 is expected as {true, {}} and not as a kind "3".
  const std::pair<QVariant, Request> cases[] = {
      {QVariant(QStringLiteral("")), Request{true, {}}},
      {QVariant(), Request{true, {}}},
      {QVariant(qint64(3)), Request{true, {}}},
      {QVariant(QStringLiteral("com.brantholm.vkm.disk")), Request{false, "com.brantholm.vkm.disk"}},
  };
  for (const auto& [object, expected] : cases) {
    center.clear();
    post(object);
    EXPECT_TRUE(center.requests().isEmpty()) << "scheduled, not run at once";
    ASSERT_TRUE(tvtest::waitFor([&] { return center.requests().size() == 1; }));
    EXPECT_EQ(center.requests().first(), expected) << object.toString().toStdString();
  }
  center.clear();
  BSWidget::reloadBSWidget();  // what every settings change sends
  ASSERT_TRUE(tvtest::waitFor([&] { return !center.requests().isEmpty(); }));
  EXPECT_EQ(center.requests(), QList<Request>({Request{true, {}}}));
}

TEST_F(WidgetReload, EveryRequestFromAnyThreadIsKept) {
  VKMWidgetCommon reloader;
  // The thread is joined before the main loop runs again, so all five equal requests are pending
  // together. Five recorded means that equal kinds are not merged into one.
  std::thread poster([] {
    for (int i = 0; i < 5; ++i) post(QStringLiteral("com.brantholm.vkm.cpu"));
  });
  poster.join();
  ASSERT_TRUE(tvtest::waitFor([&] { return center.requests().size() == 5; }));
  // A little more time on the loop lets a sixth, doubled delivery show itself.
  tvtest::spin(20);
  EXPECT_EQ(center.requests().size(), 5);
  // The fallback records when nothing is installed.
  tv::WidgetCenter::setShared(nullptr);
  // The fallback is shared by the whole process and may hold requests from before, so it is
  // emptied for the count of 1 to mean this post.
  tv::RecordingWidgetCenter::fallback().clear();
  post(QVariant());
  ASSERT_TRUE(tvtest::waitFor([] { return tv::RecordingWidgetCenter::fallback().requests().size() == 1; }));
}

TEST(WidgetReloadRecord, KeepsOnlyTheLastRequests) {
  tv::RecordingWidgetCenter center;
  // Ten more than the limit, so kinds "0" to "9" drop out and "10" is the oldest one kept. total()
  // goes on counting the dropped ones until clear() resets it.
  const qsizetype sent = tv::RecordingWidgetCenter::kLimit + 10;
  for (qsizetype i = 0; i < sent; ++i) center.reloadTimelines(QString::number(i));
  const QList<Request> kept = center.requests();
  ASSERT_EQ(kept.size(), tv::RecordingWidgetCenter::kLimit);
  EXPECT_EQ(kept.first().kind, QString::number(10));
  EXPECT_EQ(kept.last().kind, QString::number(sent - 1));
  EXPECT_EQ(center.total(), sent);
  center.clear();
  EXPECT_EQ(center.total(), 0);
}

// The application's requests reach the widget processes as group
// notifications: all timelines, or those of one kind.
class GroupWidgetReload : public tvtest::HomeTest {};

TEST_F(GroupWidgetReload, RequestsReachTheObserversOfTheirKind) {
  tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
  VKMWidgetCommon reloader;
  QObject owner;
  QStringList heard;
  // The first kind is a prefix of the second, so hearing only the second in its case shows that
  // names are matched whole. The unusable "../bad" must not keep the others from being heard.
  YRGroupWidgetCenter::observe(
      &owner, {"com.brantholm.vkm.mem", "com.brantholm.vkm.mem.circle", "../bad"},
      [&heard] { heard << "all"; }, [&heard](const QString& kind) { heard << kind; });

  struct Case {
    QVariant object;  // of the in-process request
    QStringList heard;
  };
  const Case cases[] = {
      {QVariant(QString()), {"all"}},
      {QVariant(QStringLiteral("com.brantholm.vkm.mem.circle")), {"com.brantholm.vkm.mem.circle"}},
      {QVariant(QStringLiteral("com.brantholm.vkm.cpu")), {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    tv::NotificationCenter::defaultCenter().post(vkm::kWidgetCenterToReload, c.object);
    // Silence cannot be waited for, so a case that expects nothing spins for a fixed time. The
    // short spin after it catches a surplus delivery in the other cases.
    if (c.heard.isEmpty())
      tvtest::spin(300);
    else
      ASSERT_TRUE(tvtest::waitFor([&] { return heard.size() >= c.heard.size(); })) << c.object.toString().toStdString();
    tvtest::spin(50);
    EXPECT_EQ(heard, c.heard) << c.object.toString().toStdString();
  }

  // A kind is part of a file name: one that is no plain name posts nothing.
  tvtest::LogCapture log;
  const QString folder = YRGroupNotificationCenter::defaultCenter()->notificationsFolderURL();
  // The parent folder is listed before and after, so a new entry beside the notifications folder
  // would be noticed.
  const QStringList before = QDir(folder + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  YRGroupWidgetCenter::shared().reloadTimelines(QStringLiteral("../../escape"));
  YRGroupWidgetCenter::shared().reloadTimelines(QStringLiteral(".hidden"));
  EXPECT_EQ(QDir(folder + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_TRUE(log.contains("no plain name"));
  EXPECT_EQ(YRGroupWidgetCenter::timelinesName("com.brantholm.vkm.disk"),
            "YRWidgetCenterReloadTimelines.com.brantholm.vkm.disk");
  // This test installed the group centre itself, so it also takes it out.
  tv::WidgetCenter::setShared(nullptr);
}

}  // namespace
