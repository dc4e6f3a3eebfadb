// The battery widget on the real battery module: its figures reach every text
// in the test's process, and the extension process renders the no-battery
// message on a desktop and the fixture battery's gauge, bar and ring on a laptop.
#include "platform/core/Clock.h"
#include "tests/support/TestSupport.h"
#include "tests/widgetruns/WidgetRunsSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/battery/YRWidgetBatteryViews.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

namespace {

using namespace tv::ui;

TEST(BatteryRuns, TheModulesFiguresReachEveryText) {
  tvtest::TempHome home;
  // The fixture's serial dates the battery from its week code, counted to today.
  struct FixedClock {
    tv::ManualClock clock{double(QDateTime(QDate(2026, 12, 14), QTime(12, 0)).toSecsSinceEpoch())};
    tvtest::ScopedClock scope{clock};
  };
  auto fixed = std::make_unique<FixedClock>();
  tvtest::ScopedEnv root("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")));
  YRWidgetBatteryModel m(wt::makeBridge(QStringLiteral("vkmBATTERY"), QStringLiteral(TV_MODULE_BUNDLES_DIR)));
  ASSERT_TRUE(m.objcShortcut->module());
  ASSERT_TRUE(m.objcShortcut->isItMacbook());
  m.objcShortcut->updateModel();
  m.updateData();
  fixed.reset();

  const YRWidgetBatData& d = m.data;
  ASSERT_TRUE(d.age.has_value());
  EXPECT_EQ(d.ageText(true), QStringLiteral(" 8 y 6 m"));
  EXPECT_EQ(d.timeText(), QStringLiteral("2:05 Remaining"));

  const QSizeF small{170, 170}, medium{364, 170};
  EXPECT_EQ(layout(battery::YRWidgetViewSmall{m}.body(), small).textsOf(QStringLiteral("row.value")),
            (QStringList{"85%", "96%", "123", " 8 y 6 m", "17.1 Watts"}));
  const Layout md = layout(battery::YRWidgetViewMedium{m}.body(), medium);
  EXPECT_EQ(md.textsOf(QStringLiteral("row.value")),
            (QStringList{"85%", "96%", "123", " 8 years 6 months", "17.1 Watts"}));
  EXPECT_NEAR(md.frameOf(QStringLiteral("battery.bar"))->width(), 19.5 * 0.85, 1e-9);
  EXPECT_NEAR(md.frameOf(QStringLiteral("health.bar"))->width(), 28 * 0.96, 1e-9);
  const Layout c = layout(battery::YRWidgetViewCircleSmall{m}.body(), small);
  EXPECT_EQ(c.linesOf(QStringLiteral("charge")), QStringList{QStringLiteral("85%")});
  EXPECT_EQ(c.linesOf(QStringLiteral("time")), QStringList{QStringLiteral("2:05 Remaining")});
}

bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 90 && c.green() > 90 && c.green() < 170; }
bool isGreen(QColor c) { return c.green() > 150 && c.red() < 120 && c.blue() < 120; }

const QString kRegular = QStringLiteral("com.brantholm.vkm.bat");
const QString kCircle = QStringLiteral("com.brantholm.vkm.bat.circle");

// Renders the battery extension with its readers rooted at `sys`.
QString render(const QTemporaryDir& out, const char* name, const QString& sys) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), sys);
  const QString dir = out.filePath(QLatin1String(name));
  QString output;
  EXPECT_TRUE(wr::renderExtension(QStringLiteral("VKM_BATTERY_WidgetExtension"), dir, {}, env, &output))
      << output.toStdString();
  return dir;
}

TEST(BatteryRuns, TheExtensionShowsTheMessageOnADesktopAndTheFiguresOnALaptop) {
  tvtest::TempHome home;
  QTemporaryDir out;
  const QString desktop = render(out, "desktop", tvtest::fixture(QStringLiteral("runtime/sys/desktop")));
  const QString laptop = render(out, "laptop", tvtest::fixture(QStringLiteral("readings/sys-battery")));

  const std::pair<QString, QString> shots[] = {{kRegular, "small"}, {kRegular, "medium"}, {kCircle, "small"}};
  for (const auto& [kind, family] : shots) {
    SCOPED_TRACE((kind + u' ' + family).toStdString());
    const QImage none = wr::snapshot(desktop, kind, family);
    const QImage some = wr::snapshot(laptop, kind, family);
    ASSERT_FALSE(none.isNull());
    ASSERT_FALSE(some.isNull());
    const QColor background = wr::backgroundOf(none);
    EXPECT_EQ(background.alpha(), 255);
    // The message's background covers the widget edge to edge, not just the text.
    const int mid = none.height() / 2;
    EXPECT_EQ(none.pixelColor(1, mid), background);
    EXPECT_EQ(none.pixelColor(none.width() - 2, mid), background);
    // The title row (or the circle's badge) only where there is a battery:
    // the upper part of its 18-point icon slot, 14 to 26 points down. The
    // centred message's five lines at 16 points start lower with any font
    // whose lines are up to 1.5 times its size (about 30 points down).
    const QRect titleBand(none.width() / 8, 28, none.width() * 3 / 4, 24);
    EXPECT_TRUE(wr::inkBounds(none, titleBand, background).isNull());
    EXPECT_FALSE(wr::inkBounds(some, titleBand, wr::backgroundOf(some)).isNull());
    EXPECT_FALSE(wr::inkBounds(none, none.rect().adjusted(20, 70, -20, -20), background).isNull());
  }

  // Medium at 2 pixels a point: 85 % of the 19.5-point gauge, 96 % of the
  // 28-point health bar.
  const QImage medium = wr::snapshot(laptop, kRegular, QStringLiteral("medium"));
  EXPECT_NEAR(wr::boundsWhere(medium, isGreen).width(), 2 * 19.5 * 0.85, 2);
  EXPECT_NEAR(wr::boundsWhere(medium, isBlue).width(), 2 * 28 * 0.96, 1.5);

  // The ring: 85 % of the way round clockwise from twelve o'clock.
  const QImage circle = wr::snapshot(laptop, kCircle, QStringLiteral("small"));
  const QRect ring = wr::boundsWhere(circle, isBlue);
  ASSERT_GT(ring.width(), 100);
  const QPointF centre = QRectF(ring).center();
  const double radius = ring.width() / 2.0 - 10;  // the middle of a 10-point stroke
  const auto at = [&](double fraction) {
    const double a = fraction * 2 * std::numbers::pi;
    return circle.pixelColor(int(centre.x() + radius * std::sin(a)), int(centre.y() - radius * std::cos(a)));
  };
  for (double f : {0.05, 0.25, 0.5, 0.75, 0.82}) EXPECT_TRUE(isBlue(at(f))) << f;
  for (double f : {0.9, 0.94}) EXPECT_FALSE(isBlue(at(f))) << f;
}

}  // namespace
