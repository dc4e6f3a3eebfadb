// Widget-reload requests reach the widget centre on the main queue.
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/bundle/WidgetCenter.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"
#include "widgetcommon/VKMWidgetCommon.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using Request = tv::RecordingWidgetCenter::Request;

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
  post("lost");  // nobody listens yet
  VKMWidgetCommon reloader;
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
  std::thread poster([] {
    for (int i = 0; i < 5; ++i) post(QStringLiteral("com.brantholm.vkm.cpu"));
  });
  poster.join();
  ASSERT_TRUE(tvtest::waitFor([&] { return center.requests().size() == 5; }));
  tvtest::spin(20);
  EXPECT_EQ(center.requests().size(), 5);
  // The fallback records when nothing is installed.
  tv::WidgetCenter::setShared(nullptr);
  tv::RecordingWidgetCenter::fallback().clear();
  post(QVariant());
  ASSERT_TRUE(tvtest::waitFor([] { return tv::RecordingWidgetCenter::fallback().requests().size() == 1; }));
}

TEST(WidgetReloadRecord, KeepsOnlyTheLastRequests) {
  tv::RecordingWidgetCenter center;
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

}  // namespace
