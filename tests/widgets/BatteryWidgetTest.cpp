// The battery widget: its texts from the battery module's figures, its rows,
// gauges and ring, and the message on a machine without a battery.
#include "platform/core/PropertyList.h"
#include "platform/gui/Color.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/battery/YRWidgetBatteryViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"

#include <QTemporaryDir>
#include <cmath>

namespace {

using namespace tv::ui;

// Goes straight from a map to the widget's data, so the text rules are tested without a bridge, a
// file or a view.
YRWidgetBatData data(const QVariantMap& map) { return YRWidgetBatData::fromModelData(map); }

TEST(BatteryTexts, ChargeHealthEnergyTimeCycleAndAge) {
  struct Case {
    const char* name;
    QVariantMap figures;
    const char* charge;
    const char* health;
    const char* energy;
    const char* time;
    const char* cycle;
  };
  // Charge and health are capped at 100%. A missing design capacity counts as full health, 4500
  // with no design giving 100%, but a design of 0 gives a dash. Energy is current times voltage
  // over a million: 1500 × 12000 / 1000000 = 18.0. Times are minutes split at 60 with the hours
  // left unbounded, so 125 is 2:05 and 3725 is 62:05. On the adapter the time to empty is ignored,
  // even when the time to full is 0. A value of the wrong type loses its own text and leaves the
  // others alone.
  const Case cases[] = {
      {"empty", {}, "-", "-", "-", "-", "-"},
      {"charge 85", {{"CurrentCapacity2", 85}}, "85%", "-", "-", "-", "-"},
      {"charge above 100", {{"CurrentCapacity2", 130}}, "100%", "-", "-", "-", "-"},
      {"health 90", {{"MaxCapacity", 4500}, {"DesignCapacity", 5000}}, "-", "90%", "-", "-", "-"},
      {"health above design", {{"MaxCapacity", 5200}, {"DesignCapacity", 5000}}, "-", "100%", "-", "-", "-"},
      {"design missing", {{"MaxCapacity", 4500}}, "-", "100%", "-", "-", "-"},
      {"maximum 0", {{"MaxCapacity", 0}, {"DesignCapacity", 5000}}, "-", "-", "-", "-", "-"},
      {"design 0", {{"MaxCapacity", 4500}, {"DesignCapacity", 0}}, "-", "-", "-", "-", "-"},
      {"discharging", {{"Amperage", -1500}, {"Voltage", 12000}, {"TimeToEmpty", 125}}, "-", "-", "18.0 Watts",
       "2:05 Remaining", "-"},
      {"on the adapter", {{"Amperage", 1200}, {"ExternalConnected", 1}, {"TimeToFull", 45}}, "-", "-",
       "Power Adapter", "0:45 Until Full", "-"},
      {"idle without adapter", {{"Amperage", 0}, {"ExternalConnected", 0}, {"TimeToEmpty", 3725}}, "-", "-", "-",
       "62:05 Remaining", "-"},
      {"no time left", {{"TimeToEmpty", -1}}, "-", "-", "-", "-", "-"},
      {"zero time", {{"TimeToEmpty", 0}}, "-", "-", "-", "-", "-"},
      {"full on the adapter", {{"ExternalConnected", 1}, {"TimeToFull", 0}, {"TimeToEmpty", 300}}, "-", "-", "-", "-",
       "-"},
      {"cycle 0", {{"CycleCount", 0}}, "-", "-", "-", "-", "0"},
      {"mistyped cycle", {{"CycleCount", QStringLiteral("12")}, {"CurrentCapacity2", 40}}, "40%", "-", "-", "-", "-"},
      {"fractional charge", {{"CurrentCapacity2", 40.5}}, "-", "-", "-", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YRWidgetBatData d = data(c.figures);
    EXPECT_EQ(d.chargeText(), QLatin1String(c.charge));
    EXPECT_EQ(d.healthText(), QLatin1String(c.health));
    EXPECT_EQ(d.energyText(), QLatin1String(c.energy));
    EXPECT_EQ(d.timeText(), QLatin1String(c.time));
    EXPECT_EQ(d.cycleText(), QLatin1String(c.cycle));
    // Holds for the rows with a missing or zero capacity too, where a plain division could give
    // infinity or NaN.
    EXPECT_TRUE(std::isfinite(d.healthRatio()));
  }
  EXPECT_EQ(hoursMinutesText(std::nullopt), QStringLiteral("-"));

  YRDateComponents age;
  age.year = 2;
  age.month = 3;
  age.day = 9;
  // The nine days are dropped from both forms, and both begin with a space.
  const YRWidgetBatData aged = data({{QStringLiteral("Age"), QVariant::fromValue(age)}});
  EXPECT_EQ(aged.ageText(true), QStringLiteral(" 2 y 3 m"));
  EXPECT_EQ(aged.ageText(false), QStringLiteral(" 2 years 3 months"));
  EXPECT_EQ(data({{QStringLiteral("Age"), QStringLiteral("2 years")}}).ageText(true), QStringLiteral("-"));
}

class BatteryWidget : public tvtest::HomeTest {
 protected:
  // Builds a model as if on the machine described by the fixture folder sys, fed with figures
  // through a property list. The machine override is a local, so it covers construction and both
  // updates but has ended by the time a test builds its views.
  std::unique_ptr<YRWidgetBatteryModel> model(const char* sys, const QVariantMap& figures) {
    tvtest::ScopedEnv root("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/") + QLatin1String(sys)));
    auto m = std::make_unique<YRWidgetBatteryModel>(
        wt::makeBridge(QStringLiteral("vkmBATTERY"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR)));
    const QString file = dir.filePath(QStringLiteral("battery.plist"));
    tv::plist::writeFile(file, figures);
    // The order matters: the file is written, the bridge pointed at it, the bridge refreshed, and
    // then the model updated.
    wt::setModelDataFile(*m->objcShortcut, file);
    m->objcShortcut->updateModel();
    m->updateData();
    return m;
  }
  // Kept by the fixture, so the file outlives model(); a second call in the same test overwrites
  // it.
  QTemporaryDir dir;
  const QSizeF small{170, 170}, medium{364, 170};
};

TEST_F(BatteryWidget, ADesktopShowsTheMessageWithoutATitleRowInEveryView) {
  // With a charge of 50 present, the message must come from the kind of machine and not from
  // missing figures.
  auto m = model("desktop", {{QStringLiteral("CurrentCapacity2"), 50}});
  const std::pair<View, QSizeF> views[] = {{battery::YRWidgetViewSmall{*m}.body(), small},
                                           {battery::YRWidgetViewMedium{*m}.body(), medium},
                                           {battery::YRWidgetViewCircleSmall{*m}.body(), small}};
  for (const auto& [view, size] : views) {
    const Layout l = layout(view, size);
    // The whole widget, so that its background is behind every point of it.
    EXPECT_EQ(l.root.frame.size(), size);
    EXPECT_FALSE(l.frameOf(QStringLiteral("titleRow")));
    EXPECT_FALSE(l.frameOf(QStringLiteral("badge")));
    // Layout breaks the message into lines to fit the width, so they are joined again before the
    // wording is compared.
    const QString message = l.linesOf(QStringLiteral("message")).join(u' ');
    EXPECT_TRUE(message.startsWith(QStringLiteral("This is not the widget"))) << qPrintable(message);
    EXPECT_TRUE(l.textsOf(QStringLiteral("row.value")).isEmpty());
  }
  EXPECT_TRUE(YRWidgetBatteryModel::noBatteryText().endsWith(QStringLiteral("\n\nNo Battery here.")));
}

TEST_F(BatteryWidget, RowsGaugesAndRingShowTheBatterysFigures) {
  YRDateComponents age;
  age.year = 1;
  age.month = 0;
  // 130 must show as 100%, 4500 / 5000 gives 90%, and a cycle count of 0 is a real figure shown as
  // 0, not a dash.
  auto m = model("laptop", {{QStringLiteral("CurrentCapacity2"), 130},
                            {QStringLiteral("MaxCapacity"), 4500},
                            {QStringLiteral("DesignCapacity"), 5000},
                            {QStringLiteral("CycleCount"), 0},
                            {QStringLiteral("Amperage"), -1500},
                            {QStringLiteral("Voltage"), 12000},
                            {QStringLiteral("TimeToEmpty"), 125}});
  const Layout s = layout(battery::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_EQ(s.textsOf(QStringLiteral("row.title")),
            (QStringList{"Battery", "Health", "Cycle", "Age", "Energy"}));
  EXPECT_EQ(s.textsOf(QStringLiteral("row.value")), (QStringList{"100%", "90%", "0", "-", "18.0 Watts"}));

  const Layout md = layout(battery::YRWidgetViewMedium{*m}.body(), medium);
  EXPECT_EQ(md.textsOf(QStringLiteral("row.value")), (QStringList{"100%", "90%", "0", "-", "18.0 Watts"}));
  // A charge above 100 fills the gauge; 90 % health is a bar of 25.2 points.
  EXPECT_DOUBLE_EQ(md.frameOf(QStringLiteral("battery.bar"))->width(), 19.5);
  // The bar is the health share of the 28-point gauge: 28 × 0.9 = 25.2, compared with a tolerance
  // because that product is not exact in floating point.
  EXPECT_NEAR(md.frameOf(QStringLiteral("health.bar"))->width(), 25.2, 1e-9);
  EXPECT_EQ(md.frameOf(QStringLiteral("health"))->size(), QSizeF(28, 13));

  const Layout c = layout(battery::YRWidgetViewCircleSmall{*m}.body(), small);
  EXPECT_EQ(c.linesOf(QStringLiteral("charge")), QStringList{QStringLiteral("100%")});
  EXPECT_EQ(c.linesOf(QStringLiteral("time")), QStringList{QStringLiteral("2:05 Remaining")});
  EXPECT_TRUE(c.frameOf(QStringLiteral("badge")));
}

TEST_F(BatteryWidget, ALaptopWithoutFiguresShowsDashesEmptyGaugesAndABareRing) {
  auto m = model("laptop", {});
  EXPECT_EQ(layout(battery::YRWidgetViewSmall{*m}.body(), small).textsOf(QStringLiteral("row.value")),
            QStringList(5, QStringLiteral("-")));
  const Layout md = layout(battery::YRWidgetViewMedium{*m}.body(), medium);
  EXPECT_EQ(md.textsOf(QStringLiteral("row.value")), QStringList(5, QStringLiteral("-")));
  // An empty gauge keeps its bar in the layout at width 0 instead of leaving it out.
  EXPECT_EQ(md.frameOf(QStringLiteral("battery.bar"))->width(), 0);
  EXPECT_EQ(md.frameOf(QStringLiteral("health.bar"))->width(), 0);
  const Layout c = layout(battery::YRWidgetViewCircleSmall{*m}.body(), small);
  EXPECT_EQ(c.linesOf(QStringLiteral("charge")), QStringList{QStringLiteral("-")});
  EXPECT_EQ(c.linesOf(QStringLiteral("time")), QStringList{QStringLiteral("-")});
}

// 20 is still orange and 21 already blue, which fixes that boundary exactly; 10 is red.
TEST_F(BatteryWidget, TheRingWarnsAtLowCharge) {
  // The ring's arc at twelve o'clock is drawn from any charge on.
  const std::pair<int, QColor> cases[] = {
      {10, tv::systemColors::red()}, {20, tv::systemColors::orange()}, {21, tv::systemColors::blue()}};
  for (const auto& [charge, colour] : cases) {
    auto m = model("laptop", {{QStringLiteral("CurrentCapacity2"), charge}});
    const View v = battery::YRWidgetViewCircleSmall{*m}.body();
    const QRectF ring = *layout(v, small).frameOf(QStringLiteral("ring"));
    const QImage image = render(v, small, 2);
    // Just right of twelve o'clock, on the stroke.
    const double d = std::min(ring.width(), ring.height());
    // The ring is a circle inside its frame, so the shorter side is the diameter and its top lies
    // half of that above the centre. Two points down lands on the stroke, and three to the right
    // lies past the arc's start. A 100-point ring centred on (85, 85) gives (88, 37), read at
    // pixel (176, 74) of the double-scale image.
    const QPointF p(ring.center().x() + 3, ring.center().y() - d / 2 + 2);
    EXPECT_EQ(image.pixelColor(int(p.x() * 2), int(p.y() * 2)), colour) << charge;
  }
}

}  // namespace
