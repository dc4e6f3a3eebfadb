// The battery module on the item that shows it: the real bundle on a fixture
// battery, loaded by the host. Showing no text (display 2), the charge and the
// time remaining are only in the tooltip; with its text shown, the item's
// tooltip still carries the value; while its panel is open the item's texts
// dim to 0.95 and the glyph, drawn at 0.7 in plain black otherwise, is opaque.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "app/core/VKMStatusItemView.h"
#include "platform/gui/Color.h"
#include "platform/gui/TextField.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kBattery = QStringLiteral("com.brantholm.vkmBATTERY");
const QString kCombined = QStringLiteral("com.brantholm.combinedwindow");

class BatteryTip : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!QFileInfo::exists(QStringLiteral(TV_BATTERY_BUNDLE))) GTEST_SKIP() << "battery bundle not built";
    makeAppBundle();
    copyTree(QStringLiteral(TV_BATTERY_BUNDLE), frameworksPlugIns() + QStringLiteral("/vkmBATTERY.vkmbundle3"));
    // A laptop discharging at 85 % with 125 minutes left.
    qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  }
  void TearDown() override {
    app.reset();
    tv::NamedColors::setMainResourcesResolver({});
    HostTest::TearDown();
  }
  QString toolTipOf(const QString& item) const {
    VKMMenubarItemController* c = app->mainController()->comboController()->comboForIdentifier(item);
    return c && c->menubarStatusItem() ? c->menubarStatusItem()->toolTip() : QStringLiteral("<no item>");
  }
  static tv::TextField* fieldShowing(const QString& text) {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* field = qobject_cast<tv::TextField*>(w); field && field->stringValue() == text) return field;
    return nullptr;
  }
  static bool shows(const QString& text) { return fieldShowing(text) != nullptr; }
  QTemporaryDir resources;  // named colours of a test's own
  std::unique_ptr<HostApplication> app;
};

TEST_F(BatteryTip, TheTextlessDisplayCarriesItsTipToTheItem) {
  const struct {
    qint64 status;     // 1 its own item, 0 the combined one
    qint64 display;    // showDisplay
    const char* item;  // the item that shows it
    const char* tip;
  } cases[] = {
      {1, 2, "com.brantholm.vkmBATTERY", "Battery: 85%\n2:05"},
      {0, 2, "com.brantholm.combinedwindow", "Battery: 85%\n2:05"},
      // The view's own tip is empty while it shows its text; the item's still
      // carries the value, for a tray that shows only a square.
      {1, 0, "com.brantholm.vkmBATTERY", "85%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    setModuleStatus({{kBattery, c.status}});
    VKMPreferencesForModules::standardUserDefaults()->setObject(c.display, QStringLiteral("showDisplay"), kBattery);
    app = std::make_unique<HostApplication>();
    app->start({});
    const QString item = QString::fromLatin1(c.item);
    // The first refresh after the settings were announced writes the tip.
    EXPECT_TRUE(tvtest::waitFor([&] { return toolTipOf(item) == QString::fromUtf8(c.tip); }))
        << toolTipOf(item).toStdString();
    app.reset();
  }
}

TEST_F(BatteryTip, ThePanelOpenHighlightsTheItemsGlyphAndTexts) {
  // Glyphs in plain black, as on a light bar: the glyph is dimmed until the
  // panel opens.
  tvtest::writeFile(resources.filePath("NamedColors.plist"),
                    "<plist version=\"1.0\"><dict><key>VKLevel1</key><string>rgba 0 0 0 1</string></dict></plist>");
  tv::NamedColors::setMainResourcesResolver([path = resources.path()] { return path; });
  setModuleStatus({{kBattery, qint64(1)}});
  app = std::make_unique<HostApplication>();
  app->start({});
  auto* presenter = dynamic_cast<tv::HeadlessPresenter*>(tv::StatusBar::systemStatusBar()->presenter());
  ASSERT_TRUE(presenter);
  VKMMenubarItemController* item = app->mainController()->comboController()->comboForIdentifier(kBattery);
  ASSERT_TRUE(item);
  ASSERT_TRUE(tvtest::waitFor([] { return shows(QStringLiteral("85%")); }));
  // The panels show the charge too: take the text beside the item's glyph.
  tv::TextField* text = nullptr;
  tv::View* glyph = nullptr;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* field = qobject_cast<tv::TextField*>(w);
    if (!field || field->stringValue() != QStringLiteral("85%") || !field->parentWidget()) continue;
    for (QWidget* sibling : field->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (sibling->inherits("VKMBatteryIconView")) {
        text = field;
        glyph = qobject_cast<tv::View*>(sibling);
      }
  }
  ASSERT_TRUE(text && glyph);
  // The texts' and the glyph's alpha, closed and open.
  const auto drawnAt = [&](double textAlpha, double glyphAlpha) {
    return tvtest::waitFor([&] {
      return std::abs(text->textColor().alphaF() - textAlpha) < 0.01 &&
             std::abs(glyph->alphaValue() - glyphAlpha) < 0.01;
    });
  };
  EXPECT_TRUE(drawnAt(1.0, 0.7)) << text->textColor().alphaF() << " " << glyph->alphaValue();

  // The click opens the panel; the item is drawn highlighted, and what its
  // view learns while drawing reaches the glyph and the texts.
  presenter->click(item->menubarStatusItem(), QPoint(400, 22));
  ASSERT_TRUE(item->statusItemView()->statusBarHighlight());
  EXPECT_TRUE(drawnAt(0.95, 1.0)) << text->textColor().alphaF() << " " << glyph->alphaValue();
  // Closed again: back to full strength, and the glyph dimmed.
  presenter->click(item->menubarStatusItem(), QPoint(400, 22));
  EXPECT_FALSE(item->statusItemView()->statusBarHighlight());
  EXPECT_TRUE(drawnAt(1.0, 0.7)) << text->textColor().alphaF() << " " << glyph->alphaValue();
}

}  // namespace
