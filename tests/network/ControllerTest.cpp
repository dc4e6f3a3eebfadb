// The network module controller: the chosen interface's binding, the utilities
// menu for each set of installed stand-ins, and one refresh cycle at a time.
#include "modules/network/VKMModuleControllerNET.h"
#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNETKeys.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/desktop/Alert.h"
#include "platform/bundle/Workspace.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/network/NetworkTestSupport.h"

#include <QCoreApplication>

namespace {

using NetworkController = nettest::ClockTest;

using nettest::Module;

// The panel's choice is in the model before any refresh, but the published record carries it only
// after the next updateModel.
TEST_F(NetworkController, TheInterfaceChosenInAPanelReachesTheModel) {
  nettest::Tree tree;
  nettest::Addresses addresses;
  Module m(tree, addresses);
  m.controller->viewsController()->setSelectedInterface(QStringLiteral("Office Wi-Fi"));
  EXPECT_EQ(m.controller->model()->selectedInterface(), QStringLiteral("Office Wi-Fi"));
  m.controller->updateModel();
  EXPECT_EQ(m.controller->modelData().value(net::kDeviceName), QStringLiteral("Office Wi-Fi"));
}

// A refresh and its view update form one cycle: until the queued view update has run, updateModel
// returns without reading the counters, so the views never draw from a sample that is being
// replaced.
TEST_F(NetworkController, ATickIsSkippedWhileTheViewUpdateIsPending) {
  nettest::Tree tree;
  nettest::Addresses addresses;
  Module m(tree, addresses);
  m.controller->updateModel();
  m.controller->updateViews();  // queued on the main queue, not run yet
  tree.setCounters(QStringLiteral("eth0"), 7777, 7777);
  m.controller->updateModel();
  // Still the 1000 of the first refresh, although the counter file already says 7777.
  EXPECT_EQ(m.controller->model()->modelData().value(net::kTotalIn).toLongLong(), 1000);
  // Running the queue performs the view update, which ends the cycle and lets the next updateModel
  // through.
  QCoreApplication::processEvents();
  EXPECT_FALSE(m.controller->isProcessing());
  m.controller->updateModel();
  EXPECT_EQ(m.controller->model()->modelData().value(net::kTotalIn).toLongLong(), 7777);
}

// The preferences entry is listed in every case; the other two appear only when a matching desktop
// entry is installed, and in a fixed order whatever the order of installation.
TEST_F(NetworkController, TheUtilitiesListOnlyWhatAnApplicationStandsFor) {
  const QByteArray entry = "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true\n";
  const struct {
    const char* name;
    QStringList installed;  // desktop-entry ids
    QStringList titles;
  } cases[] = {
      {"nothing installed", {}, {QStringLiteral("Open Network Preferences...")}},
      {"network tools",
       {QStringLiteral("gnome-nettool")},
       {QStringLiteral("Open Network Preferences..."), QStringLiteral("Open Network Utilities...")}},
      {"wireless scanner",
       {QStringLiteral("linssid")},
       {QStringLiteral("Open Network Preferences..."), QStringLiteral("Open Wireless Diagnostics...")}},
      {"both",
       {QStringLiteral("linssid"), QStringLiteral("gnome-nettool"), QStringLiteral("nm-connection-editor")},
       {QStringLiteral("Open Network Preferences..."), QStringLiteral("Open Network Utilities..."),
        QStringLiteral("Open Wireless Diagnostics...")}},
  };
  nettest::Tree tree;
  nettest::Addresses addresses;
  for (const auto& c : cases) {
    QTemporaryDir apps;
    // The id is the file name without its suffix, and every file has the same contents, so only
    // the name can decide which utility it stands for.
    for (const QString& id : c.installed) tvtest::writeFile(apps.path() + u'/' + id + ".desktop", entry);
    tv::Workspace::shared().setApplicationDirectories({apps.path()});
    QStringList launched;
    // Nothing is really started: the launcher notes the program and reports success. It holds a
    // reference to a list that lives for one pass of the loop, so it must be replaced or removed
    // before anything else launches.
    tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList&, const QString&) {
      launched << program;
      return true;
    });
    Module m(tree, addresses);
    tv::Menu* menu = tvtest::moduleOwnedMenu(m.controller.get(), [&] { return m.controller->moduleMenuPref(); });
    ASSERT_NE(menu, nullptr) << c.name;
    QStringList titles;
    for (tv::MenuItem* item : menu->items()) titles << item->title();
    EXPECT_EQ(titles, c.titles) << c.name;
    // Switched on again for each case because the count below needs a recording that starts empty.
    tv::AlertPresenter::setRecording(true);
    for (tv::MenuItem* item : menu->items()) item->trigger();
    // Each listed utility opens; the settings only where one stands in for
    // them, else an alert says what is missing.
    EXPECT_EQ(launched.size(), c.titles.size() - (c.installed.contains(QStringLiteral("nm-connection-editor")) ? 0 : 1))
        << c.name;
    // Each item leads to exactly one launch or one alert. With only the network tools installed,
    // two titles give one launch and one alert; with all three installed, three launches and no
    // alert.
    EXPECT_EQ(launched.size() + tv::AlertPresenter::recorded().size(), c.titles.size()) << c.name;
  }
  // The presenter and the workspace are shared by the whole process, so they are put back for the
  // tests that follow.
  tv::AlertPresenter::setRecording(false);
  tv::Workspace::shared().setLauncher(nullptr);
  tv::Workspace::shared().setApplicationDirectories({});
}

}  // namespace
