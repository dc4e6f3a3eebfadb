// The temperature widget: the unit, the texts, the order and number of the
// sensors listed, the ring of the hottest one and the helper's state.
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/PropertyList.h"
#include "platform/gui/Color.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/temperature/YRWidgetTempViews.h"

#include <QTemporaryDir>

namespace {

using namespace tv::ui;

// The module's setting counts only when it reads as true/false or as 1/0. Anything else, such as
// the integer 2 or an absent value, is treated as no choice and the system's unit decides. With 2
// stored and a Celsius system the answer is Celsius; with 2 stored and no system unit it falls
// through to Fahrenheit.
TEST(TemperatureUnit, TheModuleSettingWinsElseFahrenheitUnlessTheSystemSaysCelsius) {
  const std::optional<QString> celsius = QStringLiteral("Celsius"), fahrenheit = QStringLiteral("Fahrenheit"),
                               none = std::nullopt;
  struct Case {
    QVariant setting;
    std::optional<QString> system;
    // The expected answer: true stands for Fahrenheit, the same sense temperatureUserType has in
    // the model's data.
    bool fahrenheit;
  };
  const Case cases[] = {
      {true, celsius, true},       {true, fahrenheit, true},       {true, none, true},
      {false, celsius, false},     {false, fahrenheit, false},     {false, none, false},
      {QVariant(), celsius, false}, {QVariant(), fahrenheit, true}, {QVariant(), none, true},
      {qint64(2), celsius, false}, {qint64(2), fahrenheit, true},  {qint64(2), none, true},
      {qint64(1), celsius, true},  {qint64(0), fahrenheit, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(YRWidgetTempModel::temperatureUserTypeFor(c.setting, c.system), c.fahrenheit)
        << qPrintable(c.setting.toString()) << " " << qPrintable(c.system.value_or(QStringLiteral("none")));
}

// Fahrenheit is worked out from the unrounded Celsius value and rounded once. 61.7 gives 143.06,
// so 143, while converting the displayed 62 would give 143.6 and show 144. For 42.5 the result is
// 108.5, which goes to the even 108. A sensor without a value shows a dash in either unit.
TEST(TemperatureUnit, ValueTextsInBothUnits) {
  const std::tuple<std::optional<double>, const char*, const char*> cases[] = {
      {61.7, "62\u00B0C", "143\u00B0F"}, {45.2, "45\u00B0C", "113\u00B0F"}, {38.0, "38\u00B0C", "100\u00B0F"},
      // Exact halves round to even, as the panel and the menu bar round them.
      {44.5, "44\u00B0C", "112\u00B0F"}, {42.5, "42\u00B0C", "108\u00B0F"}, {std::nullopt, "-", "-"}};
  for (const auto& [value, celsius, fahrenheit] : cases) {
    YRWidgetTmpData r;
    r.value = value;
    r.temperatureUserType = false;
    EXPECT_EQ(r.valueText(), QString::fromUtf8(celsius));
    r.temperatureUserType = true;
    EXPECT_EQ(r.valueText(), QString::fromUtf8(fahrenheit));
    r.temperatureUserType.reset();  // no choice: Fahrenheit
    EXPECT_EQ(r.valueText(), QString::fromUtf8(fahrenheit));
  }
}

class TemperatureWidget : public tvtest::HomeTest {
 protected:
  // A module whose data holds `sensors` (key -> value in °C, or none).
  std::unique_ptr<YRWidgetTempModel> model(const std::vector<std::pair<QString, std::optional<double>>>& sensors,
                                           bool withSummary = true) {
    QVariantMap figures;
    for (const auto& [key, value] : sensors) {
      QVariantMap sensor{{QStringLiteral("title"), QStringLiteral("Sensor ") + key}};
      // A sensor without a reading gets neither a value nor a percentage, only its title. With
      // one, the percentage is the share of 127 degrees: 60 gives about 0.47 and 120 about 0.94.
      if (value) {
        sensor.insert(QStringLiteral("value"), *value);
        sensor.insert(QStringLiteral("percentage"), *value / 127.0);
      }
      figures.insert(key, sensor);
    }
    // The summary sits beside the sensors under its own key. Its 99 degrees exceed every sensor in
    // the ordering test, so counting it as a sensor would put it at the head of that list.
    if (withSummary)
      figures.insert(QStringLiteral("selectedSensorTEMP"),
                     QVariantMap{{QStringLiteral("title"), QStringLiteral("Summary")}, {QStringLiteral("value"), 99.0}});
    const QString file = dir.filePath(QStringLiteral("temp.plist"));
    tv::plist::writeFile(file, figures);
    auto m = std::make_unique<YRWidgetTempModel>(
        wt::makeBridge(QStringLiteral("vkmTEMP"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR)));
    // Pins the system's unit, so that the expected texts don't depend on the machine running the
    // tests. It has to be set before updateData(), which settles the unit.
    m->systemUnitOverride = std::optional<QString>(QStringLiteral("Celsius"));
    // The order matters: the module must know its file before updateModel() reads it, and
    // updateData() then takes the sensors from what the module published. Every call of model()
    // writes the same path, so refreshing an older model's module after a newer one was made would
    // read the newer sensors.
    wt::setModelDataFile(*m->objcShortcut, file);
    m->objcShortcut->updateModel();
    m->updateData();
    return m;
  }
  // The value texts of the rows in the order the view lays them out, which lets one comparison
  // check order, count and unit.
  QStringList listed(const View& view, const QSizeF& size) {
    return layout(view, size).textsOf(QStringLiteral("row.value"));
  }
  QTemporaryDir dir;
  const QSizeF small{170, 170}, medium{364, 170}, large{364, 382};
};

TEST_F(TemperatureWidget, ListsTheHottestSensorsFirstInTheChosenUnit) {
  auto m = model({{QStringLiteral("a"), 45.2}, {QStringLiteral("b"), 61.7}, {QStringLiteral("c"), 38.0}});
  ASSERT_EQ(m->data.size(), 3u);  // the summary is no sensor
  EXPECT_EQ(listed(temperature::YRWidgetViewSmall{*m}.body(), small),
            (QStringList{QStringLiteral("62\u00B0C"), QStringLiteral("45\u00B0C"), QStringLiteral("38\u00B0C")}));
  EXPECT_EQ(layout(temperature::YRWidgetViewSmall{*m}.body(), small).textsOf(QStringLiteral("row.title")),
            (QStringList{"Sensor b", "Sensor a", "Sensor c"}));
  // The module's setting turns the unit at the next refresh.
  m->objcShortcut->preferences()->setObject(true, QStringLiteral("temperatureType"),
                                            m->objcShortcut->moduleBundleIdentifier());
  // No updateModel() is needed here: the sensors stay in Celsius and only the unit is read anew,
  // so 61.7 now shows as 143.
  m->updateData();
  EXPECT_EQ(listed(temperature::YRWidgetViewMedium{*m}.body(), medium),
            (QStringList{QStringLiteral("143\u00B0F"), QStringLiteral("113\u00B0F"), QStringLiteral("100\u00B0F")}));
}

TEST_F(TemperatureWidget, SmallAndMediumListFiveLargeFifteen) {
  std::vector<std::pair<QString, std::optional<double>>> eight, twenty;
  for (int i = 0; i < 20; ++i) {
    // The zero-padded keys s00 to s19 make the map's alphabetical order the numeric one.
    // Temperatures rise with the key from 30 to 49, the reverse of the order the views must show.
    const QString key = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
    if (i < 8) eight.push_back({key, 30.0 + i});
    twenty.push_back({key, 30.0 + i});
  }
  auto m = model(eight);
  EXPECT_EQ(listed(temperature::YRWidgetViewSmall{*m}.body(), small).size(), 5);
  EXPECT_EQ(listed(temperature::YRWidgetViewMedium{*m}.body(), medium).size(), 5);
  // The large view has room for fifteen, so all eight sensors appear and no empty rows fill the
  // rest.
  EXPECT_EQ(listed(temperature::YRWidgetViewLarge{*m}.body(), large).size(), 8);
  auto many = model(twenty);
  const Layout fifteen = layout(temperature::YRWidgetViewLarge{*many}.body(), large);
  EXPECT_EQ(fifteen.textsOf(QStringLiteral("row.value")).size(), 15);
  // Inside the padding, whatever the height of the font's lines.
  const QRectF content = QRectF(QPointF(0, 0), large).adjusted(16, 16, -16, -16);
  for (const QRectF& row : fifteen.framesOf(QStringLiteral("row")))
    EXPECT_TRUE(content.contains(row)) << row.top() << ".." << row.bottom();
  EXPECT_EQ(many->sensorsForDisplay(15).front().value, 49.0);

  // A sensor without a value comes after every sensor with a positive one;
  // equal values keep the data's order.
  auto gaps = model({{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), 40.0}, {QStringLiteral("c"), 40.0}});
  // The sensor without a value has the first key, so it can come last only through the sorting.
  // The two at 40 degrees keep b before c, which needs a stable sort.
  const std::vector<YRWidgetTmpData> order = gaps->sensorsForDisplay(5);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].identifier, QStringLiteral("b"));
  EXPECT_EQ(order[1].identifier, QStringLiteral("c"));
  EXPECT_EQ(order[2].identifier, QStringLiteral("a"));
  EXPECT_EQ(order[2].valueText(), QStringLiteral("-"));
}

// The applications folder is pointed at a path that doesn't exist, so a helper installed on the
// machine can't change the message.
TEST_F(TemperatureWidget, WithoutSensorsEveryViewShowsTheHelpersState) {
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", dir.filePath(QStringLiteral("no-apps")));
  auto m = model({}, true);  // only the summary
  EXPECT_TRUE(m->data.empty());
  // With nothing to choose from, hottestSensor() returns a sensor with an empty identifier, so
  // callers test that before using it.
  EXPECT_TRUE(m->hottestSensor().identifier.isEmpty());
  const std::pair<View, QSizeF> views[] = {{temperature::YRWidgetViewSmall{*m}.body(), small},
                                           {temperature::YRWidgetViewMedium{*m}.body(), medium},
                                           {temperature::YRWidgetViewLarge{*m}.body(), large},
                                           {temperature::YRWidgetViewCircleSmall{*m}.body(), small}};
  for (const auto& [view, size] : views) {
    const Layout l = layout(view, size);
    // The message may wrap differently in each view size, so its lines are joined before
    // comparing.
    EXPECT_EQ(l.linesOf(QStringLiteral("message")).join(u' '), QStringLiteral("Download Helper"));
    EXPECT_TRUE(l.frameOf(QStringLiteral("titleRow")));
  }
}

TEST_F(TemperatureWidget, TheRingOfTheHottestSensorWarnsHigh) {
  // As shares of 127 these are about 0.47, 0.83 and 0.94, one for each colour of the ring.
  const std::pair<double, QColor> cases[] = {
      {60, tv::systemColors::blue()}, {105, tv::systemColors::orange()}, {120, tv::systemColors::red()}};
  for (const auto& [celsius, colour] : cases) {
    // The cooler second sensor shows that the ring and the name follow the hottest one.
    auto m = model({{QStringLiteral("hot"), celsius}, {QStringLiteral("cool"), 30.0}});
    const View v = temperature::YRWidgetViewCircleSmall{*m}.body();
    const Layout l = layout(v, small);
    EXPECT_EQ(l.linesOf(QStringLiteral("name")), QStringList{QStringLiteral("Sensor hot")});
    const QRectF ring = *l.frameOf(QStringLiteral("ring"));
    const QImage image = render(v, small, 2);
    const double d = std::min(ring.width(), ring.height());
    // Samples a point just past twelve o'clock, 3 to the right of the centre and 2 below the
    // ring's top edge, where an arc running clockwise from the top begins. The layout is in points
    // and the image is rendered at scale 2, hence the doubling.
    EXPECT_EQ(image.pixelColor(int((ring.center().x() + 3) * 2), int((ring.center().y() - d / 2 + 2) * 2)), colour)
        << celsius;
  }
  // A percentage of -1 draws no arc: only the faint track at twelve.
  auto m = model({{QStringLiteral("cold"), -5.0}});
  // Set directly in the model, because the file written by model() would give -5 / 127, about
  // -0.04, instead of -1.
  m->data.front().percentage = -1;
  const View v = temperature::YRWidgetViewCircleSmall{*m}.body();
  const QRectF ring = *layout(v, small).frameOf(QStringLiteral("ring"));
  const QImage image = render(v, small, 2);
  const double d = std::min(ring.width(), ring.height());
  const QColor top = image.pixelColor(int((ring.center().x() + 3) * 2), int((ring.center().y() - d / 2 + 2) * 2));
  for (const QColor& warn : {tv::systemColors::blue(), tv::systemColors::orange(), tv::systemColors::red()})
    EXPECT_NE(top, warn);
}

}  // namespace
