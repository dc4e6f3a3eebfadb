// The temperature model: the sensor the menu bar follows, peaks, percentages,
// and what a refresh publishes for no reply, an empty one and the same one twice.
#include "common/services/VKMSensorEntries.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "tests/sensors/SensorsSupport.h"

namespace {

namespace s = vkm::sensors;
using sensorstest::number;
using sensorstest::temperature;

struct Model {
  Model() {
    model.init();
    model.xpcRequesterObject = &client;
  }
  QVariantMap refresh(const QVariant& dico) {
    model.completeModelDataBuildUpWithDico(dico);
    return model.modelData();
  }
  QVariantMap selected(const QVariant& dico) { return refresh(dico).value(temp::kSelectedSensor).toMap(); }
  VKMXPCRequesterObject client;
  VKMModuleModelTEMP model;
};

TEST(TemperatureModel, TheMenuBarFollowsTheChosenOrHottestSensor) {
  const QVariantMap board{{"TC0P", temperature("Package", 50)},
                          {"TC1C", temperature("Core 1", 55)},
                          {"nct:temp1", temperature("Board", 70)}};
  const QVariantMap tie{{"TC0C", temperature("Core 0", 60)}, {"TC1C", temperature("Core 1", 60)}};
  const QVariantMap noProcessor{{"nct:temp1", temperature("Board", 70)}};
  const QVariantMap cold{{"TC0P", temperature("Package", -1)}, {"nct:temp1", temperature("Board", -5)}};
  const struct {
    const char* name;
    QString choice;
    QVariantMap dico;
    QString title;  // of the selected entry; empty: the empty entry
  } cases[] = {
      {"nothing chosen: hottest processor sensor", {}, board, "Core 1"},
      {"hottest of all", temp::kMaxTempValue, board, "Board"},
      {"hottest processor sensor", temp::kMaxCPUTempValue, board, "Core 1"},
      {"a sensor key", "TC0P", board, "Package"},
      {"a key that is gone", "TC9Z", board, ""},
      {"a tie: the first key wins", {}, tie, "Core 0"},
      {"no processor sensor", {}, noProcessor, ""},
      {"nothing above -1", temp::kMaxTempValue, cold, ""},
  };
  for (const auto& c : cases) {
    Model m;
    m.model.setSelectedTEMPForMenuBar(c.choice);
    const QVariantMap entry = m.selected(c.dico);
    EXPECT_EQ(entry.value(s::kTitle).toString(), c.title) << c.name;
    EXPECT_EQ(s::hasReading(entry), !c.title.isEmpty()) << c.name;
    if (!c.title.isEmpty()) continue;
    // The empty entry: empty strings, no value (no reading, never 0 degrees), no peak.
    EXPECT_EQ(entry.value(s::kType).toString(), QString()) << c.name;
    EXPECT_EQ(entry.value(s::kUnit).toString(), QString()) << c.name;
    EXPECT_FALSE(entry.contains(s::kValue)) << c.name;
    EXPECT_EQ(number(entry, s::kPercentage), 0) << c.name;
    EXPECT_FALSE(entry.contains(s::kPeakValue)) << c.name;
  }
}

TEST(TemperatureModel, PeaksStayAndPercentagesCountTo127Degrees) {
  Model m;
  m.model.setSelectedTEMPForMenuBar("TC0P");
  m.refresh(QVariantMap{{"TC0P", temperature("Package", 40)}, {"Tp0i", temperature("Core", -3)}});
  QVariantMap data = m.refresh(QVariantMap{{"TC0P", temperature("Package", 35)}, {"Tp0i", temperature("Core", -8)}});
  const QVariantMap package = data.value("TC0P").toMap();
  EXPECT_FLOAT_EQ(number(package, s::kPeakValue), 40);
  EXPECT_FLOAT_EQ(number(package, s::kPercentage), 35.0f / 127.0f);
  const QVariantMap core = data.value("Tp0i").toMap();
  EXPECT_FLOAT_EQ(number(core, s::kPercentage), -1);
  EXPECT_FLOAT_EQ(number(core, s::kPeakValue), -3);
  // The selected entry carries the chosen sensor's figures.
  const QVariantMap selected = data.value(temp::kSelectedSensor).toMap();
  EXPECT_FLOAT_EQ(number(selected, s::kPeakValue), 40);
  EXPECT_FLOAT_EQ(number(selected, s::kValue), 35);

  // A peak survives a sensor's absence; 127 degrees read 1.0.
  m.refresh(QVariantMap{});
  data = m.refresh(QVariantMap{{"TC0P", temperature("Package", 127)}});
  EXPECT_FLOAT_EQ(number(data.value("TC0P").toMap(), s::kPercentage), 1.0f);
  data = m.refresh(QVariantMap{{"TC0P", temperature("Package", 30)}});
  EXPECT_FLOAT_EQ(number(data.value("TC0P").toMap(), s::kPeakValue), 127);
}

TEST(TemperatureModel, NoReplyEmptyReplyAndTheSameReplyTwice) {
  Model m;
  // No reply yet: nothing at all.
  EXPECT_TRUE(m.refresh(QVariant()).isEmpty());
  // An empty reply (the helper is missing or stopped): nothing either, so
  // the panels prompt for the helper and no reading passes for 0 degrees.
  QVariantMap data = m.refresh(QVariantMap{});
  EXPECT_TRUE(data.isEmpty());

  // The additions go back to the client, so a refresh without a new reply
  // sees its own selected entry again.
  m.client.setSensorsTemperatureDictionary(QVariantMap{{"TC0P", temperature("Package", 50)}});
  m.model.setSelectedTEMPForMenuBar(temp::kMaxTempValue);
  data = m.refresh(m.client.sensorsTemperatureDictionary());
  EXPECT_EQ(m.client.sensorsTemperatureDictionary().toMap(), data);
  data = m.refresh(m.client.sensorsTemperatureDictionary());
  EXPECT_TRUE(m.model.dicoLastPeakValue.contains(temp::kSelectedSensor));
  EXPECT_EQ(data.keys(), (QStringList{"TC0P", temp::kSelectedSensor}));
  EXPECT_EQ(data.value(temp::kSelectedSensor).toMap().value(s::kTitle).toString(), "Package");
  EXPECT_FLOAT_EQ(number(data.value(temp::kSelectedSensor).toMap(), s::kPercentage), 50.0f / 127.0f);
}

TEST(TemperatureModel, TheProcessorListHas77Keys) {
  const QStringList& keys = VKMModuleModelTEMP::arrayOfCPUSensors();
  EXPECT_EQ(keys.size(), 77);
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 77);
  for (const char* key : {"TC0P", "TCBD", "Te0i", "Tefi", "Tp0i", "Tpfi", "Tp1h"}) EXPECT_TRUE(keys.contains(key)) << key;
}

}  // namespace
