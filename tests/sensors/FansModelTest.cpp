// The fans model: percentages of the maximum, the fan the menu bar follows,
// the lines it logs, and what a refresh publishes when fans go away.
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "tests/sensors/SensorsSupport.h"

namespace {

namespace s = vkm::sensors;
using sensorstest::fan;
using sensorstest::number;

struct Model {
  Model() {
    model.init();
    model.xpcRequesterObject = &client;
  }
  QVariantMap refresh(const QVariant& dico) {
    model.completeModelDataBuildUpWithDico(dico);
    return model.modelData();
  }
  VKMXPCRequesterObject client;
  VKMModuleModelFans model;
};

TEST(FansModel, PercentagesOfTheMaximum) {
  const struct {
    const char* name;
    QVariantMap entry;
    float percentage;
  } cases[] = {
      {"faster than the maximum", fan("F", 6000, 5000), 1.2f},
      {"half", fan("F", 1500, 3000), 0.5f},
      {"maximum 0", fan("F", 1500, 0), 0},
      {"no maximum", fan("F", 1500, -1), 0},
      {"negative speed", fan("F", -1500, 3000), -1},
  };
  for (const auto& c : cases) {
    Model m;
    const QVariantMap data = m.refresh(QVariantMap{{"f", c.entry}});
    EXPECT_FLOAT_EQ(number(data.value("f").toMap(), s::kPercentage), c.percentage) << c.name;
    EXPECT_FLOAT_EQ(number(data.value(fans::kSelectedFan).toMap(), s::kPercentage), c.percentage) << c.name;
  }
}

TEST(FansModel, TheFanAtTheHighestFractionIsShown) {
  Model m;
  // The search ignores the sign; a tie goes to the first key.
  QVariantMap data = m.refresh(QVariantMap{{"a", fan("A", 1000, 4000)}, {"b", fan("B", -3000, 4000)},
                                           {"c", fan("C", 1500, 2000)}});
  EXPECT_EQ(data.value(fans::kSelectedFan).toMap().value(s::kTitle), "B");
  EXPECT_FLOAT_EQ(number(data.value(fans::kSelectedFan).toMap(), s::kPercentage), -1);

  m.model.setSelectedFansForMenuBar("c");
  data = m.refresh(QVariantMap{{"a", fan("A", 1000, 4000)}, {"c", fan("C", 1500, 2000)}});
  const QVariantMap selected = data.value(fans::kSelectedFan).toMap();
  EXPECT_EQ(selected.value(s::kTitle), "C");
  EXPECT_FLOAT_EQ(number(selected, s::kPeakValue), 1500);
  EXPECT_FLOAT_EQ(number(selected, s::kMaxValue), 2000);
}

// Drivers such as nct6775, it87 and thinkpad_acpi give no maximum: every
// fraction would be 0, so the search compares speeds.
TEST(FansModel, WithoutAMaximumTheFastestFanIsShown) {
  Model m;
  QVariantMap data = m.refresh(QVariantMap{{"a", fan("A", 900, -1)}, {"b", fan("B", 2900, 0)}, {"c", fan("C", 1200, -1)}});
  EXPECT_EQ(data.value(fans::kSelectedFan).toMap().value(s::kTitle), "B");
  // One fan without a maximum is enough: fractions and speeds do not compare.
  data = m.refresh(QVariantMap{{"a", fan("A", 2400, 3000)}, {"b", fan("B", 2900, 0)}});
  EXPECT_EQ(data.value(fans::kSelectedFan).toMap().value(s::kTitle), "B");
}

TEST(FansModel, MissingFieldsAreLoggedAndLeftOut) {
  Model m;
  tvtest::LogCapture log;
  const QVariantMap data = m.refresh(QVariantMap{{"a", fan("A", 1200, -1)}});
  EXPECT_TRUE(log.contains("Error missing maxvalue"));
  const QVariantMap selected = data.value(fans::kSelectedFan).toMap();
  EXPECT_FALSE(selected.contains(s::kMaxValue));
  EXPECT_EQ(selected.value(s::kUnit), "rpm");
}

TEST(FansModel, AChosenFanThatIsAwayLeavesTheOthersShown) {
  Model m;
  m.model.setSelectedFansForMenuBar("gone");
  tvtest::LogCapture log;
  QVariantMap data = m.refresh(QVariantMap{{"a", fan("A", 1200, 2400)}});
  EXPECT_FALSE(log.contains("Error missing"));
  EXPECT_FLOAT_EQ(number(data.value("a").toMap(), s::kPercentage), 0.5f);
  EXPECT_EQ(data.value(fans::kSelectedFan).toMap(), (QVariantMap{{s::kPercentage, 0.0}}));
  // The readings keep moving.
  data = m.refresh(QVariantMap{{"a", fan("A", 1800, 2400)}});
  EXPECT_FLOAT_EQ(number(data.value("a").toMap(), s::kValue), 1800);
}

TEST(FansModel, NoReplyOrAnEmptyOneShowsNothing) {
  Model m;
  EXPECT_TRUE(m.refresh(QVariant()).isEmpty());
  EXPECT_FALSE(m.refresh(QVariantMap{{"a", fan("A", 1200, 2400)}}).isEmpty());
  // The helper stopped: no stale readings.
  EXPECT_TRUE(m.refresh(QVariantMap{}).isEmpty());
  EXPECT_FLOAT_EQ(m.model.dicoLastPeakValue.value("a"), 1200);

  // The same reply twice: its selected entry of the first pass takes part.
  m.client.setSensorsFansDictionary(QVariantMap{{"a", fan("A", 1200, 2400)}});
  m.refresh(m.client.sensorsFansDictionary());
  const QVariantMap data = m.refresh(m.client.sensorsFansDictionary());
  EXPECT_EQ(data.keys(), (QStringList{"a", fans::kSelectedFan}));
  EXPECT_TRUE(m.model.dicoLastPeakValue.contains(fans::kSelectedFan));
  EXPECT_EQ(data.value(fans::kSelectedFan).toMap().value(s::kTitle), "A");
}

}  // namespace
