// The application menu, the Help and Utilities menus of the main menu bar, the
// Dock menu and the actions behind them.
#include "app/core/HostApplication.h"
#include "app/core/AppDelegate.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMDockQuicklist.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMMenu.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "app/services/YRWhatNewControl.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/LauncherEntry.h"
#include "platform/menu/Menu.h"
#include "platform/status/StatusDBusTypes.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStandardPaths>
#include <memory>

namespace {

using hosttest::HostTest;

// Titles of a menu, "-" for a separator.
QStringList titles(const tv::Menu* menu) {
  // Returned as one list so that a single comparison checks titles, order and separators, and a
  // failure prints the whole menu.
  QStringList out;
  for (const tv::MenuItem* item : menu->items()) out << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
  return out;
}

// Every test here starts a complete host and works on its real menus. Bundles and module status
// have to be in place before launch(), as the menus are filled from the modules during the start.
class Menus : public HostTest {
 protected:
  std::unique_ptr<HostApplication> launch() {
    auto app = std::make_unique<HostApplication>();
    app->start({});
    return app;
  }
};

TEST_F(Menus, BuildsTheApplicationAndHelpMenus) {
  makeAppBundle();
  auto app = launch();
  VKMMainController* main = app->mainController();
  const tv::Menu* menu = main->appMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(titles(menu), (QStringList{"Preferences…", "-", "", "-", "Help", "-", "Rate on App Store",
                                       "Follow on Twitter", "-", "Quit Tally Vane"}));
  // Indexes count separators too: 0 is Preferences…, 4 is Help and 9 is Quit Tally Vane. Adding an
  // item near the top shifts the numbers used in this test and in the one for the actions.
  EXPECT_EQ(menu->itemAtIndex(2)->tag(), 100);
  EXPECT_EQ(menu->itemAtIndex(0)->keyEquivalent(), ",");
  EXPECT_EQ(menu->itemAtIndex(0)->action(), "openPreferenceWindow:");
  EXPECT_EQ(menu->itemAtIndex(9)->keyEquivalent(), "q");
  EXPECT_EQ(menu->itemAtIndex(9)->action(), "actionQuit:");
  // Each real item, the one that opens Help included, names the main controller as its target;
  // separators have nothing to send.
  for (const tv::MenuItem* item : menu->items()) {
    if (!item->isSeparatorItem()) {
      EXPECT_EQ(item->target(), main) << item->title().toStdString();
    }
  }

  const tv::Menu* help = menu->itemAtIndex(4)->submenu();
  ASSERT_TRUE(help);
  // One separator between "Credits" and the about item.
  EXPECT_EQ(titles(help), (QStringList{"Tally Vane Help", "Contact Us", "What's New", "Credits", "-",
                                       "About Tally Vane", "More Apps by Nubrix"}));
  EXPECT_EQ(help->itemAtIndex(5)->action(), "actionShowAbout:");

  // The menu bar's Help menu is not the submenu above: it has no Credits and no about item, but
  // carries the rating and Twitter items.
  EXPECT_EQ(titles(main->mainHelpMenu()), (QStringList{"Tally Vane Help", "Contact Us", "What's New", "-",
                                                       "Rate on App Store", "Follow on Twitter", "-",
                                                       "More Apps by Nubrix"}));
  // The status items' menus start from a copy of the application menu.
  ASSERT_TRUE(main->comboController()->applicationMenu());
  // Compared by titles, as a copy has items of its own.
  EXPECT_EQ(titles(main->comboController()->applicationMenu()), titles(menu));

  // The main menu bar, titles translated by their own items.
  EXPECT_EQ(titles(main->mainMenu()), (QStringList{"Tally Vane", "Window", "Utilities", "Help"}));
  // Here the pointers are compared: the bar must hold the very menu that mainHelpMenu() returns,
  // so that a change to one shows in the other.
  EXPECT_EQ(main->mainMenu()->itemAtIndex(3)->submenu(), main->mainHelpMenu());
}

TEST_F(Menus, FillTheUtilitiesMenuOnceFromTheModulesThenActive) {
  makeAppBundle();
  // The first two lists overlap in Console, to show that a title offered twice is added once.
  addUtilityModule(userPlugIns(), "vkmU1", {{"CFBundleIdentifier", "com.x.u1"},
                                            {"HostTestUtilities", QVariantList{"Activity", "Console"}}});
  addUtilityModule(userPlugIns(), "vkmU2", {{"CFBundleIdentifier", "com.x.u2"},
                                            {"HostTestUtilities", QVariantList{"Console", "Terminal"}}});
  addUtilityModule(userPlugIns(), "vkmU3", {{"CFBundleIdentifier", "com.x.u3"},
                                            {"HostTestUtilities", QVariantList{"Disks"}}});
  // 0 and 1 are active and 2 is off, so Disks from the third module must not appear.
  setModuleStatus({{"com.x.u1", qint64(0)}, {"com.x.u2", qint64(1)}, {"com.x.u3", qint64(2)}});
  auto app = launch();
  VKMMainController* main = app->mainController();
  ASSERT_EQ(main->modules().size(), 2);
  // Each title once, the last one first.
  const tv::Menu* utilities = main->mainUtilitiesMenu();
  // Each new title goes on top. The first module gives Activity, then Console above it; the second
  // offers Console again, which is passed over, then Terminal, which lands first.
  EXPECT_EQ(titles(utilities), (QStringList{"Terminal", "Console", "Activity"}));
  EXPECT_EQ(utilities->itemAtIndex(0)->action(), "openUtility:");
  const auto* shortcuts = app->preferences()->shortcutstoappView();
  ASSERT_EQ(shortcuts->utilitiesShortcuts().size(), 3);
  // The preferences hold the menu's own items, not copies, and in the same order.
  EXPECT_EQ(shortcuts->utilitiesShortcuts().at(0), utilities->itemAtIndex(0));

  // A module switched on later adds nothing to it.
  setModuleStatus({{"com.x.u1", qint64(0)}, {"com.x.u2", qint64(1)}, {"com.x.u3", qint64(1)}});
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMModuleSettingsChanged"));
  // The third module did become active, so the unchanged titles below show that the menu is filled
  // at the start alone.
  EXPECT_EQ(main->modules().size(), 3);
  EXPECT_EQ(titles(utilities), (QStringList{"Terminal", "Console", "Activity"}));
}

TEST_F(Menus, TheDockMenuComesFromTheStatusItems) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  makeAppBundle();
  addDemo(userPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.a"}});
  addDemo(userPlugIns(), "vkmB", {{"CFBundleIdentifier", "com.x.b"}});
  setModuleStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}});  // a stands alone, b is combined
  auto app = launch();
  VKMComboController* combo = app->mainController()->comboController();
  // The combined window comes first and stands in for b, which gets no identifier of its own. The
  // checks on root.children rely on this order: 0 is combined, 1 is com.x.a.
  ASSERT_EQ(combo->comboIdentifiers(), (QStringList{"com.brantholm.combinedwindow", "com.x.a"}));

  // A dock reads the entry's quick list on the session bus, as Plasma's task manager does.
  QDBusConnection dock = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("menus-dock"));
  const QString service = QDBusConnection::sessionBus().baseService();
  auto call = [&](const QString& path, const QString& iface, const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
    m.setArguments(args);
    // The host that answers lives in this same thread. BlockWithGui keeps the event loop running
    // during the wait; a plain block would hold up the answer until the timeout.
    return dock.call(m, QDBus::BlockWithGui, tvtest::kPatienceMs);
  };
  const QDBusMessage query = call(QString::fromLatin1(tv::LauncherEntry::Path),
                                  QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Query"), {});
  ASSERT_EQ(query.type(), QDBusMessage::ReplyMessage) << query.errorMessage().toStdString();
  EXPECT_EQ(query.arguments().value(0).toString(), "application://tallyvane.desktop");
  // The property map arrives still marshalled, as a QDBusArgument, and has to be streamed out
  // before the quick list's object path can be read.
  QVariantMap properties;
  query.arguments().value(1).value<QDBusArgument>() >> properties;
  const QString quicklist = properties.value("quicklist").value<QDBusObjectPath>().path();
  ASSERT_FALSE(quicklist.isEmpty());

  // Asks for the layout from item 0, the root, with depth -1 for all levels and an empty list for
  // all properties. The reply is a revision number followed by the layout, hence index 1 below.
  const QDBusMessage reply = call(quicklist, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                  {0, -1, QStringList()});
  ASSERT_EQ(reply.arguments().size(), 2);
  tv::DBusMenuLayoutItem root;
  reply.arguments()[1].value<QDBusArgument>() >> root;
  // One entry per status item, in the items' order, titled as the delegate's Dock menu.
  std::unique_ptr<tv::Menu> dockMenu(app->delegate()->applicationDockMenu());
  ASSERT_EQ(root.children.size(), 2);
  ASSERT_EQ(dockMenu->numberOfItems(), 2);
  EXPECT_EQ(root.children[0].properties.value("label").toString(), "Show Combined module");
  // In dbusmenu labels a single underscore marks the access key, so a real one is sent doubled: a
  // title a_b travels as a__b.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(root.children[i].properties.value("label").toString(),
              dockMenu->itemAtIndex(i)->title().replace(u'_', QLatin1String("__")));

  // Choosing an entry opens that item's window.
  ASSERT_FALSE(combo->comboForIdentifier("com.x.a")->window());
  call(quicklist, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
       {root.children[1].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  // The window may still be missing right after the call, so the condition checks for null before
  // it asks about visibility.
  ASSERT_TRUE(tvtest::waitFor([&] {
    VKMWindow* w = combo->comboForIdentifier("com.x.a")->window();
    return w && w->isVisible();
  }));

  // A module switched off leaves the list.
  setModuleStatus({{"com.x.a", qint64(2)}, {"com.x.b", qint64(0)}});
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMModuleSettingsChanged"));
  // Of the two entries just the combined one is left. The quick list is given time to follow,
  // unlike the module tables.
  ASSERT_TRUE(tvtest::waitFor([&] { return app->delegate()->dockQuicklist()->quicklist()->numberOfItems() == 1; }));
  // Qt keeps a named connection registered until it is removed by that name.
  QDBusConnection::disconnectFromBus(QStringLiteral("menus-dock"));
}

TEST_F(Menus, ActionsOpenPanelsWindowsAndAddresses) {
  makeAppBundle();
  auto app = launch();
  VKMMainController* main = app->mainController();
  const tv::Menu* help = main->appMenu()->itemAtIndex(4)->submenu();
  // trigger() runs the item's action as choosing it from the menu would, so target and action are
  // tested together.
  help->itemWithTitle("What's New")->trigger();
  help->itemWithTitle("Credits")->trigger();
  // Both panels are checked after both triggers: opening the second must not close the first.
  ASSERT_TRUE(app->whatsNew()->panelForTag(301));
  EXPECT_TRUE(app->whatsNew()->panelForTag(301)->isVisible());
  ASSERT_TRUE(app->whatsNew()->panelForTag(302));
  EXPECT_TRUE(app->whatsNew()->panelForTag(302)->isVisible());
  help->itemWithTitle("About Tally Vane")->trigger();
  EXPECT_TRUE(app->preferences()->aboutWindow()->isVisible());
  main->appMenu()->itemAtIndex(0)->trigger();
  EXPECT_TRUE(app->preferences()->window()->isVisible());

  // Placed after the panels and windows, so those checks have run even where the rest is skipped.
  if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
  QStringList opened;
  // Stands in for the real launcher: it records the arguments and reports success, so no browser
  // or mail program starts.
  tv::Workspace::shared().setLauncher([&](const QString&, const QStringList& arguments, const QString&) {
    opened << arguments;
    return true;
  });
  for (const char* title : {"Tally Vane Help", "Contact Us", "More Apps by Nubrix"}) help->itemWithTitle(title)->trigger();
  main->appMenu()->itemWithTitle("Rate on App Store")->trigger();
  main->appMenu()->itemWithTitle("Follow on Twitter")->trigger();
  // The workspace is shared by the whole process and the lambda refers to the local list, so it
  // must be taken out before the test ends.
  tv::Workspace::shared().setLauncher(nullptr);
  // Five triggers give exactly five arguments, in the order they were triggered. The addresses
  // come from the controller's own table, so changing one there needs no change here.
  EXPECT_EQ(opened, (QStringList{VKMMainController::addressForAction("actionMenuHelp:"),
                                 VKMMainController::addressForAction("actionCustomerSupport:"),
                                 VKMMainController::addressForAction("actionMoreApps:"),
                                 VKMMainController::addressForAction("actionRateAppStore:"),
                                 VKMMainController::addressForAction("actionTwitter:")}));
}

TEST(NibMenuItems, KeepATitleTheirTableLacks) {
  // The title doubles as the key for its translation. When the lookup finds nothing, the item must
  // keep the text it has; the menu class below follows the same rule.
  VKMMenuItem item(QStringLiteral("No Such Key In Any Table"));
  item.awakeFromNib();
  EXPECT_EQ(item.title(), "No Such Key In Any Table");
  VKMMenu menu(QStringLiteral("Another Missing Key"));
  menu.awakeFromNib();
  EXPECT_EQ(menu.title(), "Another Missing Key");
}

}  // namespace
