// The temperature and fans views, rendered offscreen: menu-bar texts, widths,
// tooltips and gauge colours; sensor and fan rows; the panels' rows, order,
// heights, prompt and graph gap.
#include "common/kit/VKMSensorListPanel.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "modules/fans/VKMModuleControllerFans.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "modules/fans/VKMStatusbarCompactviewFans.h"
#include "modules/fans/VKMStatusbarExpandedviewFans.h"
#include "modules/fans/VKMStatusbarviewFans.h"
#include "modules/fans/VKMUnitView.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "modules/temperature/VKMModuleControllerTEMP.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMStatusbarCompactviewTEMP.h"
#include "modules/temperature/VKMStatusbarExpandedviewTEMP.h"
#include "modules/temperature/VKMStatusbarviewTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "modules/temperature/VKMUnitViewTEMP.h"
#include "modules/temperature/VKMViewsControllerTEMP.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/sensors/SensorsSupport.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

namespace s = vkm::sensors;
using sensorstest::fan;
using sensorstest::temperature;
using TEMPModule = sensorstest::Module<VKMModuleControllerTEMP>;
using FansModule = sensorstest::Module<VKMModuleControllerFans>;

void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, value); }

QVariantMap withSelected(QVariantMap data, const QString& selectedKey, const QString& key) {
  data.insert(selectedKey, data.value(key));
  return data;
}

// A panel in a shown window, so that it writes its rows.
template <class Panel>
struct ShownPanel {
  explicit ShownPanel(Panel* p) : panel(p) {
    panel->setParent(&window);
    window.resize(270, 600);
    window.show();
  }
  ~ShownPanel() { panel->setParent(nullptr); }
  void show(const QVariantMap& data) {
    panel->setModelData(data);
    panel->updateView();
  }
  QStringList titles() const {
    QStringList out;
    for (const QString& key : panel->rowOrder()) out << panel->viewsDico().value(key)->textfieldTitle()->stringValue();
    return out;
  }
  QWidget window;
  Panel* panel;
};

class SensorViews : public tvtest::HomeTest {};

TEST(SensorColours, GaugesTurnAtTheirThresholds) {
  VKMColor colors;
  const struct {
    float celsius;
    QColor expected;
  } temperatures[] = {{80.0f, colors.statusLabelColor()},
                      {80.5f, colors.warningColor()},
                      {95.5f, colors.alertColor()},
                      {0.0f, colors.alertColor()}};
  for (const auto& c : temperatures)
    EXPECT_EQ(VKMStatusbarviewTEMP::colorForTemperature(c.celsius, &colors), c.expected) << c.celsius;
  EXPECT_EQ(VKMStatusbarviewFans::colorForPercentage(0.70f, &colors), colors.statusLabelColor());
  EXPECT_EQ(VKMStatusbarviewFans::colorForPercentage(0.71f, &colors), colors.warningColor());
}

TEST(SensorSizing, SpeedsAreSizedBySevens) {
  const std::pair<float, qint64> cases[] = {{1, 7},       {5, 77},       {49, 77}, {50, 777},
                                            {2400, 7777}, {5000, 77777}, {0, 0}};
  for (const auto& [speed, sizing] : cases) EXPECT_EQ(VKMStatusbarviewFans::getDummyNumberForValue(speed), sizing) << speed;
}

TEST_F(SensorViews, MenuBarTextsWidthsAndTooltips) {
  TEMPModule temperatures(temp::kModuleId);
  auto* tempView = qobject_cast<VKMStatusbarviewTEMP*>(temperatures.views()->statusbarview());
  ASSERT_TRUE(tempView);
  tempView->show();  // a hidden view does not update
  tempView->setModelData(withSelected({{"TC0P", temperature("Package", 48)}}, temp::kSelectedSensor, "TC0P"));
  tempView->updateView();
  EXPECT_EQ(tempView->percentageLabel()->stringValue(), "48°C");
  const double width = tempView->percentageLabel()->frame().width();
  // Other digits, the same width.
  tempView->setModelData(withSelected({{"TC0P", temperature("Package", 91)}}, temp::kSelectedSensor, "TC0P"));
  tempView->updateView();
  EXPECT_EQ(tempView->percentageLabel()->frame().width(), width);
  EXPECT_EQ(tempView->gaugeView()->innerColor(), tempView->colorObject()->warningColor());
  // 100 degrees in Fahrenheit.
  post(temp::kTemperatureType, 1);
  tempView->setModelData(withSelected({{"TC0P", temperature("Package", 100)}}, temp::kSelectedSensor, "TC0P"));
  tempView->updateView();
  EXPECT_EQ(tempView->percentageLabel()->stringValue(), "212°F");
  // Text off: the reading moves to the tooltip, and the view narrows.
  post(temp::kTemperatureType, 0);
  tempView->setModelData(withSelected({{"TC0P", temperature("Package", 48)}}, temp::kSelectedSensor, "TC0P"));
  const double wide = tempView->frame().width();
  post(temp::kMenuBarText, 1);
  post(temp::kIconSubItemsChanged, 6);
  tvtest::settle();
  EXPECT_EQ(tempView->toolTip(), "Temperature: 48°C");
  EXPECT_TRUE(tempView->percentageLabel()->isHidden());
  EXPECT_LT(tempView->frame().width(), wide);
  const QImage image = tv::renderToImage(tempView, 1);
  EXPECT_EQ(image.width(), qRound(tempView->frame().width()));

  FansModule fanModule(fans::kModuleId);
  auto* fanView = qobject_cast<VKMStatusbarviewFans*>(fanModule.views()->statusbarview());
  ASSERT_TRUE(fanView);
  fanView->show();
  fanView->setModelData(withSelected({{"f", fan("CPU Fan", 2400, 6000)}}, fans::kSelectedFan, "f"));
  QVariantMap data = fanView->modelData();
  QVariantMap selected = data.value(fans::kSelectedFan).toMap();
  selected.insert(s::kPercentage, 0.4);
  data.insert(fans::kSelectedFan, selected);
  fanView->setModelData(data);
  fanView->updateView();
  EXPECT_EQ(fanView->percentageLabel()->stringValue(), "40%");
  EXPECT_EQ(fanView->percentageLabel()->frame().width(), 28);  // three characters
  post(fans::kMenuBarText, 1);
  EXPECT_EQ(fanView->percentageLabel()->stringValue(), "2400 rpm");
  EXPECT_EQ(fanView->dummyString(), "7777 rpm");
  post(fans::kMenuBarText, 2);
  EXPECT_EQ(fanView->toolTip(), "Fans: 40%\n2400 rpm");
}

// No reading (the helper away, the chosen sensor or fan missing or listed
// without its reading) is shown as none, whatever the text choice: never as 0
// degrees or 0 rpm, never in the alert colour, which a reading of 0 takes.
TEST_F(SensorViews, WithoutAReadingTheItemsShowNone) {
  TEMPModule temperatures(temp::kModuleId);
  FansModule fanModule(fans::kModuleId);
  auto* tempView = qobject_cast<VKMStatusbarviewTEMP*>(temperatures.views()->statusbarview());
  auto* fanView = qobject_cast<VKMStatusbarviewFans*>(fanModule.views()->statusbarview());
  ASSERT_TRUE(tempView && fanView);
  tempView->show();
  fanView->show();
  // The models' own forms of the chosen entry, from what the helper replied.
  const auto chosen = [&](const QString& sensor, const QVariantMap& sensors, const QString& fanKey,
                          const QVariantMap& fanEntries) {
    temperatures.model()->setSelectedTEMPForMenuBar(sensor);
    temperatures.model()->completeModelDataBuildUpWithDico(sensors);
    fanModule.model()->setSelectedFansForMenuBar(fanKey);
    fanModule.model()->completeModelDataBuildUpWithDico(fanEntries);
    return std::pair(temperatures.model()->modelData(), fanModule.model()->modelData());
  };
  const auto withoutValue = [](QVariantMap entry) {
    entry.remove(s::kValue);
    return entry;
  };
  const QVariantMap package{{"TC0P", temperature("Package", 48)}};
  const auto [awayTemperatures, awayFans] = chosen("TC9Z", package, "gone", {{"f", fan("CPU Fan", 2400, 3000)}});
  // Listed without a reading: the fan with its maximum, so that a speed of 0
  // would be a stopped fan, in the alert colour.
  const auto [unreadTemperatures, unreadFans] =
      chosen("TA0P", {{"TA0P", withoutValue(temperature("Ambient", 0))}, {"TC0P", temperature("Package", 48)}}, "f",
             {{"f", withoutValue(fan("CPU Fan", 0, 3000))}});
  const struct {
    const char* name;
    QVariantMap temperatures, fans;
  } data[] = {{"helper away", {}, {}},
              {"chosen one away", awayTemperatures, awayFans},
              {"chosen one without a reading", unreadTemperatures, unreadFans}};
  const struct {
    qint64 tempText, fanText;
    QString tempShown, fanShown, tempTip, fanTip;
  } choices[] = {{0, fans::kTextPercentage, "-", "-", "", ""},
                 {0, fans::kTextSpeed, "-", "-", "", ""},
                 {1, fans::kTextNone, "", "", "Temperature: -", "Fans: -"}};
  const auto show = [&](const QVariantMap& temperatureData, const QVariantMap& fanData) {
    tempView->setModelData(temperatureData);
    fanView->setModelData(fanData);
    tempView->updateView();
    fanView->updateView();
    tvtest::settle();
  };
  for (const auto& d : data) {
    for (const auto& c : choices) {
      SCOPED_TRACE(testing::Message() << d.name << ", text " << c.tempText << "/" << c.fanText);
      post(temp::kMenuBarText, c.tempText);
      post(fans::kMenuBarText, c.fanText);
      show(d.temperatures, d.fans);
      EXPECT_EQ(tempView->percentageLabel()->stringValue(), c.tempShown);
      EXPECT_EQ(fanView->percentageLabel()->stringValue(), c.fanShown);
      EXPECT_EQ(tempView->toolTip(), c.tempTip);
      EXPECT_EQ(fanView->toolTip(), c.fanTip);
      EXPECT_EQ(tempView->gaugeView()->innerColor(), tempView->colorObject()->statusLabelColor());
      EXPECT_EQ(fanView->gaugeView()->innerColor(), fanView->colorObject()->statusLabelColor());
    }
  }
  // The same entries with a reading of 0 do alert.
  const auto [zeroTemperatures, zeroFans] =
      chosen("TA0P", {{"TA0P", temperature("Ambient", 0)}}, "f", {{"f", fan("CPU Fan", 0, 3000)}});
  show(zeroTemperatures, zeroFans);
  EXPECT_EQ(tempView->gaugeView()->innerColor(), tempView->colorObject()->alertColor());
  EXPECT_EQ(fanView->gaugeView()->innerColor(), fanView->colorObject()->alertColor());
}

// A fan whose driver gives no maximum has no percentage: the menu bar shows
// its speed where a percentage or the gauge would be, never the alert colour.
TEST_F(SensorViews, AFanWithoutAMaximumShowsItsSpeedInTheMenuBar) {
  FansModule module(fans::kModuleId);
  auto* view = qobject_cast<VKMStatusbarviewFans*>(module.views()->statusbarview());
  ASSERT_TRUE(view);
  view->show();
  auto show = [&](const QVariantMap& entry) {
    module.model()->completeModelDataBuildUpWithDico(QVariantMap{{"f", entry}});
    view->setModelData(module.model()->modelData());
    view->updateView();
    tvtest::settle();
  };
  const struct {
    qint64 text, parts;
    QString shown;
    bool label, gauge;
    QString tooltip;
  } cases[] = {
      {fans::kTextPercentage, 7, "2900 rpm", true, false, ""},
      {fans::kTextSpeed, 7, "2900 rpm", true, false, ""},
      {fans::kTextNone, 6, "2900 rpm", true, false, "Fans: 2900 rpm"},  // the speed in the gauge's place
      {fans::kTextNone, 4, "", false, false, "Fans: 2900 rpm"},
  };
  for (const auto& c : cases) {
    post(fans::kMenuBarText, c.text);
    post(fans::kIconSubItemsChanged, c.parts);
    show(fan("Fan 1", 2900, 0));
    EXPECT_EQ(view->percentageLabel()->stringValue(), c.shown) << c.text << "/" << c.parts;
    EXPECT_EQ(!view->percentageLabel()->isHidden(), c.label) << c.text << "/" << c.parts;
    EXPECT_EQ(!view->gaugeView()->isHidden(), c.gauge) << c.text << "/" << c.parts;
    EXPECT_EQ(view->toolTip(), c.tooltip) << c.text << "/" << c.parts;
    EXPECT_NE(view->gaugeView()->innerColor().rgba(), view->colorObject()->alertColor().rgba());
    // Everything shown fits: the label's right edge is inside the view.
    if (c.label) {
      EXPECT_LE(view->percentageLabel()->frame().right(), view->frame().width()) << c.text;
    }
  }
  // The same fan with a maximum: the percentage and the gauge again.
  post(fans::kMenuBarText, fans::kTextPercentage);
  post(fans::kIconSubItemsChanged, 7);
  show(fan("Fan 1", 1500, 3000));
  EXPECT_EQ(view->percentageLabel()->stringValue(), "50%");
  EXPECT_FALSE(view->gaugeView()->isHidden());
  const QImage image = tv::renderToImage(view, 1);
  EXPECT_EQ(image.width(), qRound(view->frame().width()));
}

TEST(SensorRows, HeightsByTypeAndClass) {
  VKMColor colors;
  const struct {
    bool fans;
    qint64 type;
    double height;
  } cases[] = {{false, 1, 16}, {false, 2, 38}, {false, 3, 48}, {true, 1, 16}, {true, 2, 38}, {true, 3, 52}};
  for (const auto& c : cases) {
    std::unique_ptr<VKMSensorUnitView> row;
    if (c.fans)
      row = std::make_unique<VKMUnitView>(&colors, c.type);
    else
      row = std::make_unique<VKMUnitViewTEMP>(&colors, c.type);
    EXPECT_EQ(row->unitHeight(), c.height) << c.fans << c.type;
    EXPECT_EQ(row->vkmProgressbar() != nullptr, c.type >= 2);
    EXPECT_EQ(row->textfieldMinvalue() != nullptr, c.type == 3);
  }
}

// A title longer than its frame is cut at its tail with an ellipsis, in the
// rows of both modules.
TEST(SensorRows, ALongTitleEndsInAnEllipsis) {
  VKMColor colors;
  const QString title = QStringLiteral("PCH Chipset Thermal Diode Temperature Sensor 2");
  for (const bool fans : {false, true}) {
    std::unique_ptr<VKMSensorUnitView> row;
    if (fans)
      row = std::make_unique<VKMUnitView>(&colors, 3);
    else
      row = std::make_unique<VKMUnitViewTEMP>(&colors, 1);
    row->setFrameSize(QSizeF(270, row->unitHeight()));
    row->layoutSubtreeIfNeeded();
    row->setTitlename(title);
    row->setStringFormat("%.0f");
    row->updateView();
    tv::renderToImage(row.get(), 1.0);
    VKMTextFieldUnit* field = row->textfieldTitle();
    const QString shown = field->displayedString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << fans << qPrintable(shown);
    EXPECT_TRUE(title.startsWith(shown.chopped(1))) << fans;
    EXPECT_LE(QFontMetricsF(field->font(), field).horizontalAdvance(shown), field->width() - 4) << fans;
  }
}

TEST(SensorRows, TheMarkTheMaximumAndTheBarColours) {
  VKMColor colors;
  VKMUnitViewTEMP sensor(&colors, 1);
  sensor.setStringFormat("%.0f°C");
  sensor.setStringPeakFormat("Maximum recorded value: %.0f°C");
  sensor.setCurrentvalue(50);
  sensor.setPeakvalue(54);
  sensor.updateView();
  EXPECT_EQ(sensor.textfieldTitle()->stringValue(), "-");
  EXPECT_EQ(sensor.textfieldcurrentvalue()->toolTip(), "Maximum recorded value: 54°C");
  sensor.setCurrentvalue(VKMSensorUnitView::kNoReading);
  sensor.setPeakvalue(60);
  sensor.updateView();
  EXPECT_EQ(sensor.textfieldcurrentvalue()->stringValue(), "-");
  EXPECT_EQ(sensor.textfieldcurrentvalue()->toolTip(), "Maximum recorded value: 54°C");

  VKMUnitView row(&colors, 3);
  row.setStringFormat("%.0f rpm");
  row.setWarningValue(0.7f);
  row.setAlertValue(0.9f);
  row.setTitlename("CPU Fan");
  row.setMinvalue(300);
  const struct {
    float rpm;
    float max;
    float progress;
    QColor fill;
  } cases[] = {{1500, 3000, 50, colors.windowProgressbarColor()},
               {2400, 3000, 80, colors.warningColor()},
               {2850, 3000, 95, colors.alertColor()},
               {4000, 2000, 200, colors.alertColor()}};
  for (const auto& c : cases) {
    row.setCurrentvalue(c.rpm);
    row.setMaxvalue(c.max);
    row.updateView();
    EXPECT_FLOAT_EQ(row.vkmProgressbar()->progressValue(), c.progress) << c.rpm;
    EXPECT_EQ(row.vkmProgressbar()->fillColor(), c.fill) << c.rpm;
  }
  EXPECT_EQ(row.textfieldTitle()->stringValue(), "CPU Fan");
  EXPECT_EQ(row.textfieldMinvalue()->stringValue(), "300 rpm");

  // No maximum (a driver that gives none): the speed, but no bar and no range
  // ("0 rpm" at both ends) that would say nothing.
  row.setCurrentvalue(1200);
  row.setMaxvalue(0);
  row.updateView();
  EXPECT_EQ(row.textfieldcurrentvalue()->stringValue(), "1200 rpm");
  EXPECT_TRUE(row.vkmProgressbar()->isHidden());
  EXPECT_TRUE(row.textfieldMinvalue()->isHidden());
  EXPECT_TRUE(row.textfieldMaxvalue()->isHidden());
  row.setMaxvalue(3000);
  row.updateView();
  EXPECT_FALSE(row.vkmProgressbar()->isHidden());
  EXPECT_FLOAT_EQ(row.vkmProgressbar()->progressValue(), 40);
  EXPECT_EQ(row.textfieldMaxvalue()->stringValue(), "3000 rpm");
  EXPECT_FALSE(row.textfieldMaxvalue()->isHidden());
}

TEST_F(SensorViews, TemperaturePanelsPromptRowsOrderAndHeights) {
  TEMPModule module(temp::kModuleId);
  auto* panel = qobject_cast<VKMStatusbarExpandedviewTEMP*>(module.views()->statusbarExpandedViewXCODEFBUG());
  ASSERT_TRUE(panel);
  ShownPanel<VKMStatusbarPanelTEMP> shown(panel);
  // No data yet: the prompt alone.
  shown.show({});
  EXPECT_TRUE(panel->helperMissingView());
  EXPECT_TRUE(panel->viewsDico().isEmpty());
  QVariantMap package50 = temperature("package", 50);
  package50.insert(s::kPeakValue, 50.0);
  QVariantMap data{{"TC0P", package50},
                   {"TC0C", temperature("Core 0", 45)},
                   {"nct:temp1", temperature("Board", -127)}};
  shown.show(withSelected(data, temp::kSelectedSensor, "TC0P"));
  EXPECT_FALSE(panel->helperMissingView());
  EXPECT_EQ(shown.titles(), (QStringList{"Board", "Core 0", "package"}));
  EXPECT_EQ(panel->viewsDico().value("nct:temp1")->textfieldcurrentvalue()->stringValue(), "-");
  post(temp::kOrderSensors, 1);
  EXPECT_EQ(shown.titles(), (QStringList{"package", "Core 0", "Board"}));  // no reading: last
  // A sensor leaves as another joins: the rows follow the keys.
  data.remove("TC0C");
  data.insert("TC1C", temperature("Core 1", 47));
  shown.show(withSelected(data, temp::kSelectedSensor, "TC0P"));
  EXPECT_EQ(panel->viewsDico().keys(), (QStringList{"TC0P", "TC1C", "nct:temp1"}));
  EXPECT_EQ(shown.titles(), (QStringList{"package", "Core 1", "Board"}));
  // Fahrenheit, with the peak converted too.
  post(temp::kTemperatureType, 1);
  VKMSensorUnitView* package = panel->viewsDico().value("TC0P");
  EXPECT_EQ(package->textfieldcurrentvalue()->stringValue(), "122°F");
  EXPECT_EQ(package->textfieldcurrentvalue()->toolTip(), "Maximum recorded value: 122°F");
  post(temp::kTemperatureType, 0);

  // The helper stopped: the prompt alone again.
  shown.show({});
  EXPECT_TRUE(panel->viewsDico().isEmpty());
  EXPECT_TRUE(panel->helperMissingView());
}

// Qt counts a minimised window as visible, but nothing of it is on screen: a
// refresh writes no row, and the window's return shows the latest readings at
// once, with no refresh asked for.
TEST_F(SensorViews, AMinimisedPanelWritesNothingAndItsReturnShowsTheLatestReadings) {
  TEMPModule module(temp::kModuleId);
  auto* panel = qobject_cast<VKMStatusbarPanelTEMP*>(module.views()->statusbarExpandedViewXCODEFBUG());
  ASSERT_TRUE(panel);
  ShownPanel<VKMStatusbarPanelTEMP> shown(panel);
  shown.show(withSelected({{"TC0P", temperature("package", 50)}}, temp::kSelectedSensor, "TC0P"));
  VKMSensorUnitView* row = panel->viewsDico().value("TC0P");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->textfieldcurrentvalue()->stringValue(), "50°C");
  shown.window.showMinimized();
  shown.show(withSelected({{"TC0P", temperature("package", 61)}}, temp::kSelectedSensor, "TC0P"));
  EXPECT_EQ(row->textfieldcurrentvalue()->stringValue(), "50°C");
  shown.window.showNormal();
  EXPECT_TRUE(tvtest::waitFor([&] { return row->textfieldcurrentvalue()->stringValue() == "61°C"; }));
}

TEST_F(SensorViews, TheExpandedListShowsTheChosenNumberOfRows) {
  TEMPModule module(temp::kModuleId);
  auto* panel = qobject_cast<VKMStatusbarPanelTEMP*>(module.views()->statusbarExpandedViewXCODEFBUG());
  auto* compact = qobject_cast<VKMStatusbarPanelTEMP*>(module.views()->statusbarcompactview());
  ASSERT_TRUE(panel && compact);
  QVariantMap data;
  for (int i = 0; i < 10; ++i) data.insert(QStringLiteral("s%1").arg(i), temperature(QStringLiteral("S %1").arg(i), 40 + i));
  ShownPanel<VKMStatusbarPanelTEMP> shown(panel);
  shown.show(withSelected(data, temp::kSelectedSensor, "s0"));
  compact->setModelData(panel->modelData());
  compact->updateView();
  const struct {
    qint64 maxSensors;
    double list;
  } cases[] = {{4, 64}, {500, 164}};  // all ten fit: the 4 points above the first too
  for (const auto& c : cases) {
    post(temp::kMaxNumberOfSensors, c.maxSensors);
    EXPECT_EQ(tv::View::frameOf(panel->scrollview()).height(), c.list) << c.maxSensors;
    EXPECT_EQ(panel->frame().height(), c.list + 10) << c.maxSensors;  // graph off: 10 below the list
    EXPECT_EQ(tv::View::frameOf(compact->scrollview()).height(), 4 + 16 * 10) << c.maxSensors;
  }
  EXPECT_EQ(panel->sensorsContentView()->height(), 4 + 16 * 10);
  post(temp::kShowGraph, 1);
  EXPECT_EQ(panel->frame().height(), 164 + 40);
  EXPECT_FALSE(panel->cpuGraph->isHidden());
  const QImage image = tv::renderToImage(panel, 1);
  EXPECT_EQ(image.size(), QSize(270, 204));
}

TEST_F(SensorViews, FanPanelsFollowTheKeysAndShowThePromptWhenEmpty) {
  FansModule module(fans::kModuleId);
  auto* panel = qobject_cast<VKMStatusbarPanelFans*>(module.views()->statusbarExpandedview());
  auto* compact = qobject_cast<VKMStatusbarPanelFans*>(module.views()->statusbarcompactview());
  ASSERT_TRUE(panel && compact);
  ShownPanel<VKMStatusbarPanelFans> shown(panel);
  shown.show({});
  EXPECT_TRUE(panel->helperMissingView());
  QVariantMap data{{"a", fan("CPU Fan", 1500, 3000)}, {"b", fan("Case Fan", 900, 0)}};
  shown.show(withSelected(data, fans::kSelectedFan, "a"));
  EXPECT_FALSE(panel->helperMissingView());
  EXPECT_EQ(shown.titles(), (QStringList{"CPU Fan", "Case Fan"}));
  // A visible refresh sets the graph flag: 40 points under the last row.
  EXPECT_EQ(panel->frame().height(), 52 * 2 + 40);
  EXPECT_EQ(panel->viewsDico().value("a")->textfieldMaxvalue()->stringValue(), "3000 rpm");
  // The combined window's rows have no range.
  compact->setModelData(panel->modelData());
  compact->updateView();
  EXPECT_FALSE(compact->viewsDico().value("a")->textfieldMinvalue());
  EXPECT_EQ(compact->viewsDico().value("a")->unitHeight(), 38);
  // A fan leaves.
  data.remove("b");
  shown.show(withSelected(data, fans::kSelectedFan, "a"));
  EXPECT_EQ(panel->viewsDico().keys(), QStringList{"a"});
  post(fans::kShowGraph, 0);
  EXPECT_EQ(panel->frame().height(), 52);
  // The helper stopped: the prompt alone.
  shown.show({});
  EXPECT_TRUE(panel->viewsDico().isEmpty());
  EXPECT_TRUE(panel->helperMissingView());
  EXPECT_FALSE(panel->helperMissingView()->isHidden());
}

// The history graph of a fan without a maximum plots its speed, scaled to the
// speeds it shows; a fan with one plots its percentage of 100.
TEST_F(SensorViews, TheFanGraphPlotsTheSpeedOfAFanWithoutAMaximum) {
  FansModule module(fans::kModuleId);
  auto* panel = qobject_cast<VKMStatusbarPanelFans*>(module.views()->statusbarExpandedview());
  ASSERT_TRUE(panel);
  ShownPanel<VKMStatusbarPanelFans> shown(panel);
  post(fans::kShowGraph, 1);
  ASSERT_TRUE(panel->cpuGraph && !panel->cpuGraph->isHidden());
  auto feed = [&](const QVariantMap& entry) {
    for (int i = 0; i < 6; ++i) {
      module.model()->completeModelDataBuildUpWithDico(QVariantMap{{"f", entry}});
      module.views()->updateViews();
      tvtest::settle();
    }
  };
  // How much of the graph's height the newest sample fills (0 to 1).
  auto newestFill = [&] {
    const QImage image = tv::renderToImage(panel->cpuGraph, 1);
    const int x = image.width() - 2;
    int filled = 0;
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != image.pixel(1, y)) ++filled;  // the left end holds no sample yet
    return double(filled) / image.height();
  };
  feed(fan("Case Fan", 900, 0));
  EXPECT_GT(newestFill(), 0.8);  // its own speed is the top of the scale
  feed(fan("CPU Fan", 1500, 3000));
  EXPECT_NEAR(newestFill(), 0.5, 0.15);  // half of its maximum
  feed(fan("Case Fan", 900, 0));
  EXPECT_GT(newestFill(), 0.8);  // the percentages went with the change of scale
}

TEST(SensorCaptions, ACaptionIsNeverAFormat) {
  EXPECT_EQ(VKMSensorListPanel::peakFormatFor("Max %s 5%:", "%.0f°C"), "Max %%s 5%%: %.0f°C");
  VKMColor colors;
  VKMUnitViewTEMP row(&colors, 1);
  row.setStringFormat("%.0f°C");
  row.setStringPeakFormat(VKMSensorListPanel::peakFormatFor("Max %s 5%:", "%.0f°C"));
  row.setCurrentvalue(40);
  row.setPeakvalue(54);
  row.updateView();
  EXPECT_EQ(row.textfieldcurrentvalue()->toolTip(), "Max %s 5%: 54°C");
}

}  // namespace
