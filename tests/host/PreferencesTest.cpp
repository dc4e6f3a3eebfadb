// The preferences window: the module list and each module's display choice
// against the real host, the tabs, the panes moving between containers, the
// global settings' keys and announcements, and their read-back at start.
#include "app/core/HostApplication.h"
#include "app/core/VKMBackgroundColor.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/services/JNColorThemeButton.h"
#include "app/services/MHPreferenceContentView.h"
#include "app/services/VKMButtonMainBS.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMGlobalSettings.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Button.h"
#include "platform/gui/Color.h"
#include "platform/gui/ControlStyle.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/ShortcutRecorder.h"
#include "platform/gui/TextField.h"
#include "tests/host/HostSupport.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/TrayContrast.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <limits>
#include <memory>

namespace {

using hosttest::HostTest;

// The in-process posts of some names, in order, with their objects.
struct Posts {
  explicit Posts(const QStringList& names) {
    for (const QString& name : names)
      tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [this, name](const tv::Notification& n) {
        QVariant object = n.object;
        if (auto* control = object.value<QObject*>()) object = control->property("value");
        seen.append({name, object});
      });
  }
  QStringList names() const {
    QStringList out;
    for (const auto& [name, object] : seen) out << name;
    return out;
  }
  QObject anchor;
  QList<QPair<QString, QVariant>> seen;
};

qint64 stored(const QString& key) { return VKMUserDefaults::getValueFromThePrefDico(key).toLongLong(); }

class Preferences : public HostTest {
 protected:
  std::unique_ptr<HostApplication> launch() {
    auto app = std::make_unique<HostApplication>();
    app->start({});
    return app;
  }
  // The module outline's row of a module id (row 0 is the header).
  static int rowOf(VKMPreferences* p, const QString& id) {
    const QVariantList list = p->identifiersArray();
    for (int i = 0; i < list.size(); ++i)
      if (list[i].toMap().contains(id)) return i + 1;
    return -1;
  }
  static void choose(tv::PopUpButton* popup, int index) {
    popup->setCurrentIndex(index);
    emit popup->activated(index);
  }
};

TEST(PreferencesStatus, ShowsWhatTheHostDecides) {
  const QStringList off{vkmhost::kGPU};
  const QStringList offWithoutStatus{vkmhost::kGPU, vkmhost::kDisk};
  const auto entry = [](const QVariantMap& fields) { return QVariant(QVariantMap{{"com.x.m", fields}}); };
  struct Case {
    const char* what;
    QString id;
    QVariant status;
    VKMPreferences::StatusDisplay want;
  };
  // The box shows whether the module is in the combined item now: ticked only
  // while it is combined and chosen to show there. The choice itself (shown
  // unless stored otherwise) is kept for its next time in the combined item.
  const std::vector<Case> cases{
      {"no dictionary", "com.x.m", {}, {0, true, false, true}},
      {"no dictionary, a module that starts off", vkmhost::kGPU, {}, {2, false, true, true}},
      {"no dictionary, off only while nothing is stored", vkmhost::kDisk, {}, {2, false, true, true}},
      {"a dictionary without the entry", vkmhost::kGPU, entry({{"moduleStatus", 0}}), {2, false, true, true}},
      {"a dictionary without the entry, on by default", vkmhost::kDisk, entry({{"moduleStatus", 0}}),
       {0, true, false, true}},
      {"combined", "com.x.m", entry({{"moduleStatus", 0}, {"showInMenuBar", 0}}), {0, false, false, false}},
      {"combined and shown", "com.x.m", entry({{"moduleStatus", 0}, {"showInMenuBar", 1}}), {0, true, false, true}},
      {"own item, once shown in the combined item", "com.x.m", entry({{"moduleStatus", 1}, {"showInMenuBar", 1}}),
       {1, false, false, true}},
      {"own item, once hidden from the combined item", "com.x.m",
       entry({{"moduleStatus", 1}, {"showInMenuBar", 0}}), {1, false, false, false}},
      {"off", "com.x.m", entry({{"moduleStatus", 2}, {"showInMenuBar", 1}}), {2, false, true, true}},
      {"no showInMenuBar counts as shown", "com.x.m", entry({{"moduleStatus", 0}}), {0, true, false, true}},
      {"no showInMenuBar, own item", "com.x.m", entry({{"moduleStatus", 1}}), {1, false, false, true}},
      {"a dictionary that is no dictionary", vkmhost::kGPU, QVariant(QStringLiteral("junk")), {2, false, true, true}},
  };
  for (const Case& c : cases) {
    const VKMPreferences::StatusDisplay d = VKMPreferences::statusDisplay(c.id, c.status, off, offWithoutStatus);
    EXPECT_EQ(d.tag, c.want.tag) << c.what;
    EXPECT_EQ(d.inCombinedItem, c.want.inCombinedItem) << c.what;
    EXPECT_EQ(d.moduleOff, c.want.moduleOff) << c.what;
    EXPECT_EQ(d.menuBarChoice, c.want.menuBarChoice) << c.what;
    // The host runs exactly the modules the window does not show as off.
    EXPECT_EQ(VKMMainController::isBundleIdentifierActive(c.id, c.status, off, offWithoutStatus), !d.moduleOff)
        << c.what;
  }
}

TEST_F(Preferences, ListsModulesByNameWithoutRegardToCase) {
  makeAppBundle();
  // No sensor helper installed.
  const QByteArray savedApps = qgetenv("TALLYVANE_APPLICATIONS");
  qputenv("TALLYVANE_APPLICATIONS", root.path().toUtf8());
  addDemo(userPlugIns(), "vkmC", {{"CFBundleIdentifier", "com.x.sort.cpu"}, {"VKMBundleDisplayName", "CPU"}});
  addDemo(userPlugIns(), "vkmB", {{"CFBundleIdentifier", "com.x.sort.bt"}, {"VKMBundleDisplayName", "Bluetooth"}});
  addDemo(userPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.sort.bat"}, {"VKMBundleDisplayName", "battery"}});
  // No sensor helper here: the sensor modules are listed as placeholders.
  addDemo(userPlugIns(), "vkmT", {{"CFBundleIdentifier", vkmhost::kTEMP}, {"VKMBundleDisplayName", "Temperature"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  EXPECT_EQ(p->moduleListEntries(), (QStringList{"battery", "Bluetooth", "CPU", "Temperature"}));

  // Both outlines show one model: the header, then the rows in list order.
  EXPECT_EQ(p->moduleOutlineView()->model(), p->notificationOutlineView()->model());
  QStandardItem* header = p->outlineModel()->item(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->text(), "Modules");
  EXPECT_FALSE(header->flags() & Qt::ItemIsSelectable);
  QStringList rows;
  for (int i = 0; i < header->rowCount(); ++i) rows << header->child(i)->text();
  EXPECT_EQ(rows, (QStringList{"battery", "Bluetooth", "CPU", "Sensor module"}));
  EXPECT_FALSE(header->child(0)->icon().isNull());
  EXPECT_FALSE(header->child(3)->icon().isNull());
  // Every module added selects the first module in both outlines.
  EXPECT_EQ(p->moduleViewSelectedBundleIdentifier(), "com.x.sort.bat");
  EXPECT_EQ(p->notificationOutlineView()->selectionModel()->selectedIndexes().value(0), header->child(0)->index());
  // The sensor module's pane explains the missing helper instead of its controls.
  p->selectModuleRow(rowOf(p, vkmhost::kTEMP));
  EXPECT_FALSE(p->helperMissingNew2021()->isHidden());
  EXPECT_TRUE(p->headerModuleSettings()->isHidden());
  p->selectModuleRow(rowOf(p, "com.x.sort.cpu"));
  EXPECT_TRUE(p->helperMissingNew2021()->isHidden());
  EXPECT_FALSE(p->headerModuleSettings()->isHidden());
  app.reset();
  if (savedApps.isNull())
    qunsetenv("TALLYVANE_APPLICATIONS");
  else
    qputenv("TALLYVANE_APPLICATIONS", savedApps);
}

TEST_F(Preferences, AModuleStatusMovesTheModuleAndSurvivesARestart) {
  makeAppBundle();
  const QString demo = "com.x.prefs.status";
  addDemo(userPlugIns(), "vkmDemoStatus", {{"CFBundleIdentifier", demo}, {"VKMBundleDisplayName", "Demo"}});
  addDemo(userPlugIns(), "vkmGPUStatus", {{"CFBundleIdentifier", vkmhost::kGPU}, {"VKMBundleDisplayName", "GPU"}});
  {
    auto app = launch();
    VKMPreferences* p = app->preferences();
    VKMMainController* main = app->mainController();
    p->setTabPosition(2);

    // With nothing stored the GPU module is off, and the pane says so.
    p->selectModuleRow(rowOf(p, vkmhost::kGPU));
    EXPECT_EQ(p->buttonModuleStatus()->currentData().toLongLong(), 2);
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 0);
    EXPECT_FALSE(p->buttonShowInStatusbar()->isEnabled());
    EXPECT_EQ(p->textNoModulePrefs()->text(), "Module Off.");
    EXPECT_EQ(p->emptyModuleSettings()->parentWidget(), p->moduleViewContainer());

    // The demo module shows its own pane, combined and shown.
    p->selectModuleRow(rowOf(p, demo));
    auto* module = qobject_cast<VKMGenericModuleController*>(main->modules().value(demo).value<QObject*>());
    ASSERT_TRUE(module);
    QPointer<QWidget> pane = module->preferencesModuleView();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->parentWidget(), p->moduleViewContainer());
    EXPECT_EQ(p->buttonModuleStatus()->currentData().toLongLong(), 0);
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 1);
    EXPECT_TRUE(p->buttonShowInStatusbar()->isEnabled());

    // Its own menu-bar item: written at once, the only entry, and the host
    // gives it a status item before the window goes on. It is in the combined
    // item no more: the greyed box is clear, and the choice is kept.
    choose(p->buttonModuleStatus(), 1);
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus).toMap(),
              (QVariantMap{{demo, QVariantMap{{"moduleStatus", qint64(1)}, {"showInMenuBar", qint64(1)}}}}));
    EXPECT_TRUE(main->comboController()->comboForIdentifier(demo));
    EXPECT_FALSE(p->buttonShowInStatusbar()->isEnabled());
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 0);
    EXPECT_TRUE(app->shortcutsRecorder()->isRecorderControlEnabled());
    // Showing the pane again shows the same.
    p->selectModuleRow(rowOf(p, vkmhost::kGPU));
    p->selectModuleRow(rowOf(p, demo));
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 0);
    EXPECT_FALSE(p->buttonShowInStatusbar()->isEnabled());

    // Off: out of the active table, and the pane says so.
    choose(p->buttonModuleStatus(), 2);
    EXPECT_TRUE(main->offModules().contains(demo));
    EXPECT_FALSE(main->comboController()->comboForIdentifier(demo));
    EXPECT_EQ(p->textNoModulePrefs()->text(), "Module Off.");
    EXPECT_EQ(p->emptyModuleSettings()->parentWidget(), p->moduleViewContainer());
    // The module's pane went back to it, whole.
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->parentWidget(), nullptr);

    // A module that starts off, given its own item and then combined, shows
    // in the combined item as any other: the box ticked and that written.
    p->selectModuleRow(rowOf(p, vkmhost::kGPU));
    choose(p->buttonModuleStatus(), 1);
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 0);
    choose(p->buttonModuleStatus(), 0);
    EXPECT_EQ(p->buttonShowInStatusbar()->state(), 1);
    EXPECT_TRUE(p->buttonShowInStatusbar()->isEnabled());
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus).toMap().value(vkmhost::kGPU).toMap(),
              (QVariantMap{{"moduleStatus", qint64(0)}, {"showInMenuBar", qint64(1)}}));
  }
  auto app = launch();
  EXPECT_TRUE(app->mainController()->offModules().contains(demo));
  VKMPreferences* p = app->preferences();
  p->selectModuleRow(rowOf(p, demo));
  EXPECT_EQ(p->buttonModuleStatus()->currentData().toLongLong(), 2);
  EXPECT_EQ(p->buttonShowInStatusbar()->state(), 0);
  // Back to combined: the module shows in the combined item as it did before
  // it left, and the box, now enabled, writes its state as it stands.
  choose(p->buttonModuleStatus(), 0);
  EXPECT_EQ(p->buttonShowInStatusbar()->state(), 1);
  EXPECT_TRUE(p->buttonShowInStatusbar()->isEnabled());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus).toMap().value(demo).toMap(),
            (QVariantMap{{"moduleStatus", qint64(0)}, {"showInMenuBar", qint64(1)}}));
  p->buttonShowInStatusbar()->click();
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus).toMap().value(demo).toMap(),
            (QVariantMap{{"moduleStatus", qint64(0)}, {"showInMenuBar", qint64(0)}}));
  EXPECT_TRUE(app->mainController()->modules().contains(demo));
  EXPECT_EQ(p->textNoModulePrefs()->text(), "No extra settings available for this module.");
}

// A module whose alerts pane holds no control (it raises no alerts) gets the
// host's placeholder, as a module without an alerts pane does.
TEST_F(Preferences, AnAlertsPaneWithoutControlsShowsThePlaceholder) {
  makeAppBundle();
  const QString demo = "com.x.prefs.alerts";
  addDemo(userPlugIns(), "vkmDemoAlerts", {{"CFBundleIdentifier", demo}, {"VKMBundleDisplayName", "Demo"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  p->setTabPosition(3);
  auto* module =
      qobject_cast<VKMGenericModuleController*>(app->mainController()->modules().value(demo).value<QObject*>());
  ASSERT_TRUE(module);
  QWidget* pane = module->preferenceNotificationView();
  ASSERT_TRUE(pane);
  p->selectNotificationRow(rowOf(p, demo));
  EXPECT_EQ(p->emptyModuleNotifications()->parentWidget(), p->moduleNotificationViewContainer());
  EXPECT_EQ(p->textNoModuleNotifs()->text(), "No notifications available for this module.");
  EXPECT_EQ(pane->parentWidget(), nullptr);

  // With a control it is shown.
  new QCheckBox(QStringLiteral("Alert"), pane);
  p->selectNotificationRow(rowOf(p, demo));
  EXPECT_EQ(pane->parentWidget(), p->moduleNotificationViewContainer());
  EXPECT_EQ(p->emptyModuleNotifications()->parentWidget(), nullptr);
}

// The placeholders' line reads at 4.5:1 on the pane in a light and a dark
// theme, also when the theme changes after the window was built, and when a
// dark theme keeps a light theme's placeholder colour.
TEST_F(Preferences, PlaceholdersReadOnThePaneInAnyTheme) {
  makeAppBundle();
  addDemo(userPlugIns(), "vkmGPUContrast", {{"CFBundleIdentifier", vkmhost::kGPU}, {"VKMBundleDisplayName", "GPU"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  p->showPreferences();
  const QPalette base = QGuiApplication::palette();
  QPalette darkWithLightPlaceholder = tv::Appearance::darkPalette(base);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    darkWithLightPlaceholder.setColor(g, QPalette::PlaceholderText, QColor(0, 0, 0, 128));
  // Breeze Dark's window and text with that placeholder.
  QPalette breezeDark = darkWithLightPlaceholder;
  breezeDark.setColor(QPalette::Window, QColor(49, 54, 59));
  breezeDark.setColor(QPalette::WindowText, QColor(252, 252, 252));
  const std::pair<const char*, QPalette> themes[] = {{"dark", tv::Appearance::darkPalette(base)},
                                                     {"light", tv::Appearance::lightPalette(base)},
                                                     {"dark, a light theme's placeholder", darkWithLightPlaceholder},
                                                     {"Breeze Dark as Qt's KDE theme reads it", breezeDark},
                                                     {"back to the first", base}};
  struct Tab {
    int tab;
    QLabel* text;
  };
  for (const Tab& t : {Tab{2, p->textNoModulePrefs()}, Tab{3, p->textNoModuleNotifs()}}) {
    p->setTabPosition(t.tab);
    if (t.tab == 2)
      p->selectModuleRow(rowOf(p, vkmhost::kGPU));
    else
      p->selectNotificationRow(rowOf(p, vkmhost::kGPU));
    ASSERT_EQ(t.text->text(), "Module Off.");
    ASSERT_TRUE(t.text->isVisible());
    for (const auto& [name, palette] : themes) {
      SCOPED_TRACE(std::string(name) + ", tab " + std::to_string(t.tab));
      p->window()->setPalette(palette);
      QImage shot(p->window()->size(), QImage::Format_ARGB32);
      shot.fill(Qt::magenta);
      p->window()->render(&shot);
      const QRect where(t.text->mapTo(p->window(), QPoint(0, 0)), t.text->size());
      ASSERT_TRUE(shot.rect().contains(where));
      const QImage line = shot.copy(where);
      // The pane's own background around the text.
      const QColor background = line.pixelColor(1, 1);
      EXPECT_EQ(background, palette.color(QPalette::Window));
      EXPECT_GE(tvtest::glyphContrast(line, background), 4.5);
    }
  }
}

TEST_F(Preferences, TabsResizeTheWindowAndKeepTheirViews) {
  makeAppBundle();
  auto app = launch();
  VKMPreferences* p = app->preferences();
  EXPECT_EQ(p->tabPosition(), 0);
  EXPECT_EQ(p->selectedToolbarItemIdentifier(), "General");
  // The toolbar: a spacer, then the tabs in tag order, each with its picture.
  const QList<QAction*> items = p->toolbarItems();
  QList<qint64> tags;
  for (QAction* item : items) {
    tags << item->property("tag").toLongLong();
    EXPECT_FALSE(item->icon().isNull()) << item->objectName().toStdString();
  }
  EXPECT_EQ(tags, (QList<qint64>{0, 1, 2, 3, 7, 8}));

  QPointer<QWidget> general = p->tabViewForPosition(0);
  const int toolbar = p->window()->findChild<QToolBar*>()->sizeHint().height();
  for (QAction* item : items) {
    item->trigger();
    const qint64 tag = item->property("tag").toLongLong();
    QWidget* tab = p->tabViewForPosition(tag);
    ASSERT_TRUE(tab);
    EXPECT_EQ(p->tabPosition(), tag);
    // The item clicked is selected, also the backup item, which has no identifier of its own.
    EXPECT_EQ(p->selectedToolbarItemIdentifier(), item->objectName());
    EXPECT_EQ(tab->parentWidget(), p->contentView());
    EXPECT_EQ(p->contentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The window fits the tab under the toolbar and cannot be resized.
    p->window()->layout()->activate();
    EXPECT_EQ(p->window()->height(), toolbar + tab->height()) << tag;
    // The tab whole under it, nothing to scroll (a screen too low for a tab
    // is another test's).
    QWidget* content = p->window()->centralWidget();
    EXPECT_EQ(content->geometry().bottom() + 1, p->window()->height()) << tag;
    const QSize shown = static_cast<QScrollArea*>(content)->maximumViewportSize();
    EXPECT_EQ(shown.height(), tab->height()) << tag;
    EXPECT_GE(shown.width(), tab->width()) << tag;
    EXPECT_EQ(p->window()->minimumSize(), p->window()->maximumSize());
  }
  // A tab taken out of the window lives on.
  ASSERT_TRUE(general);
  EXPECT_EQ(general->parentWidget(), nullptr);

  // Escape closes the window when it is let go: the window is still there
  // for the release a tool sends it after the press (tv::CloseKey).
  p->showPreferences();
  EXPECT_EQ(p->tabPosition(), 0);
  ASSERT_TRUE(p->window()->isVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(p->contentView(), &escape);
  EXPECT_TRUE(p->window()->isVisible());
  QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(p->contentView(), &letGo);
  EXPECT_FALSE(p->window()->isVisible());
  // Opened again, the repeats of an Escape held elsewhere leave it open.
  p->showPreferences();
  for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent repeat(type, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(p->contentView(), &repeat);
  }
  EXPECT_TRUE(p->window()->isVisible());
}

// The Modules and Notification tabs are wider than the others: the window
// changes width, and the tabs must not move with it, or a second click at
// the same place lands on another tab.
TEST_F(Preferences, TheTabsStayWhereTheyAreWhenTheWindowChangesWidth) {
  makeAppBundle();
  auto app = launch();
  VKMPreferences* p = app->preferences();
  QMainWindow* window = p->window();
  p->showPreferences();
  ASSERT_TRUE(window->isVisible());
  auto* toolbar = window->findChild<QToolBar*>();
  ASSERT_TRUE(toolbar);
  const QList<QAction*> items = p->toolbarItems();
  // Each tab's rectangle in the window, as drawn.
  const auto tabs = [&] {
    window->layout()->activate();
    (void)window->grab();
    QList<QRect> out;
    for (QAction* item : items) {
      QWidget* button = toolbar->widgetForAction(item);
      out << (button && button->isVisible() ? QRect(button->mapTo(window, QPoint(0, 0)), button->size()) : QRect());
    }
    return out;
  };
  const QList<QRect> general = tabs();
  const int narrow = window->width();
  for (const QRect& r : general) ASSERT_TRUE(r.isValid() && window->rect().contains(r));

  // A click on a tab, then a second one at the same place.
  QSet<int> widths;
  for (QAction* item : items) {
    const QPoint at = general.at(items.indexOf(item)).center();
    for (int click = 0; click < 2; ++click) {
      auto* button = qobject_cast<QToolButton*>(window->childAt(at));
      ASSERT_TRUE(button) << item->objectName().toStdString();
      EXPECT_EQ(button->defaultAction(), item) << item->objectName().toStdString() << " click " << click;
      button->click();
      EXPECT_EQ(p->selectedToolbarItemIdentifier(), item->objectName());
      EXPECT_EQ(tabs(), general) << item->objectName().toStdString() << " at " << window->width();
      widths << window->width();
    }
  }
  EXPECT_GT(widths.size(), 1) << "every tab as wide as General";
  EXPECT_TRUE(widths.contains(narrow));
}

// The window grows right and down for a larger tab: near the screen's edges
// it is moved back, so it never runs off the screen it is on (nor does it
// open off it).
TEST_F(Preferences, StaysWithinItsScreen) {
  makeAppBundle();
  addDemo(userPlugIns(), "vkmDemoScreen", {{"CFBundleIdentifier", "com.x.prefs.screen"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  QMainWindow* window = p->window();
  p->showPreferences();
  ASSERT_TRUE(window->isVisible());
  ASSERT_TRUE(window->screen());
  const QRect area = window->screen()->availableGeometry();
  // General, 20 px from the right and bottom edges.
  const QSize general = window->frameGeometry().size();
  window->move(area.right() + 1 - 20 - general.width(), area.bottom() + 1 - 20 - general.height());
  ASSERT_TRUE(area.contains(window->frameGeometry()));

  QAction* modules = p->toolbarItems().value(2);
  ASSERT_TRUE(modules);
  modules->trigger();
  const QSize grown = window->frameGeometry().size();
  ASSERT_GT(grown.width(), general.width() + 20);
  ASSERT_GT(grown.height(), general.height() + 20);
  EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y();
  // Moved only as far as needed: it meets the two edges.
  EXPECT_EQ(window->frameGeometry().right(), area.right());
  EXPECT_EQ(window->frameGeometry().bottom(), area.bottom());
  EXPECT_EQ(window->frameGeometry().size(), grown);

  // Closed, dragged half off the screen, opened again.
  window->close();
  window->move(area.right() - general.width() / 2, area.top());
  p->showPreferences();
  EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x();
}

// Every tab fits the usable area of the window's screen, frame and all, and
// every part of it can be scrolled into view: at 200 % on a 1920 x 1080
// screen the Modules tab was 1080 pixels high against 1016 usable, its
// bottom off the screen. (Run at 200 % on a small screen too.)
TEST_F(Preferences, EveryTabFitsTheUsableAreaOfItsScreen) {
  makeAppBundle();
  auto app = launch();
  VKMPreferences* p = app->preferences();
  QMainWindow* window = p->window();
  p->showPreferences();
  ASSERT_TRUE(window->isVisible());
  ASSERT_TRUE(window->screen());
  const QRect area = window->screen()->availableGeometry();
  auto* scroll = window->findChild<QScrollArea*>("preferencesContent");
  ASSERT_TRUE(scroll);
  const int toolbar = window->findChild<QToolBar*>()->sizeHint().height();
  bool scrolled = false;
  for (QAction* item : p->toolbarItems()) {
    SCOPED_TRACE(item->objectName().toStdString());
    item->trigger();
    QWidget* tab = p->tabViewForPosition(item->property("tag").toLongLong());
    ASSERT_TRUE(tab);
    window->layout()->activate();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in " << area.width() << "x"
        << area.height();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // What the window shows of the tab, and how far it scrolls: all of it,
    // and no band below it.
    const QSize shown = scroll->viewport()->size();
    EXPECT_EQ(std::min(shown.height(), tab->height()) + scroll->verticalScrollBar()->maximum(), tab->height());
    EXPECT_EQ(std::min(shown.width(), tab->width()) + scroll->horizontalScrollBar()->maximum(), tab->width());
    EXPECT_LE(shown.height(), tab->height());
    const bool fits = toolbar + tab->height() <= area.height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, !fits);
    scrolled = scrolled || !fits;
  }
  // The taller tabs scroll on a screen too low for them, and the window
  // takes a tab's full height again where the screen holds it.
  if (scrolled) {
    p->toolbarItems().value(0)->trigger();
    window->layout()->activate();
    EXPECT_EQ(window->height(), toolbar + p->tabViewForPosition(0)->height());
  }
}

// The toolbar's pictures take its text colour, again whenever its palette
// changes (the desktop turned dark while the window lives).
TEST_F(Preferences, ToolbarPicturesFollowThePalette) {
  makeAppBundle();
  auto app = launch();
  app->preferences()->showPreferences();
  QAction* general = app->preferences()->toolbarItems().value(1);
  ASSERT_TRUE(general);
  auto* toolbar = app->preferences()->window()->findChild<QToolBar*>();
  ASSERT_TRUE(toolbar);
  // The mean grey of the picture's opaque pixels.
  const auto ink = [&] {
    const QImage image = general->icon().pixmap(QSize(24, 24), 2.0).toImage();
    qint64 sum = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 200) {
          sum += qGray(image.pixel(x, y));
          ++n;
        }
    return n ? int(sum / n) : -1;
  };
  const QPalette base = QGuiApplication::palette();
  toolbar->setPalette(tv::Appearance::darkPalette(base));
  EXPECT_GT(ink(), 180);
  toolbar->setPalette(tv::Appearance::lightPalette(base));
  EXPECT_LT(ink(), 80);
}

// How a row's icon reads in an outline as drawn: the strongest pixel of the
// icon's place (where the style puts an item's decoration) against the row's
// ground, the colour most of the row holds.
double iconContrast(QTreeView* outline, const QModelIndex& index) {
  const QImage image = outline->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double scale = image.devicePixelRatio();
  QStyleOptionViewItem option;
  option.initFrom(outline->viewport());
  option.rect = outline->visualRect(index);
  option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
  option.decorationSize = outline->iconSize();
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.icon = index.data(Qt::DecorationRole).value<QIcon>();
  option.text = index.data(Qt::DisplayRole).toString();
  option.font = outline->font();
  const QRect icon = outline->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, outline);
  const auto pixels = [&](const QRect& r) {
    return QRectF(QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale).toAlignedRect().intersected(image.rect());
  };
  const QColor ground = tvtest::commonestColour(image, pixels(option.rect));
  double best = 1.0;
  const QRect place = pixels(icon);
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x)
      best = std::max(best, tv::wcag::contrastRatio(QColor(image.pixel(x, y)), ground));
  return best;
}

// The module icons of the Modules and Notifications lists kept the
// appearance the window opened with (white on white, black on dark) where
// the texts and controls followed a switch made while it was open.
TEST_F(Preferences, ModuleIconsFollowASwitchOfTheAppearance) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon for the portal";
  auto portal = std::make_unique<tvtest::StandInPortal>(2);
  ASSERT_TRUE(portal->ok());
  tv::Appearance& appearance = tv::Appearance::instance();
  appearance.setPaletteFollows(true);
  const auto restore = qScopeGuard([&] {
    appearance.setPaletteFollows(false);
    portal.reset();
    appearance.refresh();  // back to the palette
  });
  appearance.refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return appearance.portalColorScheme() == std::optional<uint>(2); }));
  makeAppBundle();
  addDemo(userPlugIns(), "vkmC", {{"CFBundleIdentifier", "com.x.icons.c"}, {"VKMBundleDisplayName", "Third"}});
  addDemo(userPlugIns(), "vkmB", {{"CFBundleIdentifier", "com.x.icons.b"}, {"VKMBundleDisplayName", "Second"}});
  addDemo(userPlugIns(), "vkmA", {{"CFBundleIdentifier", "com.x.icons.a"}, {"VKMBundleDisplayName", "First"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  p->showPreferences();
  QStandardItem* header = p->outlineModel()->item(0);
  ASSERT_TRUE(header);
  ASSERT_EQ(header->rowCount(), 3);
  // A tab shown in one appearance, switched to the other and back while it
  // shows (a tab chosen again made its rows anew, in the colours of the
  // moment): shown in light, black on dark was 1.25:1; in dark, white on white.
  const auto switchTo = [&](QTreeView* outline, uint scheme) {
    portal->setScheme(scheme);
    const bool dark = scheme == 1;
    const bool switched =
        tvtest::waitFor([&] { return tv::Appearance::isDarkColor(outline->palette().color(QPalette::Base)) == dark; });
    tvtest::settle();
    return switched;
  };
  const struct {
    int tab;
    QTreeView* outline;
    uint shownIn;
  } tabs[] = {{2, p->moduleOutlineView(), 2}, {3, p->notificationOutlineView(), 1}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    ASSERT_TRUE(switchTo(t.outline, t.shownIn));
    p->setTabPosition(t.tab);
    for (const uint scheme : {3 - t.shownIn, t.shownIn}) {
      SCOPED_TRACE(scheme == 1 ? "dark" : "light");
      ASSERT_TRUE(switchTo(t.outline, scheme));
      // The first row is selected; the others show the icons as listed.
      for (int row = 1; row < header->rowCount(); ++row) {
        const double ratio = iconContrast(t.outline, header->child(row)->index());
        EXPECT_GE(ratio, 3.0) << header->child(row)->text().toStdString();
      }
    }
  }
}

// The desktops' palettes as Qt 6.4 takes them: GNOME's dark one is ours (Qt's
// GNOME theme brings no colours), its light one Fusion's own; Plasma's are
// Breeze's colours through Qt's KDE theme.
QPalette fusionPalette() { return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette(); }

QPalette themePalette(const QColor& window, const QColor& text, const QColor& field, const QColor& button) {
  QPalette p = fusionPalette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::Base, field);
    p.setColor(g, QPalette::Button, button);
  }
  return p;
}

TEST(PreferencesControls, OutlinesReadOnTheWindowInEveryTheme) {
  const QString savedStyle = QApplication::style()->name();
  tv::ControlStyle::install();  // as the application does
  const QPalette base = QGuiApplication::palette();
  const std::pair<const char*, QPalette> themes[] = {
      {"GNOME, dark", tv::Appearance::darkPalette(base)},
      {"GNOME, light", fusionPalette()},
      {"our light", tv::Appearance::lightPalette(base)},
      {"Breeze Dark", themePalette(QColor(42, 46, 50), QColor(252, 252, 252), QColor(27, 30, 32), QColor(49, 54, 59))},
      {"Breeze", themePalette(QColor(239, 240, 241), QColor(35, 38, 41), QColor(252, 252, 252), QColor(252, 252, 252))},
  };
  for (const auto& [name, palette] : themes) {
    SCOPED_TRACE(name);
    QWidget window;
    window.setPalette(palette);
    window.resize(420, 60);
    // A disabled one first, as the preferences have: the others are drawn
    // with their own state's colours all the same.
    auto* disabled = new tv::Button(QString(), tv::Button::Type::Switch, &window);
    disabled->setGeometry(0, 0, 20, 20);
    disabled->setEnabled(false);
    // Unchecked, untitled, empty: nothing inside outshines the rim.
    auto* box = new tv::Button(QString(), tv::Button::Type::Switch, &window);
    box->setGeometry(10, 20, 20, 20);
    auto* radio = new tv::Button(QString(), tv::Button::Type::Radio, &window);
    radio->setGeometry(40, 20, 20, 20);
    auto* field = new tv::TextField(&window);
    field->setEditable(true);
    field->setBackgroundColor(palette.color(QPalette::Base));  // a field takes the application's
    field->setGeometry(70, 19, 100, 22);
    auto* popUp = new tv::PopUpButton(&window);
    popUp->setGeometry(180, 17, 100, 26);
    auto* recorder = new tv::ShortcutRecorder(&window);
    recorder->setGeometry(0, 45, 100, 14);
    // At its minimum: the handle at the left end, the groove empty beside it.
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setGeometry(110, 40, 170, 20);
    std::vector<JNColorThemeButton*> swatches;
    for (int index : {0, 1, 2}) {
      auto* swatch = new JNColorThemeButton(&window);
      swatch->setIdentifier(QString::number(index));
      swatch->awakeFromNib();
      swatch->setGeometry(290 + 40 * index, 10, 40, 40);
      swatches.push_back(swatch);
    }
    QImage shot(window.size(), QImage::Format_RGB32);
    window.render(&shot);
    const QColor background = palette.color(QPalette::Window);
    ASSERT_EQ(shot.pixelColor(window.width() - 2, 2), background);
    // The strongest contrast with the window along a control's middle row,
    // over its first `span` pixels: its left rim, and what lies inside it.
    const auto rim = [&](QWidget* control, int span) {
      const QRect r = control->geometry();
      double best = 1;
      for (int x = r.left(); x < r.left() + std::min(span, r.width()); ++x)
        best = std::max(best, tv::wcag::contrastRatio(shot.pixelColor(x, r.center().y()), background));
      return best;
    };
    EXPECT_GE(rim(box, 20), 3.0) << "check box";
    EXPECT_GE(rim(radio, 20), 3.0) << "radio button";
    EXPECT_GE(rim(field, 6), 3.0) << "text field";
    EXPECT_GE(rim(popUp, 6), 3.0) << "pop-up button";
    // The recorder's rim along its top edge.
    double recorderRim = 1;
    for (int y = recorder->y(); y < recorder->y() + 3; ++y)
      recorderRim = std::max(recorderRim, tv::wcag::contrastRatio(shot.pixelColor(recorder->geometry().center().x(), y), background));
    EXPECT_GE(recorderRim, 3.0) << "shortcut recorder";
    for (JNColorThemeButton* swatch : swatches) EXPECT_GE(rim(swatch, 8), 3.0) << "swatch " << swatch->identifier().toStdString();
    // The slider's handle along its middle row, its empty groove down a column.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                             .translated(slider->pos());
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider)
                             .translated(slider->pos());
    double handleRim = 1, grooveRim = 1, handleBottom = 1, handleTop = 1;
    for (int x = handle.left(); x < handle.left() + 4; ++x)
      handleRim = std::max(handleRim, tv::wcag::contrastRatio(shot.pixelColor(x, handle.center().y()), background));
    // Its top and bottom edges, down the middle column: each its strongest pixel.
    const auto down = [&](int y) { return tv::wcag::contrastRatio(shot.pixelColor(handle.center().x(), y), background); };
    for (int y = handle.center().y(); y <= handle.bottom(); ++y) handleBottom = std::max(handleBottom, down(y));
    for (int y = handle.top(); y <= handle.center().y(); ++y) handleTop = std::max(handleTop, down(y));
    for (int y = groove.top(); y <= groove.bottom(); ++y)
      grooveRim = std::max(grooveRim, tv::wcag::contrastRatio(shot.pixelColor(groove.right() - 20, y), background));
    EXPECT_GE(handleRim, 3.0) << "slider handle";
    EXPECT_GE(handleTop, 3.0) << "slider handle's top edge";
    // Fusion's shadow darkens it: it read 2.91 on a dark window.
    EXPECT_GE(handleBottom, 3.0) << "slider handle's bottom edge";
    EXPECT_GE(grooveRim, 3.0) << "empty slider groove";
  }
  QApplication::setStyle(savedStyle);
}

TEST(PreferencesPanes, APaneShowsFromTheTopOfItsScrollView) {
  QWidget tab;
  tab.resize(400, 300);
  auto* scroll = new QScrollArea(&tab);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setGeometry(0, 0, 400, 300);
  scroll->setWidget(new QWidget);
  tab.show();
  QWidget shortPane;
  shortPane.resize(380, 120);
  VKMPreferences::replaceModuleView(&shortPane, scroll);
  EXPECT_EQ(shortPane.geometry(), QRect(0, 0, scroll->maximumViewportSize().width(), 120));
  EXPECT_EQ(scroll->widget()->height(), scroll->maximumViewportSize().height());

  shortPane.setParent(nullptr);
  QWidget tallPane;
  tallPane.resize(380, 900);
  scroll->verticalScrollBar()->setValue(0);
  VKMPreferences::replaceModuleView(&tallPane, scroll);
  EXPECT_EQ(tallPane.height(), 900);
  EXPECT_EQ(scroll->widget()->height(), 900);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);  // shown from the top
  EXPECT_EQ(tallPane.geometry().top(), 0);
  tallPane.setParent(nullptr);
}

TEST_F(Preferences, TheAboutPanelMovesToEachNewWindow) {
  makeAppBundle();
  auto app = launch();
  VKMPreferences* p = app->preferences();
  p->showAbout(nullptr);
  QPointer<QWidget> first = p->aboutWindow();
  ASSERT_TRUE(first);
  EXPECT_EQ(p->aboutView()->window(), first.data());
  p->showAbout(nullptr);
  QPointer<QWidget> second = p->aboutWindow();
  EXPECT_NE(second, first);
  EXPECT_EQ(p->aboutView()->window(), second.data());
  second->close();
  EXPECT_EQ(p->aboutWindow(), nullptr);
  EXPECT_EQ(p->aboutView()->parentWidget(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // The panel is still there for the next one.
  p->showAboutMenu();
  EXPECT_TRUE(p->aboutWindow()->isVisible());
}

TEST_F(Preferences, EachControlWritesItsKeyAndAnnouncesIt) {
  makeAppBundle();
  VKMUserDefaults::updateThePrefDicoWithDouble(1.0, vkm::kSlideIntervalKey);
  addDemo(userPlugIns(), "vkmDemoControls", {{"CFBundleIdentifier", "com.x.prefs.controls"}});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  const QStringList names{"VKMUpdateTimerValue",      "VKMUpdateWindowOpacity",     "VKMUpdateCombinedSpacing",
                          "VKMWindowModeChange",      "VKMMenubarHighlightMode",    "VKMBackgroundColorChange",
                          "VKMWindowTransparencyChange", "VKMWindowVisibleInAllSpace", "VKMUpdateKeepVisibleIcon"};
  struct Case {
    const char* what;
    std::function<void()> act;
    QString key;
    qint64 value;
    QList<QPair<QString, QVariant>> posts;
    bool writes = true;
  };
  const std::vector<Case> cases{
      {"interval", [&] { p->intervalUpdate()->setValue(5); }, "vkmSlideInterval", 5, {{"VKMUpdateTimerValue", 5}}},
      {"opacity", [&] { p->windowOpacity()->setValue(80); }, "vkmSlideOpacity", 80, {{"VKMUpdateWindowOpacity", 80}}},
      {"spacing", [&] { p->combinedItemsSpacing()->setValue(40); }, "vkmSlideCombinedSpacing", 40,
       {{"VKMUpdateCombinedSpacing", 40.0}}},
      {"window mode", [&] { choose(p->buttonDetachWindow(), 1); }, "vkmApplicationType", 1,
       {{"VKMWindowModeChange", qint64(1)}}},
      {"the same window mode again", [&] { choose(p->buttonDetachWindow(), 1); }, "vkmApplicationType", 1, {}, false},
      {"highlight", [&] { choose(p->buttonMenubarHighlightType(), 1); }, "vkmMenubarHighlightType", 1,
       {{"VKMMenubarHighlightMode", {}}}},
      {"all workspaces", [&] { p->buttonVisibleInAllSpace()->click(); }, "vkmWindowVisibleInAllSpace", 1,
       {{"VKMWindowVisibleInAllSpace", qint64(1)}}},
      {"windows at launch", [&] { p->showWindowAtLogin()->click(); }, "vkmShowWindowAtLogin", 1, {}},
      {"keep icons", [&] { p->keepIconsVisible()->click(); }, "vkmKeepIconsInMenuBarVisible", 1,
       {{"VKMUpdateKeepVisibleIcon", {}}}},
      {"transparency off", [&] { p->windowTransparency()->click(); }, "vkmWindowTransparency", 0,
       {{"VKMWindowTransparencyChange", qint64(0)}}},
      {"a dark swatch", [&] { p->colorSwatches()[3]->click(); }, "vkmBackgroundColor", 3,
       {{"VKMBackgroundColorChange", qint64(3)}}},
      {"transparency on over it", [&] { p->windowTransparency()->click(); }, "vkmBackgroundColor", 0,
       {{"VKMBackgroundColorChange", qint64(0)}, {"VKMWindowTransparencyChange", qint64(1)}}},
      {"a swatch above 1 while translucent", [&] { p->actionSelectColorFromImageView(p->colorSwatches()[4]); },
       "vkmBackgroundColor", 0, {{"VKMBackgroundColorChange", qint64(0)}}},
      {"the light swatch", [&] { p->colorSwatches()[1]->click(); }, "vkmBackgroundColor", 1,
       {{"VKMBackgroundColorChange", qint64(1)}}},
  };
  for (const Case& c : cases) {
    Posts posts(names);
    Posts reloads({"YRWIDGETCENTERTORELOAD"});
    c.act();
    EXPECT_EQ(stored(c.key), c.value) << c.what;
    EXPECT_EQ(posts.seen, c.posts) << c.what << ": " << posts.names().join(' ').toStdString();
    // Every write asks the widgets to reload.
    EXPECT_EQ(reloads.seen.isEmpty(), !c.writes) << c.what;
  }
  // What the values did.
  EXPECT_EQ(p->intervalUpdateLabel()->text(), "5s");
  EXPECT_FLOAT_EQ(app->mainController()->generalTimer()->timerInterval(), 5.0f);
  EXPECT_EQ(p->windowOpacityLabel()->text(), "80%");
  EXPECT_EQ(p->combinedItemsSpacingLabel()->text(), "40%");
  EXPECT_TRUE(p->buttonVisibleInAllSpace()->isEnabled());
  choose(p->buttonDetachWindow(), 0);
  EXPECT_FALSE(p->buttonVisibleInAllSpace()->isEnabled());
  // Translucent: only the first two swatches; the one stored is the one selected.
  QList<bool> visible, selected;
  for (JNColorThemeButton* swatch : p->colorSwatches()) {
    visible << !swatch->isHidden();
    selected << (swatch->state() == 1);
  }
  EXPECT_EQ(visible, (QList<bool>{true, true, false, false, false}));
  EXPECT_EQ(selected, (QList<bool>{false, true, false, false, false}));
  // The module windows took the light colour.
  VKMMenubarItemController* combined = app->mainController()->comboController()->comboForIdentifier(vkmhost::kCombinedWindowId);
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->windowBackgroundColor(), VKMBackgroundColor::backgroundColor(1));
}

TEST_F(Preferences, SameAsSystemAppearanceFollowsTheThemeAfterAMoment) {
  makeAppBundle();
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  auto app = launch();
  VKMPreferences* p = app->preferences();
  p->windowColorAsMenubar()->click();
  const qint64 themed = tv::Appearance::instance().isDark() ? 0 : 1;
  EXPECT_EQ(stored("vkmWindowColorAsMenuBar"), 1);
  EXPECT_EQ(stored("vkmBackgroundColor"), themed);
  for (JNColorThemeButton* swatch : p->colorSwatches()) EXPECT_FALSE(swatch->isEnabled());
  // Swatches change nothing meanwhile.
  p->actionSelectColorFromImageView(p->colorSwatches()[0]);
  p->actionSelectColorFromImageView(p->colorSwatches()[1]);
  EXPECT_EQ(stored("vkmBackgroundColor"), themed);

  // A change of the system's appearance applies again 0.05 s later.
  VKMUserDefaults::updateThePrefDicoWithInteger(4, "vkmBackgroundColor");
  Posts posts({"VKMBackgroundColorChange"});
  emit tv::Appearance::instance().changed(!tv::Appearance::instance().isDark());
  clock.advance(0.04);
  EXPECT_TRUE(posts.seen.isEmpty());
  clock.advance(0.02);
  EXPECT_EQ(posts.seen, (QList<QPair<QString, QVariant>>{{"VKMBackgroundColorChange", themed}}));
  EXPECT_EQ(stored("vkmBackgroundColor"), themed);

  // Off again: the swatches come back and the theme is left alone.
  p->windowColorAsMenubar()->click();
  EXPECT_TRUE(p->colorSwatches()[0]->isEnabled());
  emit tv::Appearance::instance().changed(tv::Appearance::instance().isDark());
  clock.advance(1);
  EXPECT_EQ(posts.seen.size(), 1);
  app.reset();
}

TEST_F(Preferences, ReadsTheSettingsBackAtStart) {
  makeAppBundle();
  {
    // A first start stores the two checkboxes as they come.
    auto app = launch();
    EXPECT_EQ(stored("vkmWindowTransparency"), 1);
    EXPECT_EQ(stored("vkmWindowColorAsMenuBar"), 0);
    EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico("vkmBackgroundColor").isValid());
    EXPECT_EQ(app->preferences()->colorSwatches()[0]->state(), 1);
    EXPECT_EQ(app->preferences()->intervalUpdateLabel()->text(), "2s");
  }
  for (const auto& [key, value] : std::vector<std::pair<const char*, qint64>>{
           {"vkmSlideInterval", 7}, {"vkmSlideOpacity", 60}, {"vkmSlideCombinedSpacing", 30},
           {"vkmMenubarHighlightType", 1}, {"vkmApplicationType", 2}, {"vkmWindowTransparency", 0},
           {"vkmBackgroundColor", 3}, {"vkmWindowVisibleInAllSpace", 1}, {"vkmShowWindowAtLogin", 1}})
    VKMUserDefaults::updateThePrefDicoWithInteger(value, QString::fromLatin1(key));
  Posts spacing({"VKMUpdateCombinedSpacing"});
  auto app = launch();
  VKMPreferences* p = app->preferences();
  EXPECT_EQ(p->intervalUpdate()->value(), 7);
  EXPECT_EQ(p->intervalUpdateLabel()->text(), "7s");
  EXPECT_EQ(p->intervalUpdate()->accessibleName(), "7 seconds");
  EXPECT_EQ(p->windowOpacityLabel()->text(), "60%");
  EXPECT_EQ(p->combinedItemsSpacing()->value(), 30);
  EXPECT_EQ(spacing.seen, (QList<QPair<QString, QVariant>>{{"VKMUpdateCombinedSpacing", 30.0}}));
  EXPECT_EQ(p->buttonMenubarHighlightType()->indexOfSelectedItem(), 1);
  EXPECT_EQ(p->buttonDetachWindow()->indexOfSelectedItem(), 2);
  EXPECT_EQ(p->windowTransparency()->state(), 0);
  EXPECT_EQ(p->colorSwatches()[3]->state(), 1);
  EXPECT_FALSE(p->colorSwatches()[3]->isHidden());
  EXPECT_EQ(p->buttonVisibleInAllSpace()->state(), 1);
  EXPECT_TRUE(p->buttonVisibleInAllSpace()->isEnabled());
  EXPECT_EQ(p->showWindowAtLogin()->state(), 1);
  // Reading back wrote nothing but the two checkboxes' keys.
  EXPECT_EQ(stored("vkmBackgroundColor"), 3);
}

// A boolean setting written as a text (by a hand, by another tool) reads as
// the settings layer reads it, in the boxes and in the windows alike.
TEST_F(Preferences, TheBoxesShowTheBooleanSettingsAsTheyRun) {
  makeAppBundle();
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, const char*>>{{"vkmWindowTransparency", "NO"},
                                                        {"vkmWindowColorAsMenuBar", "yes"},
                                                        {"vkmWindowVisibleInAllSpace", "YES"},
                                                        {"vkmShowWindowAtLogin", "true"},
                                                        {"vkmKeepIconsInMenuBarVisible", " 1"}})
    VKMUserDefaults::updateThePrefDicoWithObject(QString::fromLatin1(value), QString::fromLatin1(key));
  auto app = launch();
  VKMPreferences* p = app->preferences();
  VKMComboController* combo = app->mainController()->comboController();
  EXPECT_EQ(p->windowTransparency()->state(), 0);
  EXPECT_FALSE(combo->windowTransparency());
  EXPECT_EQ(p->windowColorAsMenubar()->state(), 1);
  EXPECT_EQ(p->buttonVisibleInAllSpace()->state(), 1);
  EXPECT_NE(combo->visibleInAllSpace(), 0);
  EXPECT_EQ(p->showWindowAtLogin()->state(), 1);
  EXPECT_NE(combo->visibleAtLaunch(), 0);
  EXPECT_EQ(p->keepIconsVisible()->state(), 1);
}

// Nothing but the backup reads "keep icons visible", yet its box shows what is
// stored, not the box's default.
TEST_F(Preferences, TheKeepIconsVisibleBoxShowsWhatIsStored) {
  makeAppBundle();
  for (const qint64 value : {qint64(1), qint64(0), qint64(1)}) {
    SCOPED_TRACE(value);
    VKMUserDefaults::updateThePrefDicoWithInteger(value, QStringLiteral("vkmKeepIconsInMenuBarVisible"));
    auto app = launch();
    EXPECT_EQ(app->preferences()->keepIconsVisible()->state(), value);
    EXPECT_EQ(stored("vkmKeepIconsInMenuBarVisible"), value) << "reading it back writes nothing else";
  }
}

// What the settings file holds, however odd, is shown as what is in force: the
// refresh timer runs at the interval the slider shows and the windows take the
// opacity it shows. Past an end of the slider is that end.
TEST_F(Preferences, SlidersShowWhatIsInForce) {
  makeAppBundle();
  addDemo(userPlugIns(), "vkmDemoSliders", {{"CFBundleIdentifier", "com.x.prefs.sliders"}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    QVariant stored;  // in both keys
    int interval;     // seconds
    int opacity;      // percent
  } cases[] = {
      {"absent", QVariant(), 2, 100},
      {"zero", qint64(0), 2, 100},
      {"negative", qint64(-3), 2, 100},
      {"below the shortest", 0.5, 1, 30},
      {"one", qint64(1), 1, 30},
      {"within", qint64(7), 7, 30},
      {"a million", qint64(1'000'000), 10, 100},
      {"the largest unsigned 64-bit integer", std::numeric_limits<quint64>::max(), 10, 100},
      {"the largest signed 64-bit integer", std::numeric_limits<qint64>::max(), 10, 100},
      {"not a number", nan, 2, 100},
      {"endless", inf, 2, 100},
      {"text", QStringLiteral("soon"), 2, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& key : {vkm::kSlideIntervalKey, vkm::kSlideOpacityKey}) {
      if (c.stored.isValid())
        VKMUserDefaults::updateThePrefDicoWithObject(c.stored, key);
      else
        VKMUserDefaults::appUserDefaults().removeObject(key);
    }
    auto app = launch();
    VKMPreferences* p = app->preferences();
    EXPECT_DOUBLE_EQ(vkm::valueInForce(vkm::kIntervalRange, c.stored), c.interval);
    EXPECT_EQ(p->intervalUpdate()->value(), c.interval);
    EXPECT_EQ(p->intervalUpdateLabel()->text(), QStringLiteral("%1s").arg(c.interval));
    EXPECT_FLOAT_EQ(app->mainController()->generalTimer()->timerInterval(), float(c.interval));
    EXPECT_EQ(p->windowOpacity()->value(), c.opacity);
    VKMMenubarItemController* combined =
        app->mainController()->comboController()->comboForIdentifier(vkmhost::kCombinedWindowId);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->backgroundOpacity(), c.opacity);
  }
}

}  // namespace
