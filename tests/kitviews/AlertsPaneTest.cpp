/*
 * Drives the alerts pane through its public calls and watches the effects outside it: what a
 * notification server on a private bus receives, what the notification centre records, and what a
 * shortcut script writes to disk. Whether the pane alerts at all depends on the process's
 * extension identifier, which is process-wide state that the tests set and restore. Delivery and
 * scripts run asynchronously, so expected results are waited for, and absent ones are checked
 * after a pause.
 */
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "platform/core/Process.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>

namespace {

using ServerOnBus = tvtest::NotificationServerOnBus;

// Sets the process's extension identifier for one scope. The old value is saved before the new one
// is set, and nested objects restore in reverse order, so later tests see the original.
struct ExtensionPoint {
  explicit ExtensionPoint(const QString& id) : saved(tv::process::extensionPointIdentifier()) {
    tv::process::setExtensionPointIdentifier(id);
  }
  ~ExtensionPoint() { tv::process::setExtensionPointIdentifier(saved); }
  QString saved;
};

}  // namespace

TEST(AlertsPane, NotificationsReachTheServerWithTitleBodyAndActions) {
  ASSERT_FALSE(tvtest::privateBusAddress().isEmpty());
  ServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  VKMGenericPreferenceNotificationview pane;
  pane.awakeFromNib();
  ASSERT_FALSE(pane.isWidgetBS());
  EXPECT_TRUE(pane.userNotificationCenter({}, {}));

  pane.showNotification("CPU usage above 90 %");
  pane.showNotification("CPU usage above 90 %");  // nothing is coalesced
  pane.showNotificationForGPUType("Now using the integrated graphics");
  // A reference to the server's live list: a copy taken now would never grow in the wait below.
  auto& calls = bus.server.calls;
  ASSERT_TRUE(tvtest::waitFor([&] { return calls.size() == 3; }));
  EXPECT_EQ(calls[0].summary, "CPU usage above 90 %");
  EXPECT_EQ(calls[0].body, "");
  // The notification protocol sends actions as pairs of key and label, so these two strings are
  // one action. The GPU notice has none and puts its message in the body under a fixed title.
  EXPECT_EQ(calls[0].actions, (QStringList{"default", "Close"}));
  EXPECT_TRUE(calls[0].hints.contains("sound-name"));
  EXPECT_EQ(calls[1].summary, calls[0].summary);
  EXPECT_EQ(calls[2].summary, "GPU Changed");
  EXPECT_EQ(calls[2].body, "Now using the integrated graphics");
  EXPECT_TRUE(calls[2].actions.isEmpty());
}

TEST(AlertsPane, AWidgetProcessStaysSilent) {
  ExtensionPoint widget("com.apple.widgetkit-extension");
  auto& center = tv::UserNotificationCenter::defaultCenter();
  // The centre is shared by the process, so records from earlier tests must go before the list can
  // be expected to stay empty.
  center.clearRecord();
  VKMGenericPreferenceNotificationview pane;
  pane.awakeFromNib();
  EXPECT_TRUE(pane.isWidgetBS());
  EXPECT_FALSE(pane.userNotificationCenter({}, {}));
  pane.showNotification("Battery low");
  pane.showNotificationForGPUType("x");
  EXPECT_TRUE(center.deliveredNotifications().isEmpty());

  ExtensionPoint other("com.apple.widget-extension");  // another kind of extension alerts
  VKMGenericPreferenceNotificationview todayPane;
  todayPane.awakeFromNib();
  EXPECT_FALSE(todayPane.isWidgetBS());
}

namespace {
class AlertsShortcuts : public tvtest::HomeTest {
 protected:
  // Writes an executable shell script under the shortcut's name. The name is joined to the folder
  // unchecked, which lets the test below place one outside it.
  void install(const QString& name, const QByteArray& body) {
    const QString path = tv::shortcuts::folder() + "/" + name;
    tvtest::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};
}  // namespace

TEST_F(AlertsShortcuts, RunShortcutPassesTheNameAsOneArgumentAndRefusesPaths) {
  VKMGenericPreferenceNotificationview pane;
  const QString out = home.path() + "/args.txt";
  // Chatty: a pipe nobody reads would block it before it wrote its arguments.
  install("CPU Too Hot", "head -c 500000 /dev/zero; printf '%s\\n' \"$@\" > '" + out.toUtf8() + "'\n");
  pane.runShortcut("CPU Too Hot");
  ASSERT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(out).endsWith("\n"); }));
  // Each argument is printed on its own line, so a name split at its spaces would give four lines
  // instead of two.
  EXPECT_EQ(tvtest::readFile(out), "run\nCPU Too Hot\n");

  const QString marker = home.path() + "/escaped";
  // The script really exists one level above the folder. Without it, a missing marker would prove
  // nothing about the refusal.
  install("../escape", "touch '" + marker.toUtf8() + "'\n");
  tvtest::LogCapture log;
  for (const QString& name : {QString("../escape"), QString(".."), QString("a/b")}) pane.runShortcut(name);
  pane.runShortcut("Not Installed");  // fails quietly
  // Nothing signals that a script did not run, so this leaves time for a wrongly started one to
  // create the marker.
  tvtest::spin(200);
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_TRUE(log.contains("not a plain name"));
}

