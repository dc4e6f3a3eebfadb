// The battery panels: the field texts over modelData fixtures, writes while
// hidden (none on a refresh, all on a settings change), the graph's room and
// its drawing, the capacities, the energy rows and clearing.
#include "common/services/YRProcessInfo.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/battery/VKMStatusbarCompactviewBATTERY.h"
#include "modules/battery/VKMStatusbarExpandedviewBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/battery/BatterySupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <functional>
#include <map>

namespace {

using battest::drain;

// Checks the compact and the expanded panel of one module: data is set on a panel, updateView()
// runs, and texts, bar values and rows are read back. What a refresh does depends on the window:
// outside one it writes nothing, a settings announcement still writes the fields, and leaving the
// window blanks them. Tests therefore call open() before they expect a plain refresh to show. The
// fixture's manual clock is the current one throughout, because the last-charge texts are measured
// from it.
struct Panels : tvtest::HomeTest {
  Panels() {
    tv::Clock::setCurrent(&clock);
    compact = qobject_cast<VKMStatusbarCompactviewBATTERY*>(m.views()->statusbarcompactview());
    expanded = qobject_cast<VKMStatusbarExpandedviewBATTERY*>(m.views()->statusbarExpandedview());
    drain();  // the settings the controller announced on loading
  }
  ~Panels() override {
    // Members are destroyed in reverse order, so window goes before m, and a QWidget deletes its
    // children. A panel left in it would be deleted while the module that supplied it still
    // exists.
    if (expanded) expanded->setParent(nullptr);
    if (compact) compact->setParent(nullptr);
    // The default locale and the current clock are process-wide. The clock is a member about to be
    // destroyed, so the pointer to it must not stay behind.
    QLocale::setDefault(savedLocale);
    tv::Clock::setCurrent(nullptr);
  }
  void open(QWidget* panel) {
    // setParent() leaves the panel invisible; showing the window afterwards shows its children
    // too, except those hidden explicitly.
    panel->setParent(&window);
    window.resize(300, 420);
    window.show();
  }
  static void announce(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, QVariant(value));
    drain();
  }
  // Every field of a panel's set, by outlet name; the bars as numbers.
  static std::map<std::string, QString> fields(const VKMStatusbarPanelBATTERY* p) {
    return {{"cycles", p->cycleCountLabel->stringValue()},
            {"age", p->ageLabel->stringValue()},
            {"power", p->powerLabel->stringValue()},
            {"chargeBar", QString::number(p->progressbarBattery->progressValue())},
            {"healthBar", QString::number(p->progressbarHealth->progressValue())},
            {"health", p->healthValueLabel->stringValue()},
            {"healthLine", p->healthLabel->stringValue()},
            {"charge", p->batteryValueLabel->stringValue()},
            {"status", p->batteryLabel->stringValue()},
            {"temperature", p->temperatureValueLabel->stringValue()},
            {"lastCharge", p->lastChargeTimeValueLabel->stringValue()}};
  }
  // Reads the labels themselves, as "name=figure" from the top row down, so one comparison covers
  // texts and order.
  QStringList rows() const {
    QStringList out;
    for (const VKMProcessRow& r : expanded->procRows) out << r.label->stringValue() + '=' + r.value->stringValue();
    return out;
  }
  // The entry for pid 7 is named "p7" with the figure "7.0", so a row's text tells which list it
  // came from. The figure is text already, as in the model's own entries.
  static QVariantMap withList(std::initializer_list<int> pids) {
    QVariantList list;
    for (int pid : pids)
      list << QVariantMap{{bat::kEntryName, QStringLiteral("p%1").arg(pid)},
                          {bat::kEntryPid, pid},
                          {bat::kEntryAvgPowerTime, QStringLiteral("%1.0").arg(pid)}};
    return {{bat::kTopEnergyProcess, list}};
  }
  // Counts back from the manual clock, so the ages are exact; a negative argument gives a date
  // ahead. Whole units are cut, not rounded: 3599 s reads "59m ago", 3600 s "1h ago" and 3660 s
  // "1h01m ago". A date of now or later reads "-".
  QDateTime ago(double seconds) const { return QDateTime::fromMSecsSinceEpoch(qint64((clock.now() - seconds) * 1000)); }

  tv::ManualClock clock;
  battest::Module m;
  VKMStatusbarCompactviewBATTERY* compact = nullptr;
  VKMStatusbarExpandedviewBATTERY* expanded = nullptr;
  QWidget window;
  // A default-constructed QLocale takes the default in force, so this holds the locale from before
  // the test changes it.
  QLocale savedLocale;
};

TEST_F(Panels, FieldTexts) {
  ASSERT_TRUE(compact && expanded);
  open(compact);
  // The numbers are years, months and days. Days show in the cases where years and months are both
  // 0: {1, 0, 3} reads "1 year" and {2, 3, 9} drops its 9 days.
  const QVariant age1y = QVariant::fromValue(YRDateComponents{1, 0, 3});
  const QVariant age5d = QVariant::fromValue(YRDateComponents{0, 0, 5});
  const QVariant age0d = QVariant::fromValue(YRDateComponents{0, 0, 0});
  const QVariant age2y3m = QVariant::fromValue(YRDateComponents{2, 3, 9});
  const QVariant ageUnreadable = QVariant::fromValue(YRDateComponents{1980, 0, 0});
  struct Case {
    const char* name;
    QVariantMap data;
    qint64 unit;      // temperature unit announced (1 Celsius)
    // With the profiler as source the capacities do not step in: 4000 of 5000 would be 80%, yet a
    // figure of -1 shows "-" and a missing one "0%".
    bool profiler;    // health from the profiler
    const char* locale;
    // Holds just the fields a case is about; the others are not checked.
    std::map<std::string, QString> expect;
  };
  // Temperatures are in hundredths of a degree: 3050 is 30.5 °C, and 30.5 * 1.8 + 32 = 86.9 °F.
  // Power is current times voltage without the sign: 1500 mA * 11400 mV = 17.1 W. Health is the
  // full capacity over the design capacity, rounded up and capped: 4001 / 5000 = 80.02% gives 81,
  // 5300 / 5000 = 106% gives 100, and a design capacity of 0 gives 0 instead of a division. The
  // profiler's 87.2 is rounded up to 88 as well.
  const Case cases[] = {
      // No battery keys: cycles and age keep what they showed ("kept"), the rest placeholders.
      {"no keys", {}, 1, false, "en_US",
       {{"cycles", "kept"}, {"age", "kept"}, {"power", "-"}, {"chargeBar", "0"}, {"healthBar", "0"},
        {"health", "0%"}, {"healthLine", "-"}, {"charge", "-"}, {"status", "-"}, {"temperature", "-"},
        {"lastCharge", "-"}}},
      {"celsius", {{bat::kTemperature, 3050}}, 1, false, "en_US", {{"temperature", "30.5 °C"}}},
      {"fahrenheit", {{bat::kTemperature, 3050}}, 0, false, "en_US", {{"temperature", "86.9 °F"}}},
      {"decimal comma", {{bat::kTemperature, 3050}, {bat::kAmperage, -1500}, {bat::kVoltage, 11400}}, 1, false,
       "de_DE", {{"temperature", "30,5 °C"}, {"power", "17,1 Watts"}}},
      {"discharging", {{bat::kAmperage, -1500}, {bat::kVoltage, 11400}}, 1, false, "en_US", {{"power", "17.1 Watts"}}},
      {"adapter, no current", {{bat::kAmperage, 0}, {bat::kExternalConnected, true}}, 1, false, "en_US",
       {{"power", "Power Adapter"}}},
      {"no adapter, no current", {{bat::kAmperage, 0}, {bat::kExternalConnected, false}}, 1, false, "en_US",
       {{"power", "-"}}},
      {"health capped", {{bat::kMaxCapacity, 5300}, {bat::kDesignCapacity, 5000}}, 1, false, "en_US",
       {{"health", "100%"}, {"healthBar", "100"}}},
      {"health rounded up", {{bat::kMaxCapacity, 4001}, {bat::kDesignCapacity, 5000}}, 1, false, "en_US",
       {{"health", "81%"}, {"healthBar", "81"}}},
      {"design capacity 0", {{bat::kMaxCapacity, 4001}, {bat::kDesignCapacity, 0}}, 1, false, "en_US",
       {{"health", "0%"}, {"healthBar", "0"}}},
      {"profiler unknown", {{bat::kSystemProfilerHealth, -1}, {bat::kMaxCapacity, 4000}, {bat::kDesignCapacity, 5000}},
       1, true, "en_US", {{"health", "-"}, {"healthBar", "-1"}}},
      {"profiler", {{bat::kSystemProfilerHealth, 87.2}}, 1, true, "en_US", {{"health", "88%"}, {"healthBar", "88"}}},
      {"profiler without figure", {{bat::kMaxCapacity, 4000}, {bat::kDesignCapacity, 5000}}, 1, true, "en_US",
       {{"health", "0%"}}},
      {"fully charged", {{bat::kExternalConnected, true}, {bat::kFullyCharged, true}, {bat::kTimeToFull, 30}}, 1,
       false, "en_US", {{"status", "Battery"}}},
      {"charging", {{bat::kExternalConnected, true}, {bat::kFullyCharged, false}, {bat::kTimeToFull, 95}}, 1, false,
       "en_US", {{"status", "Battery: 1:35 Until Full"}}},
      {"estimating", {{bat::kExternalConnected, false}, {bat::kTimeToEmpty, -1}}, 1, false, "en_US",
       {{"status", "Battery"}}},
      {"remaining", {{bat::kExternalConnected, false}, {bat::kTimeToEmpty, 125}}, 1, false, "en_US",
       {{"status", "Battery: 2:05 Remaining"}}},
      {"long remaining", {{bat::kExternalConnected, false}, {bat::kTimeToEmpty, 3725}}, 1, false, "en_US",
       {{"status", "Battery: 62:05 Remaining"}}},
      {"no power source", {{bat::kCurrentCapacity2, -1}, {bat::kCondition, ""}}, 1, false, "en_US",
       {{"charge", "-1%"}, {"chargeBar", "-1"}, {"healthLine", "Health: "}}},
      {"charge and condition", {{bat::kCurrentCapacity2, 85}, {bat::kCondition, "Good"}, {bat::kCycleCount, 123}}, 1,
       false, "en_US", {{"charge", "85%"}, {"chargeBar", "85"}, {"healthLine", "Health: Good"}, {"cycles", "123"}}},
      {"last charge 45 s", {{bat::kLastChargeDate, ago(45)}}, 1, false, "en_US", {{"lastCharge", "45s ago"}}},
      {"last charge now", {{bat::kLastChargeDate, ago(0)}}, 1, false, "en_US", {{"lastCharge", "-"}}},
      {"last charge 3599 s", {{bat::kLastChargeDate, ago(3599)}}, 1, false, "en_US", {{"lastCharge", "59m ago"}}},
      {"last charge 3600 s", {{bat::kLastChargeDate, ago(3600)}}, 1, false, "en_US", {{"lastCharge", "1h ago"}}},
      {"last charge 3660 s", {{bat::kLastChargeDate, ago(3660)}}, 1, false, "en_US", {{"lastCharge", "1h01m ago"}}},
      {"last charge 61 h", {{bat::kLastChargeDate, ago(61 * 3600)}}, 1, false, "de_DE", {{"lastCharge", "61h ago"}}},
      {"last charge ahead", {{bat::kLastChargeDate, ago(-120)}}, 1, false, "en_US", {{"lastCharge", "-"}}},
      {"age 1 year", {{bat::kAge, age1y}}, 1, false, "en_US", {{"age", " 1 year"}}},
      {"age 5 days", {{bat::kAge, age5d}}, 1, false, "en_US", {{"age", " 5 days"}}},
      {"age 0 days", {{bat::kAge, age0d}}, 1, false, "en_US", {{"age", " 0 days"}}},
      {"age years and months", {{bat::kAge, age2y3m}}, 1, false, "en_US", {{"age", " 2 years 3 months"}}},
      {"age unreadable serial", {{bat::kAge, ageUnreadable}}, 1, false, "en_US", {{"age", " 1980 years"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One panel serves all cases, and locale, unit and health source outlast a case, so each round
    // sets all three.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    announce(bat::kTemperatureUnitChanged, c.unit);
    announce(bat::kHealthType, c.profiler ? 1 : 0);
    // These two labels are left alone when their key is missing. The marker makes that visible and
    // wipes what the case before wrote.
    compact->cycleCountLabel->setStringValue(QStringLiteral("kept"));
    compact->ageLabel->setStringValue(QStringLiteral("kept"));
    compact->setModelData(c.data);
    compact->updateView();
    const auto shown = fields(compact);
    // at() throws on a name that fields() does not have, so a misspelt field fails the test
    // instead of going unnoticed.
    for (const auto& [field, text] : c.expect) EXPECT_EQ(shown.at(field), text) << field;
  }
}

TEST_F(Panels, HiddenRefreshWritesNothingASettingRewritesEverything) {
  const QVariantMap data{{bat::kTemperature, 3050}, {bat::kCurrentCapacity2, 85},   {bat::kExternalConnected, false},
                         {bat::kTimeToEmpty, 125},  {bat::kAmperage, -1500},        {bat::kVoltage, 11400},
                         {bat::kCondition, "Good"}, {bat::kMaxCapacity, 4800},      {bat::kDesignCapacity, 5000},
                         {bat::kCycleCount, 7},     {bat::kLastChargeDate, ago(90)}, {bat::kCurrentCapacity, 4080}};
  // The two panels have different types; the casts give the braced list the common base it needs.
  for (VKMStatusbarPanelBATTERY* panel : {static_cast<VKMStatusbarPanelBATTERY*>(compact),
                                          static_cast<VKMStatusbarPanelBATTERY*>(expanded)}) {
    panel->setModelData(data);
    const auto before = fields(panel);
    panel->updateView();  // no window
    EXPECT_EQ(fields(panel), before);
  }
  const QString capacityBefore = expanded->currentChargeValueLabel->stringValue();
  // A refresh through the controller must leave hidden panels alone just as a direct updateView()
  // does.
  m.views()->updateViews();
  EXPECT_EQ(expanded->currentChargeValueLabel->stringValue(), capacityBefore);

  // The unit changes while both are hidden: every field is written at once.
  announce(bat::kTemperatureUnitChanged, 1);
  // Health is 4800 / 5000 = 96%, and the 90 s since the last charge are cut to one minute. The
  // data has no age, so that label keeps its "-".
  const std::map<std::string, QString> expect{
      {"cycles", "7"},         {"age", "-"},          {"power", "17.1 Watts"},
      {"chargeBar", "85"},     {"healthBar", "96"},   {"health", "96%"},
      {"healthLine", "Health: Good"}, {"charge", "85%"}, {"status", "Battery: 2:05 Remaining"},
      {"temperature", "30.5 °C"},     {"lastCharge", "1m ago"}};
  EXPECT_EQ(fields(compact), expect);
  EXPECT_EQ(fields(expanded), expect);
  EXPECT_EQ(expanded->currentChargeValueLabel->stringValue(), "4080 mAh");
  // So does the health source.
  announce(bat::kHealthType, 1);
  // The data has no profiler figure, so changing the source turns the 96% into 0%. This too is
  // written while the panel is hidden.
  EXPECT_EQ(compact->healthValueLabel->stringValue(), "0%");
}

TEST_F(Panels, TheGraphTakesItsRoom) {
  const struct {
    qint64 shown;
    double room;
  } cases[] = {{0, 6}, {1, 45}, {0, 6}};
  // The graph goes off, on and off again, so the room it took must also be given back.
  for (const auto& c : cases) {
    announce(bat::kShowGraph, c.shown);
    for (VKMStatusbarPanelBATTERY* panel : {static_cast<VKMStatusbarPanelBATTERY*>(compact),
                                            static_cast<VKMStatusbarPanelBATTERY*>(expanded)}) {
      EXPECT_EQ(panel->isBATGraphShown(), c.shown != 0);
      EXPECT_EQ(panel->batGraph->isHidden(), c.shown == 0);
      EXPECT_EQ(panel->labelBottomConstraint(), c.room);
      // The labels sit that far above the panel's bottom edge, and the panel grows with it.
      EXPECT_EQ(tv::View::frameOf(panel->batteryLabel->parentWidget()).y(), c.room);
      // The height is made of the labels' container, the room below it and a fixed 6 points
      // (compact) or 8 (expanded). Showing the graph therefore adds 45 - 6 = 39 points to either
      // panel.
      EXPECT_EQ(panel->height(), panel->batteryLabel->parentWidget()->height() + c.room +
                                     (panel == compact ? 6 : 8));
    }
  }
}

TEST_F(Panels, TheGraphDrawsTheChargeHistoryAgainstAHundred) {
  announce(bat::kShowGraph, 1);
  open(compact);
  VKMGraphBarArrays* history = m.views()->grapharrayobj;
  // The height drawn in column x of the graph as it stands.
  QImage image;
  // Scans a column from the top and takes the first mostly opaque pixel as the bar's top. With
  // none, top stays at h and the result is 0. The image is captured by reference, so each call
  // measures the latest rendering.
  const auto column = [&](int x) {
    const int h = image.height();
    int top = h;
    for (int y = 0; y < h; ++y)
      if (qAlpha(image.pixel(x, y)) > 128) {
        top = y;
        break;
      }
    return h - top;
  };
  history->addNewValue(50);
  compact->updateView();
  // The first sample (ten minutes of charge history) shows at once: one bar
  // at the right edge.
  image = tv::renderToImage(compact->batGraph, 1);
  const int h = image.height();
  ASSERT_EQ(h, int(VKMStatusbarPanelBATTERY::kGraphHeight));
  // Two pixels in from the edge lies inside the last bar, which is 4 points wide, and not on its
  // border.
  const int right = image.width() - 2;
  // A lone 50 fills half the height because the scale is a fixed 100. Scaled to the largest value
  // in the history it would fill the whole column.
  EXPECT_NEAR(column(right), h / 2, 1);
  EXPECT_EQ(column(right - 5), 0);
  history->addNewValue(100);
  compact->updateView();
  image = tv::renderToImage(compact->batGraph, 1);
  // The newest bar (100) is the last 4 points, the one before (50) 5 points to its left.
  EXPECT_EQ(column(right), h);
  EXPECT_NEAR(column(right - 5), h / 2, 1);
  EXPECT_EQ(column(right - 10), 0);  // no value there yet
}

TEST_F(Panels, CapacitiesWithoutDigitGroups) {
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  announce(bat::kHealthType, 0);
  open(expanded);
  // The en_US locale would group 5103 as "5,103", so the plain digits show that grouping is off.
  // The fraction of 12345.4 is dropped.
  expanded->setModelData({{bat::kDesignCapacity, 5103}, {bat::kCurrentCapacity, 12345.4}});
  expanded->updateView();
  EXPECT_EQ(expanded->originalMaxValueLabel->stringValue(), "5103 mAh");
  // The full capacity is missing from the data: its label shows "-", its number reads 0, and the
  // health worked out from it is 0%.
  EXPECT_EQ(expanded->currentMaxValueLabel->stringValue(), "-");
  EXPECT_EQ(expanded->currentChargeValueLabel->stringValue(), "12345 mAh");
  EXPECT_EQ(expanded->healthValueLabel->stringValue(), "0%");
  EXPECT_EQ(expanded->designCapa(), 5103);
  EXPECT_EQ(expanded->currentMaxCapa(), 0);
}

TEST_F(Panels, EnergyRowsKeepWhatAShorterListLeavesAndClear) {
  open(expanded);
  const int self = int(QCoreApplication::applicationPid());
  QVariantMap five = withList({self, 2, 3, 4, 5});
  expanded->setModelData(five);
  expanded->updateView();
  EXPECT_EQ(rows(), QStringList({QStringLiteral("p%1=%1.0").arg(self), "p2=2.0", "p3=3.0", "p4=4.0", "p5=5.0"}));
  // Pids 2 to 5 may or may not exist on the machine; each row must have a picture either way.
  for (const VKMProcessRow& r : expanded->procRows) EXPECT_FALSE(r.image->pixmap().isNull());

  // A process that has quit gets the default picture.
  const QImage quit = YRProcessInfo::iconForPid(999999999);
  EXPECT_EQ(quit, YRProcessInfo::defaultIconForProcess());
  // A list of one entry rewrites the first row and leaves the other four.
  expanded->setModelData(withList({999999999}));
  expanded->updateView();
  // A QPixmap may store its pixels in another format, so the picture is converted back before the
  // comparison.
  EXPECT_EQ(expanded->procRows.at(0).image->pixmap().toImage().convertToFormat(quit.format()), quit);

  // Three entries after five: rows 4 and 5 keep theirs, also through a clearing.
  expanded->setModelData(withList({6, 7, 8}));
  expanded->updateView();
  EXPECT_EQ(rows(), QStringList({"p6=6.0", "p7=7.0", "p8=8.0", "p4=4.0", "p5=5.0"}));
  // Clearing goes by the length of the current list, not by the number of rows: three entries, so
  // three rows are blanked. With the list of five further down all the rows go.
  expanded->removeFromSuperview();
  EXPECT_EQ(rows(), QStringList({"-=-", "-=-", "-=-", "p4=4.0", "p5=5.0"}));
  EXPECT_TRUE(expanded->procRows.at(0).image->pixmap().isNull());
  EXPECT_FALSE(expanded->procRows.at(3).image->pixmap().isNull());

  // A full list and every figure: all of them blanked.
  open(expanded);
  five.insert(bat::kDesignCapacity, 5000);
  five.insert(bat::kMaxCapacity, 4800);
  five.insert(bat::kCurrentCapacity, 4080);
  five.insert(bat::kCurrentCapacity2, 85);
  five.insert(bat::kCycleCount, 12);
  five.insert(bat::kAge, QVariant::fromValue(YRDateComponents{1, 2, 3}));
  five.insert(bat::kLastChargeDate, ago(600));
  expanded->setModelData(five);
  expanded->updateView();
  EXPECT_EQ(expanded->currentMaxValueLabel->stringValue(), "4800 mAh");
  expanded->removeFromSuperview();
  for (tv::TextField* label :
       {expanded->ageLabel, expanded->cycleCountLabel, expanded->powerLabel, expanded->healthValueLabel,
        expanded->healthLabel, expanded->batteryValueLabel, expanded->batteryLabel, expanded->temperatureValueLabel,
        expanded->originalMaxValueLabel, expanded->currentMaxValueLabel, expanded->currentChargeValueLabel,
        expanded->lastChargeTimeValueLabel})
    EXPECT_EQ(label->stringValue(), "-");
  EXPECT_EQ(rows(), QStringList(5, "-=-"));
  for (const VKMProcessRow& r : expanded->procRows) EXPECT_TRUE(r.image->pixmap().isNull());
  // The caption and the bars are left alone.
  EXPECT_EQ(expanded->lastChargeTimeLabel->stringValue(), "Last Charge");
  EXPECT_EQ(expanded->progressbarBattery->progressValue(), 85);
  // Back in its window, the next refresh fills it again.
  open(expanded);
  // No data is set again here: clearing blanks the labels but leaves the panel its data, from
  // which this refresh restores the 12.
  expanded->updateView();
  EXPECT_EQ(expanded->cycleCountLabel->stringValue(), "12");
}

// The host never calls removeFromSuperview: it closes the window, or takes the
// panel out with hide() and setParent(nullptr), and shows it again later.
TEST_F(Panels, ClosingAndReopeningTheWindowKeepsTheRowsAShorterListLeft) {
  const struct {
    const char* name;
    std::function<void(Panels&)> close;
  } closers[] = {
      {"the window closes", [](Panels& p) { p.window.hide(); }},
      {"the host takes the panel out", [](Panels& p) {
         p.expanded->hide();
         p.expanded->setParent(nullptr);
       }},
  };
  // The second pass starts from the rows the first one left. The list of five rewrites all of
  // them, so both passes begin alike.
  for (const auto& c : closers) {
    SCOPED_TRACE(c.name);
    open(expanded);
    expanded->show();
    QVariantMap data = withList({1, 2, 3, 4, 5});
    data.insert(bat::kCycleCount, 12);
    data.insert(bat::kDesignCapacity, 5000);
    expanded->setModelData(data);
    expanded->updateView();
    // The shorter list replaces just the list entry; the other figures stay in the data.
    data.insert(bat::kTopEnergyProcess, withList({6, 7, 8}).value(bat::kTopEnergyProcess));
    expanded->setModelData(data);
    expanded->updateView();
    ASSERT_EQ(rows().join(' '), "p6=6.0 p7=7.0 p8=8.0 p4=4.0 p5=5.0");

    // Leaving the window blanks the figures and one row per entry of the list.
    c.close(*this);
    // No events are processed between closing and this check, so the blanking has to happen within
    // the hide() or setParent() call itself.
    EXPECT_EQ(rows().join(' '), "-=- -=- -=- p4=4.0 p5=5.0");
    EXPECT_EQ(expanded->cycleCountLabel->stringValue(), "-");
    EXPECT_EQ(expanded->originalMaxValueLabel->stringValue(), "-");

    // Opened again on a current sample without the list (it is taken only
    // while the panel shows): the figures come back, the rows stay.
    data.remove(bat::kTopEnergyProcess);
    // The data arrives while the panel is out of sight, and no updateView() follows the reopening.
    // The 12 below shows that appearing in the window fills the fields by itself.
    expanded->setModelData(data);
    open(expanded);
    // The second closer hid the panel explicitly, and showing the window does not undo that, so
    // the panel needs its own show().
    expanded->show();
    ASSERT_TRUE(expanded->isVisible());
    EXPECT_EQ(expanded->cycleCountLabel->stringValue(), "12");
    // Without a list in the data the rows are not touched: the first three stay blank instead of
    // getting the old entries back.
    EXPECT_EQ(rows().join(' '), "-=- -=- -=- p4=4.0 p5=5.0");
    EXPECT_FALSE(expanded->procRows.at(3).image->pixmap().isNull());
    // The first refresh with a list of three fills rows 1 to 3 only.
    data.insert(bat::kTopEnergyProcess, withList({9, 10, 11}).value(bat::kTopEnergyProcess));
    expanded->setModelData(data);
    expanded->updateView();
    EXPECT_EQ(rows().join(' '), "p9=9.0 p10=10.0 p11=11.0 p4=4.0 p5=5.0");
  }
}

}  // namespace
