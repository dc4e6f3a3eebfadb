/*
 * Checks that posting a notification runs the handlers registered under its name before post()
 * returns, on the posting thread, and that a removed handler is not called again. Each test has
 * its own center, and its handlers write into local variables that are compared after the post.
 */
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <QThread>
#include <memory>
#include <thread>

TEST(NotificationCenter, DeliversSynchronouslyWithObjectAndUserInfo) {
  tv::NotificationCenter center;
  QObject observer;
  QStringList seen;
  center.addObserver(&observer, "A", [&](const tv::Notification& n) {
    seen << n.name + "/" + n.object.toString() + "/" + n.userInfo.value("k").toString();
  });
  center.post("A", 5, {{"k", "v"}});
  center.post("B", 6);
  EXPECT_EQ(seen, QStringList{"A/5/v"});
}

TEST(NotificationCenter, RemovalByTokenObserverNameAndDestruction) {
  tv::NotificationCenter center;
  int a = 0, b = 0, anon = 0;
  auto observer = std::make_unique<QObject>();
  center.addObserver(observer.get(), "A", [&](const auto&) { ++a; });
  center.addObserver(observer.get(), "B", [&](const auto&) { ++b; });
  // With no observer object there is nothing to match or to outlive, so this registration is taken
  // away by its token below.
  const auto token = center.addObserver(nullptr, "A", [&](const auto&) { ++anon; });

  // Takes away only the pair of this observer and "B"; its handler for "A" still counts the next
  // post.
  center.removeObserver(observer.get(), "B");
  center.post("A");
  center.post("B");
  EXPECT_EQ(std::make_tuple(a, b, anon), std::make_tuple(1, 0, 1));

  center.removeObserver(token);
  observer.reset();  // destroyed observers are forgotten
  center.post("A");
  EXPECT_EQ(std::make_tuple(a, anon), std::make_tuple(1, 1));
  EXPECT_EQ(center.observerCount("A"), 0);
}

TEST(NotificationCenter, HandlerMayRemoveObserversWhilePosting) {
  tv::NotificationCenter center;
  QObject first, second;
  int secondCalls = 0;
  // Relies on handlers running in the order they were added: the first removes the second before
  // its turn in the same post.
  center.addObserver(&first, "A", [&](const auto&) { center.removeObserver(&second); });
  center.addObserver(&second, "A", [&](const auto&) { ++secondCalls; });
  center.post("A");
  EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, PostsFromAnotherThreadAreDeliveredOnThatThread) {
  tv::NotificationCenter center;
  QObject observer;
  std::thread::id deliveredOn;
  center.addObserver(&observer, "A", [&](const auto&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id poster;
  std::thread t([&] {
    poster = std::this_thread::get_id();
    center.post("A");
  });
  // Both ids are written on the other thread without a lock, so they may be read only after the
  // join.
  t.join();
  EXPECT_EQ(deliveredOn, poster);
}
