// The status-item controller: combined and stand-alone items, moving modules
// between them, the menus it builds and the window settings reaching every item.
#include "app/core/VKMCombinedStatusItemView.h"
#include "app/core/VKMCombinedWindowView.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMStatusItemView.h"
#include "app/services/VKMPreferences.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/gui/View.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {
using sitest::FakeModule;
using sitest::titles;

const QString kCombined = QStringLiteral("com.brantholm.combinedwindow");

class ComboTest : public tvtest::HomeTest {
 protected:
  void SetUp() override { presenter = sitest::useHeadlessBar(); }
  void TearDown() override {
    combo.reset();
    modules.clear();
    tvtest::spin(0);
  }
  static void setStatus(const QVariantMap& statusById) {
    QVariantMap status;
    for (auto it = statusById.cbegin(); it != statusById.cend(); ++it)
      status.insert(it.key(), QVariantMap{{"moduleStatus", it.value()}, {"showInMenuBar", qint64(1)}});
    VKMUserDefaults::updateThePrefDicoWithObject(status, QStringLiteral("moduleStatus"));
  }
  // `order`: the order a start loads the modules in, where the test needs one.
  void start(const QStringList& ids, const QList<QStringList>& utilities = {}, const QStringList& order = {}) {
    combo = std::make_unique<VKMComboController>();
    combo->init();
    if (!order.isEmpty()) combo->setModuleOrder(order);
    tv::Menu app;
    app.addItem(QStringLiteral("Preferences…"), nullptr, {});
    app.addItem(QStringLiteral("slot"), nullptr, {})->setTag(100);
    app.addItem(QStringLiteral("Quit"), nullptr, {});
    combo->setApplicationMenu(&app);
    QVariantMap table;
    for (int i = 0; i < ids.size(); ++i) {
      modules.push_back(std::make_unique<FakeModule>(ids[i], 40 + 10 * i, QSizeF(240, 120), utilities.value(i)));
      table.insert(ids[i], QVariant::fromValue<QObject*>(modules.back().get()));
    }
    combo->setModules(table);
    for (const QString& id : ids) combo->addModule(id);
  }
  // A module switched on while the application runs, its panel of `size`.
  void addLateModule(const QString& id, QSizeF size = QSizeF(240, 120)) {
    modules.push_back(std::make_unique<FakeModule>(id, 40, size));
    QVariantMap table = combo->modules();
    table.insert(id, QVariant::fromValue<QObject*>(modules.back().get()));
    combo->setModules(table);
    combo->addModule(id);
  }
  // Switches the last module added late off again, and lets it go.
  void removeLateModule(const QString& id) {
    combo->removeModule(id);
    QVariantMap table = combo->modules();
    table.remove(id);
    combo->setModules(table);
    modules.pop_back();
  }
  FakeModule* module(const QString& id) {
    for (auto& m : modules)
      if (m->bundleIdentifier == id) return m.get();
    return nullptr;
  }

  tv::HeadlessPresenter* presenter = nullptr;
  std::vector<std::unique_ptr<FakeModule>> modules;
  std::unique_ptr<VKMComboController> combo;
};

// The items' boolean settings (the highlight, a module shown in the combined
// item, the windows' translucency, every Space, opening at launch) read by
// the settings' rule, as the preferences show them.
TEST_F(ComboTest, BooleanSettingsReadByTheSettingsRule) {
  VKMComboController reader;
  VKMStatusItemView view(QRectF(0, 0, 22, 22));
  VKMCombinedStatusItemView combined;
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    for (const char* key :
         {"vkmMenubarHighlightType", "vkmWindowTransparency", "vkmWindowVisibleInAllSpace", "vkmShowWindowAtLogin"})
      VKMUserDefaults::updateThePrefDicoWithObject(form.stored, QString::fromLatin1(key));
    view.menubarHighlightMode();
    EXPECT_EQ(view.menuBarHighlightModeValue(), form.on);
    reader.getWindowTransparency();
    reader.getWindowInAllSpace();
    reader.getWindowVisibleAtLaunch();
    EXPECT_EQ(reader.windowTransparency(), form.on);
    EXPECT_EQ(reader.visibleInAllSpace() != 0, form.on);
    EXPECT_EQ(reader.visibleAtLaunch() != 0, form.on);
    const QVariantMap status{{"com.x.a", QVariantMap{{"moduleStatus", qint64(0)}, {"showInMenuBar", form.stored}}}};
    VKMUserDefaults::updateThePrefDicoWithObject(status, QStringLiteral("moduleStatus"));
    EXPECT_EQ(combined.isStatusItemShowInMenubar("com.x.a"), form.on);
    EXPECT_EQ(VKMPreferences::statusDisplay("com.x.a", status, {}, {}).menuBarChoice, form.on);
  }
}

TEST_F(ComboTest, SwitchingACombinedModuleOffNeverGivesItAnItemOfItsOwn) {
  start({"com.x.a", "com.x.b"});
  ASSERT_EQ(presenter->items().size(), 1);
  int opened = 0;
  QObject observer;
  tv::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("MHWindowDidOpen"),
                                                      [&](const tv::Notification&) { ++opened; });
  // b is switched off; the main controller first asks the controller to re-read
  // the settings for a (still active), then removes b.
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(2)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(presenter->items().size(), 1);
  EXPECT_EQ(presenter->addedCount(), 1);
  EXPECT_FALSE(combo->comboForIdentifier("com.x.b"));
  combo->removeModule("com.x.b");
  EXPECT_EQ(combo->bundleIdentifiers(), (QVariantMap{{"com.x.a", true}}));
  EXPECT_EQ(presenter->addedCount(), 1);
  EXPECT_EQ(opened, 0);
  // A switched-off module never reaches the controller at all.
  combo->addModule("com.x.b");
  EXPECT_FALSE(combo->bundleIdentifiers().contains("com.x.b"));
  EXPECT_EQ(opened, 0);
}

TEST_F(ComboTest, ToolTipsFollowTheModuleViews) {
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}, {"com.x.c", qint64(1)}});
  VKMDisplaynameForModules::displayname()->addDisplaynameForBundleIdentifier("com.x.c");  // "Unknown", no bundle
  start({"com.x.a", "com.x.b", "com.x.c"});
  tv::StatusItem* own = combo->comboForIdentifier("com.x.c")->menubarStatusItem();
  tv::StatusItem* combined = combo->comboForIdentifier(kCombined)->menubarStatusItem();
  // A stand-alone item's tool tip is its module view's, as it changes.
  EXPECT_EQ(own->toolTip(), "");
  module("com.x.c")->statusbarView()->setToolTip(QStringLiteral("CPU Usage: 42%"));
  EXPECT_EQ(own->toolTip(), "CPU Usage: 42%");
  EXPECT_EQ(own->compactTitle(0), "CPU Usage: 42%");  // it names its value: as it stands
  module("com.x.c")->statusbarView()->setToolTip(QString());
  EXPECT_EQ(own->toolTip(), "");
  // Without one, the value the view shows, named after the module for a tray's square.
  auto* value = new QLineEdit(module("com.x.c")->statusbarView());
  value->setProperty("vkmCompactText", true);
  value->setGeometry(0, 0, 30, 16);
  value->setText(QStringLiteral("42%"));
  value->show();
  own->refresh();
  EXPECT_EQ(own->toolTip(), "42%");
  EXPECT_EQ(own->compactTitle(0), "Unknown: 42%");
  EXPECT_EQ(own->compactToolTip(0), "");  // some trays show only the title: it says it all
  // The combined item lists its shown modules' tool tips, one a line, in their order.
  module("com.x.b")->statusbarView()->setToolTip(QStringLiteral("B 7%"));
  EXPECT_EQ(combined->toolTip(), "B 7%");
  module("com.x.a")->statusbarView()->setToolTip(QStringLiteral("A 12%"));
  const QStringList lines = combined->toolTip().split(u'\n');
  EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), (QSet<QString>{"A 12%", "B 7%"}));
  EXPECT_EQ(lines.size(), 2);
  // Each square of the compact form carries its own module's.
  tvtest::spin(0);
  ASSERT_EQ(combined->compactPartCount(), 2);
  QStringList parts{combined->compactTitle(0), combined->compactTitle(1)};
  EXPECT_EQ(parts, lines);

  // The strip shows under the pointer what a tray's square of it shows.
  EXPECT_EQ(own->toolTipAt(QPointF(35, 8)), "Unknown: 42%");
  VKMDisplaynameForModules::displayname()->addDisplaynameForBundleIdentifier("com.x.b");
  module("com.x.b")->statusbarView()->setToolTip(QString());
  auto* bValue = new QLineEdit(module("com.x.b")->statusbarView());
  bValue->setProperty("vkmCompactText", true);
  bValue->setGeometry(0, 0, 30, 16);
  bValue->setText(QStringLiteral("7%"));
  bValue->show();
  tvtest::spin(0);
  ASSERT_EQ(combined->compactPartCount(), 2);
  parts = QStringList{combined->compactTitle(0), combined->compactTitle(1)};
  EXPECT_TRUE(parts.contains("Unknown: 7%")) << parts.join(u'|').toStdString();
  // At the middle of each module as the combined item draws it.
  QWidget* combinedView = combo->combinedStatusItemView();
  const QVariantMap views = combinedView->property("statusItemViews").toMap();
  QMap<qreal, QString> under;  // left to right
  for (const QString id : {"com.x.a", "com.x.b"}) {
    auto* view = qobject_cast<QWidget*>(views.value(id).value<QObject*>());
    ASSERT_TRUE(view);
    const QPointF middle(tv::View::frameOf(view).center().x(), 8);
    const QPointF at = QPointF(combinedView->mapTo(combined->view(), QPoint(0, 0))) + middle;
    under.insert(at.x(), combined->toolTipAt(at));
  }
  EXPECT_EQ(under.values(), parts);
}

// The compact form's questions in one refresh share one look-up of the shown
// modules, which never outlives a change of them: a module hidden from the
// bar, moved to an item of its own or back, shows in the parts at once.
TEST_F(ComboTest, TheCombinedItemsSquaresFollowTheShownModulesAtOnce) {
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  tv::StatusItem* combined = combo->comboForIdentifier(kCombined)->menubarStatusItem();
  auto keys = [&] {
    QStringList out;
    for (int i = 0; i < combined->compactPartCount(); ++i) out << combined->compactKey(i);
    return out;
  };
  EXPECT_EQ(keys(), (QStringList{"com.x.a", "com.x.b"}));

  QVariantMap status = VKMUserDefaults::getValueFromThePrefDico(QStringLiteral("moduleStatus")).toMap();
  QVariantMap b = status.value("com.x.b").toMap();
  b.insert("showInMenuBar", qint64(0));
  status.insert("com.x.b", b);
  VKMUserDefaults::updateThePrefDicoWithObject(status, QStringLiteral("moduleStatus"));
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  EXPECT_EQ(keys(), QStringList{"com.x.a"});

  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(keys(), QStringList{"com.x.b"});
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(keys(), (QStringList{"com.x.b", "com.x.a"}));  // back at the end
  combo->removeModule("com.x.a");
  EXPECT_EQ(keys(), QStringList{"com.x.b"});
}

// A start lays out the items, and the modules in the combined item and
// window, in the order it loads the modules (the combined item where its
// first module comes). A module that comes while running, switched on or
// moved into the combined item, takes the place the next start gives it,
// and the combined item moves when its first module changes: the order the
// user sees survives a restart. New ones used to go at the end (on GNOME's
// tray, at the left) and come back elsewhere at every start.
TEST_F(ComboTest, AModuleThatComesWhileRunningTakesThePlaceTheNextStartGivesIt) {
  const QStringList loaded{"com.x.a", "com.x.b", "com.x.c", "com.x.d", "com.x.e"};
  // The items as the bar shows them, by status id, and the combined modules.
  auto bar = [&] {
    QStringList out;
    for (tv::StatusItem* shown : presenter->items())
      for (const QString& id : combo->comboIdentifiers())
        if (combo->comboForIdentifier(id)->menubarStatusItem() == shown) out << (id == kCombined ? "combined" : id);
    return out;
  };
  auto combined = [&] { return combo->combinedModuleIdentifiers(); };
  auto stacked = [&] {
    auto* window = qobject_cast<VKMCombinedWindowView*>(combo->combinedWindowView());
    return window ? window->viewOrderArray() : QStringList();
  };
  auto restart = [&](const QVariantMap& status) {
    TearDown();
    setStatus(status);
    QStringList on;
    for (const QString& id : loaded)
      if (status.value(id).toLongLong() != 2) on << id;
    start(on, {}, loaded);
  };

  QVariantMap status{{"com.x.a", qint64(1)}, {"com.x.b", qint64(2)}, {"com.x.c", qint64(2)},
                     {"com.x.d", qint64(2)}, {"com.x.e", qint64(0)}};
  restart(status);
  EXPECT_EQ(bar(), (QStringList{"com.x.a", "combined"}));
  // Switched on as items of their own, d then c.
  const struct {
    const char* id;
    qint64 now;
    QStringList bar;
    QStringList combined;
  } steps[] = {
      {"com.x.d", 1, {"com.x.a", "com.x.d", "combined"}, {"com.x.e"}},
      {"com.x.c", 1, {"com.x.a", "com.x.c", "com.x.d", "combined"}, {"com.x.e"}},
      // Into the combined item, before its first module: the item moves.
      {"com.x.b", 0, {"com.x.a", "combined", "com.x.c", "com.x.d"}, {"com.x.b", "com.x.e"}},
      // Moved into it from an item of its own, and out again.
      {"com.x.d", 0, {"com.x.a", "combined", "com.x.c"}, {"com.x.b", "com.x.d", "com.x.e"}},
      {"com.x.b", 1, {"com.x.a", "com.x.b", "com.x.c", "combined"}, {"com.x.d", "com.x.e"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    const bool wasOff = status.value(step.id).toLongLong() == 2;
    status.insert(step.id, step.now);
    setStatus(status);
    if (wasOff)
      addLateModule(step.id);
    else
      combo->updateChangeFromSettings();
    EXPECT_EQ(bar(), step.bar);
    EXPECT_EQ(combined(), step.combined);
    EXPECT_EQ(stacked(), step.combined);
    // The next start shows the same.
    restart(status);
    EXPECT_EQ(bar(), step.bar);
    EXPECT_EQ(combined(), step.combined);
    EXPECT_EQ(stacked(), step.combined);
  }

  // An order the user dragged comes first, a new module after it.
  VKMUserDefaults::updateThePrefDicoWithObject(QVariantList{"com.x.e", "com.x.d"},
                                               QString::fromLatin1(VKMCombinedStatusItemView::OrderingKey));
  restart(status);
  EXPECT_EQ(combined(), (QStringList{"com.x.e", "com.x.d"}));
  status.insert("com.x.c", qint64(0));
  setStatus(status);
  combo->updateChangeFromSettings();
  EXPECT_EQ(combined(), (QStringList{"com.x.e", "com.x.d", "com.x.c"}));
  restart(status);
  EXPECT_EQ(combined(), (QStringList{"com.x.e", "com.x.d", "com.x.c"}));
}

TEST_F(ComboTest, CombinedAndStandAloneItems) {
  setStatus({{"com.x.a", qint64(0)}, {"com.x.c", qint64(1)}});  // b has no entry: combined
  start({"com.x.a", "com.x.b", "com.x.c"});
  EXPECT_EQ(combo->comboIdentifiers(), (QStringList{kCombined, "com.x.c"}));
  EXPECT_EQ(combo->bundleIdentifiers(),
            (QVariantMap{{"com.x.a", true}, {"com.x.b", true}, {"com.x.c", false}}));
  // Two items on the bar: the combined one holds a's and b's views side by side, 16 points apart.
  EXPECT_EQ(presenter->items().size(), 2);
  VKMMenubarItemController* combined = combo->comboForIdentifier(kCombined);
  tvtest::spin(0);
  EXPECT_EQ(combined->menubarStatusItem()->effectiveLength(), 40 + 16 + 50);
  EXPECT_EQ(combo->comboForIdentifier("com.x.c")->menubarStatusItem()->effectiveLength(), 60);

  std::unique_ptr<tv::Menu> dock(combo->menuForDockIcon());
  ASSERT_EQ(dock->numberOfItems(), 2);
  EXPECT_EQ(dock->itemAtIndex(0)->title(), "Show Combined module");
  EXPECT_EQ(dock->itemAtIndex(0)->toolTip(), kCombined);
  EXPECT_EQ(dock->itemAtIndex(1)->toolTip(), "com.x.c");
  // The Dock entry opens that window; a combined module's own id opens nothing.
  dock->itemAtIndex(1)->trigger();
  EXPECT_TRUE(combo->comboForIdentifier("com.x.c")->window());
  combo->openWindowForBundleIdentifier("com.x.a");
  EXPECT_FALSE(combined->window());
  combo->openWindowForBundleIdentifier("com.x.nothing");
  combo->openWindowForBundleIdentifier(kCombined);
  EXPECT_TRUE(combined->window() && combined->window()->isVisible());
  // Opening the combined panel closed c's (both drop-downs).
  EXPECT_FALSE(combo->comboForIdentifier("com.x.c")->window());
}

TEST_F(ComboTest, ModulesMoveBetweenCombinedAndOwnItems) {
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  EXPECT_EQ(combo->comboIdentifiers(), QStringList{kCombined});

  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(combo->comboIdentifiers(), (QStringList{kCombined, "com.x.a"}));
  EXPECT_EQ(module("com.x.a")->statusbarView()->parentWidget(), combo->comboForIdentifier("com.x.a")->statusItemView());

  // The last combined module leaves: the combined item goes.
  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(1)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(combo->comboIdentifiers(), (QStringList{"com.x.a", "com.x.b"}));
  EXPECT_EQ(presenter->items().size(), 2);

  // And back: a's own item goes, the combined one is made again.
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(1)}});
  combo->updateChangeFromSettings();
  EXPECT_EQ(combo->comboIdentifiers(), (QStringList{kCombined, "com.x.b"}));
  EXPECT_TRUE(module("com.x.a")->statusbarView());  // the module keeps its views

  // Removing modules: unknown ids change nothing.
  combo->removeModule("com.x.unknown");
  combo->removeModule("com.x.b");
  EXPECT_EQ(combo->comboIdentifiers(), QStringList{kCombined});
  EXPECT_TRUE(module("com.x.b")->statusbarView());
}

TEST_F(ComboTest, UtilityMenus) {
  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}, {"com.x.c", qint64(0)}});
  VKMDisplaynameForModules::displayname()->addDisplaynameForBundleIdentifier("com.x.a");  // "Unknown", no bundle
  start({"com.x.a", "com.x.b", "com.x.c"}, {{"A", "B", "C"}, {"Terminal", "Console"}, {"Console", "Disks"}});
  // The module's items in reverse where the tag-100 item was.
  std::unique_ptr<tv::Menu> own(combo->prefStandaloneMenu("com.x.a"));
  EXPECT_EQ(titles(own.get()), (QStringList{"Preferences…", "C", "B", "A", "Quit"}));
  EXPECT_EQ(titles(combo->comboForIdentifier("com.x.a")->prefMenu()), titles(own.get()));
  // Shared titles once.
  std::unique_ptr<tv::Menu> combined(combo->prefComboMenu());
  EXPECT_EQ(titles(combined.get()), (QStringList{"Preferences…", "Disks", "Console", "Terminal", "Quit"}));
  std::unique_ptr<tv::Menu> utilities(combo->mainUtilitiesMenu());
  EXPECT_EQ(titles(utilities.get()), (QStringList{"A", "B", "C", "Terminal", "Console", "Disks"}));
  // Each status item's context menu is its window's, under an entry that shows
  // the panel (GNOME's tray opens the menu on a click): the utilities stand
  // where the slot was, and no empty slot row is left.
  const QStringList showA{"Show Unknown module", "-"}, showCombined{"Show Tally Vane", "-"};
  EXPECT_EQ(titles(combo->comboForIdentifier("com.x.a")->menubarStatusItem()->menu()), showA + titles(own.get()));
  EXPECT_EQ(titles(combo->comboForIdentifier(kCombined)->menubarStatusItem()->menu()),
            showCombined + titles(combined.get()));
  // A new application menu rebuilds them from the new template.
  tv::Menu app;
  app.addItem(QStringLiteral("About"), nullptr, {});
  app.addItem(QString(), nullptr, {})->setTag(100);
  combo->setApplicationMenu(&app);
  EXPECT_EQ(titles(combo->comboForIdentifier("com.x.a")->menubarStatusItem()->menu()),
            showA + QStringList({"About", "C", "B", "A"}));
  EXPECT_EQ(titles(combo->comboForIdentifier(kCombined)->menubarStatusItem()->menu()),
            showCombined + QStringList({"About", "Disks", "Console", "Terminal"}));
  // The windows' own menu has no such entry: the panel is open.
  EXPECT_EQ(titles(combo->comboForIdentifier("com.x.a")->prefMenu()), (QStringList{"About", "C", "B", "A"}));
}

// A combined module switched off left its utilities in the combined item's
// menus ("Open Bluetooth Settings…" with no Bluetooth module) until the
// next combined module came. They follow the modules in the item.
TEST_F(ComboTest, TheCombinedMenusFollowTheModulesInIt) {
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}, {"com.x.c", qint64(0)}});
  start({"com.x.a", "com.x.b", "com.x.c"}, {{"Terminal"}, {"Sound", "Bluetooth"}, {"Disks", "Terminal"}});
  VKMMenubarItemController* combined = combo->comboForIdentifier(kCombined);
  const QStringList show{"Show Tally Vane", "-"};
  const auto expectMenus = [&](const QStringList& utilities) {
    const QStringList window = QStringList{"Preferences…"} + utilities + QStringList{"Quit"};
    EXPECT_EQ(titles(combined->prefMenu()), window);
    EXPECT_EQ(titles(combined->menubarStatusItem()->menu()), show + window);
  };
  expectMenus({"Disks", "Bluetooth", "Sound", "Terminal"});
  // Switched off.
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(2)}, {"com.x.c", qint64(0)}});
  combo->updateChangeFromSettings();
  combo->removeModule("com.x.b");
  expectMenus({"Disks", "Terminal"});
  // Moved to an item of its own: its utilities go with it.
  setStatus({{"com.x.a", qint64(0)}, {"com.x.c", qint64(1)}});
  combo->updateChangeFromSettings();
  expectMenus({"Terminal"});
  EXPECT_EQ(titles(combo->comboForIdentifier("com.x.c")->prefMenu()),
            (QStringList{"Preferences…", "Terminal", "Disks", "Quit"}));
  // A title two modules share stays while one of them is left.
  setStatus({{"com.x.a", qint64(0)}, {"com.x.c", qint64(0)}});
  combo->updateChangeFromSettings();
  expectMenus({"Disks", "Terminal"});
  combo->removeModule("com.x.c");
  expectMenus({"Terminal"});
}

TEST_F(ComboTest, WindowSettingsReachEveryItem) {
  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  // Nothing stored: transparency on, the rest 0.
  EXPECT_TRUE(combo->windowTransparency());
  EXPECT_EQ(combo->applicationType(), 0);
  EXPECT_EQ(combo->backgroundColor(), 0);
  combo->openWindowForBundleIdentifier("com.x.a");
  VKMWindow* window = combo->comboForIdentifier("com.x.a")->window();
  ASSERT_TRUE(window);

  int masks = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, QStringLiteral("VKMUpdateVibrancyImageMask"),
                                                      [&](const tv::Notification&) { ++masks; });
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.post(QStringLiteral("VKMWindowModeChange"), qint64(2));
  for (const QString& id : combo->comboIdentifiers()) EXPECT_EQ(combo->comboForIdentifier(id)->windowMode(), 2);
  EXPECT_EQ(window->windowMode(), 2);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(combo->applicationTypeObject()->isDockIconVisible());
  EXPECT_EQ(masks, 1);
  centre.post(QStringLiteral("VKMWindowModeChange"), qint64(1));
  EXPECT_FALSE(combo->applicationTypeObject()->isDockIconVisible());

  centre.post(QStringLiteral("VKMBackgroundColorChange"), qint64(1));
  EXPECT_EQ(window->contentView()->windowBackgroundColor(), QColor(255, 255, 255));
  centre.post(QStringLiteral("VKMWindowTransparencyChange"), false);
  EXPECT_FALSE(window->contentView()->isWindowTransparency());
  centre.post(QStringLiteral("VKMWindowVisibleInAllSpace"), qint64(1));
  EXPECT_TRUE(window->isInAllSpace());
  // The opacity slider travels as the control; its integer value counts.
  QObject slider;
  slider.setProperty("integerValue", qint64(40));
  centre.post(QStringLiteral("VKMUpdateWindowOpacity"), QVariant::fromValue<QObject*>(&slider));
  EXPECT_EQ(window->contentView()->backgroundOpacity(), 40);
  EXPECT_EQ(combo->comboForIdentifier(kCombined)->backgroundOpacity(), 40);
}

// The controller's items, the combined one too, watch the display's clicks
// only while their panel is open, whatever the window mode did meanwhile.
TEST_F(ComboTest, NoItemWatchesForClicksWhileNoPanelIsOpen) {
  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  auto watching = [&] {
    QStringList ids;
    for (const QString& id : combo->comboIdentifiers())
      if (combo->comboForIdentifier(id)->statusItemView()->isMonitoring()) ids << id;
    return ids.join(QLatin1Char(' ')).toStdString();
  };
  ASSERT_EQ(combo->comboIdentifiers().size(), 2);
  EXPECT_EQ(watching(), "");
  auto& centre = tv::NotificationCenter::defaultCenter();
  for (qint64 mode : {1, 2, 0}) {
    centre.post(QStringLiteral("VKMWindowModeChange"), mode);
    EXPECT_EQ(watching(), "") << mode;
  }
  for (const QString& id : {kCombined, QStringLiteral("com.x.a")}) {
    SCOPED_TRACE(id.toStdString());
    combo->openWindowForBundleIdentifier(id);
    EXPECT_EQ(watching(), id.toStdString());
    centre.post(QStringLiteral("VKMWindowModeChange"), qint64(2));
    EXPECT_EQ(watching(), "");
    centre.post(QStringLiteral("VKMWindowModeChange"), qint64(1));
    EXPECT_EQ(watching(), id.toStdString());
    centre.post(QStringLiteral("VKMWindowModeChange"), qint64(0));
    combo->comboForIdentifier(id)->closeWindow();
    EXPECT_EQ(watching(), "");
  }
}

// A module window is as tall as its stack in every mode: a module switched
// on makes it taller, one switched off shorter, with no band left under the
// stack; up to the screen's usable height, beyond which the stack scrolls.
// The window manager is told that size as both minimum and maximum, so it
// offers no resize, and a resize it makes all the same changes nothing. The
// height an earlier version kept for the application window ("VKMWindowUserHeight
// <id>") is ignored: it left a blank band under the stack.
TEST_F(ComboTest, AWindowIsAsTallAsItsStackAndOffersNoResize) {
  const QString oldKey = QStringLiteral("VKMWindowUserHeight ") + kCombined;
  tv::UserDefaults::standard().setObject(oldKey, 500.0);
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}, {"com.x.c", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  VKMMenubarItemController* item = combo->comboForIdentifier(kCombined);
  const int usable = QGuiApplication::primaryScreen()->availableGeometry().height();
  for (qint64 mode : {2, 0, 1}) {
    SCOPED_TRACE(mode);
    tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMWindowModeChange"), mode);
    combo->openWindowForBundleIdentifier(kCombined);
    QPointer<VKMWindow> window = item->window();
    ASSERT_TRUE(window && window->isVisible());
    auto* view = qobject_cast<VKMCombinedWindowView*>(item->windowContentView());
    ASSERT_TRUE(view);
    const auto fixed = [&] {
      return window->minimumSize() == window->size() && window->maximumSize() == window->size();
    };
    // The shown view fills the window under its top, as tall as the stack.
    const auto fits = [&] {
      const QRect shown(view->mapTo(window, QPoint(0, 0)), view->size());
      return fixed() && shown.bottom() == window->height() - 1 && shown.width() == window->width() &&
             view->height() == qRound(view->stackHeight());
    };
    EXPECT_TRUE(fits());
    const int natural = window->height();
    EXPECT_LT(natural, 500) << "the old key is ignored";
    addLateModule(QStringLiteral("com.x.c"));
    EXPECT_GT(window->height(), natural);
    EXPECT_TRUE(fits());
    removeLateModule(QStringLiteral("com.x.c"));
    EXPECT_EQ(window->height(), natural);
    EXPECT_TRUE(fits());

    // The window manager resizes all the same: nothing changes.
    const QSize size = window->size();
    window->resize(size + QSize(30, 40));
    EXPECT_EQ(window->size(), size);
    window->resize(size - QSize(20, 30));
    EXPECT_EQ(window->size(), size);

    // A stack taller than the screen: the window stops at its usable height
    // and the stack scrolls.
    addLateModule(QStringLiteral("com.x.c"), QSizeF(240, 2 * usable));  // its combined view: half
    EXPECT_EQ(window->height(), usable);
    EXPECT_TRUE(fixed());
    EXPECT_TRUE(tvtest::waitFor([&] { return view->mapTo(window, QPoint(0, view->height())).y() == usable; }));
    EXPECT_GT(view->scrollView()->verticalScrollBar()->maximum(), 0);
    removeLateModule(QStringLiteral("com.x.c"));
    EXPECT_EQ(window->height(), natural);
    EXPECT_TRUE(fits());
    item->closeWindow();
    tvtest::spin(0);
  }
  EXPECT_EQ(tv::UserDefaults::standard().object(oldKey), QVariant(500.0)) << "nor written";
}

// An application window is as wide as its panels, which are laid out for
// their width: modules coming and going keep every panel reaching the right
// edge. Before, a width given by hand left the panels' values short of the
// edge and snapped back as a module came.
TEST_F(ComboTest, AnApplicationWindowIsAsWideAsItsPanels) {
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(2), QStringLiteral("vkmApplicationType"));
  setStatus({{"com.x.a", qint64(0)}, {"com.x.b", qint64(0)}, {"com.x.c", qint64(0)}});
  start({"com.x.a", "com.x.b"});
  VKMMenubarItemController* item = combo->comboForIdentifier(kCombined);
  combo->openWindowForBundleIdentifier(kCombined);
  QPointer<VKMWindow> window = item->window();
  ASSERT_TRUE(window && window->isVisible());
  // The shown view fills the window's width, and every panel reaches its
  // right edge (or the scroller's, where the stack scrolls).
  auto panelsFill = [&] {
    QWidget* view = item->windowContentView();
    auto* scroll = view->findChild<QScrollArea*>();
    if (!scroll || view->mapTo(window, QPoint(view->width(), 0)).x() != window->width()) return false;
    const int edge = scroll->viewport()->mapTo(window, QPoint(scroll->viewport()->width(), 0)).x();
    for (auto& m : modules) {
      QWidget* panel = m->statusbarCombinedView();
      if (!panel || !panel->isVisible()) continue;
      if (panel->mapTo(window, QPoint(panel->width(), 0)).x() != edge) return false;
    }
    return true;
  };
  const int panels = item->windowContentView()->width();
  auto fixedAt = [&](int width) {
    return window->width() == width && window->minimumWidth() == width && window->maximumWidth() == width;
  };
  EXPECT_TRUE(fixedAt(panels));
  EXPECT_TRUE(panelsFill());
  // A module of the same width, then a wider one: the window follows.
  for (double width : {240.0, 300.0}) {
    SCOPED_TRACE(width);
    addLateModule(QStringLiteral("com.x.c"), QSizeF(width, 120));
    EXPECT_TRUE(fixedAt(std::max(panels, int(width))));
    EXPECT_TRUE(tvtest::waitFor(panelsFill));
    removeLateModule(QStringLiteral("com.x.c"));
    EXPECT_TRUE(fixedAt(panels));
    EXPECT_TRUE(tvtest::waitFor(panelsFill));
  }
}

TEST_F(ComboTest, WindowsOpenAtLaunchWhenAsked) {
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(1), QStringLiteral("vkmShowWindowAtLogin"));
  setStatus({{"com.x.a", qint64(1)}, {"com.x.b", qint64(1)}});
  for (qint64 mode : {2, 0}) {
    VKMUserDefaults::updateThePrefDicoWithObject(mode, QStringLiteral("vkmApplicationType"));
    start({"com.x.a", "com.x.b"});
    combo->restoreWindowPosition();
    const bool a = combo->comboForIdentifier("com.x.a")->window() != nullptr;
    const bool b = combo->comboForIdentifier("com.x.b")->window() != nullptr;
    EXPECT_TRUE(b) << mode;
    EXPECT_EQ(a, mode == 2) << mode;
    combo.reset();
    modules.clear();
    tvtest::spin(0);
  }
}

}  // namespace

