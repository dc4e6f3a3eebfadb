// One refresh of the temperature and fans models on a reply of 60
// temperatures and 4 fans, as the main-queue block runs it: a new reply each
// time (the client's dictionary replaced), and the same reply again (no new
// answer since the last tick); and one update of the temperature panel.
#include "common/kit/VKMGraphArrays.h"
#include "common/services/VKMSensorEntries.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMStatusbarExpandedviewTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/core/NotificationCenter.h"

#include <QWidget>

#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

namespace s = vkm::sensors;

QVariantMap entry(const char* type, const QString& title, double value, double max) {
  return {{s::kType, QString::fromLatin1(type)}, {s::kTitle, title}, {s::kUnit, QStringLiteral("°C")},
          {s::kValue, value}, {s::kMaxValue, max}, {s::kMinValue, 0.0}};
}

QVariantMap temperatures() {
  QVariantMap d;
  const QStringList& cpu = VKMModuleModelTEMP::arrayOfCPUSensors();
  // The first 20 keys come from the model's own list of CPU sensors, so that list must hold at
  // least 20; the other 40 are made up here. Values climb from 30 to 69 and start over, so sensors
  // 40 to 59 repeat the values of sensors 0 to 19 and a sort by temperature meets ties.
  for (int i = 0; i < 60; ++i)
    d.insert(i < 20 ? cpu.at(i) : QStringLiteral("chip@dev:temp%1").arg(i), entry("temperature", QStringLiteral("Sensor %1").arg(i), 30 + i % 40, 100));
  return d;
}

QVariantMap fanReply() {
  QVariantMap d;
  // Readings of 900, 1200, 1500 and 1800 against a maximum of 3000.
  for (int i = 0; i < 4; ++i) d.insert(QStringLiteral("nct@dev:fan%1").arg(i), entry("fans", QStringLiteral("Fan %1").arg(i), 900 + 300 * i, 3000));
  return d;
}

void BM_ModelsNewReply(benchmark::State& state) {
  VKMXPCRequesterObject client;
  VKMModuleModelTEMP temp;
  temp.init();
  temp.xpcRequesterObject = &client;
  VKMModuleModelFans fans;
  fans.init();
  fans.xpcRequesterObject = &client;
  // Both replies are built before the loop, so the time covers handing them to the client and the
  // models' work on them, not making them.
  const QVariantMap t = temperatures();
  const QVariantMap f = fanReply();
  for (auto _ : state) {
    client.setSensorsTemperatureDictionary(t);
    client.setSensorsFansDictionary(f);
    temp.completeModelDataBuildUpWithDico(client.sensorsTemperatureDictionary());
    fans.completeModelDataBuildUpWithDico(client.sensorsFansDictionary());
  }
}
BENCHMARK(BM_ModelsNewReply)->Unit(benchmark::kMicrosecond);

void BM_ModelsSameReply(benchmark::State& state) {
  VKMXPCRequesterObject client;
  VKMModuleModelTEMP temp;
  temp.init();
  temp.xpcRequesterObject = &client;
  VKMModuleModelFans fans;
  fans.init();
  fans.xpcRequesterObject = &client;
  // Handed over once, so each pass reads back the dictionaries the client already holds.
  client.setSensorsTemperatureDictionary(temperatures());
  client.setSensorsFansDictionary(fanReply());
  for (auto _ : state) {
    temp.completeModelDataBuildUpWithDico(client.sensorsTemperatureDictionary());
    fans.completeModelDataBuildUpWithDico(client.sensorsFansDictionary());
  }
}
BENCHMARK(BM_ModelsSameReply)->Unit(benchmark::kMicrosecond);

// The expanded temperature panel with 60 sensors sorted by temperature: one
// refresh with new values, the panel's window shown; and hidden.
void panelRefresh(benchmark::State& state, bool visible) {
  VKMColor colors;
  VKMGraphArrays history;
  QWidget window;
  // The window is the panel's parent and deletes it. As the window is declared after the colours
  // and the history, it is destroyed first, and both outlive the panel built on them.
  auto* panel = new VKMStatusbarExpandedviewTEMP(&window);
  panel->buildContent(&colors, &history);
  panel->awakeFromNib();
  if (visible) window.show();
  tv::NotificationCenter::defaultCenter().post(temp::kOrderSensors, qint64(1));
  QVariantMap a = temperatures();
  QVariantMap b = a;
  for (auto it = b.begin(); it != b.end(); ++it) {
    QVariantMap e = it.value().toMap();
    // Mirrors each value around 50: 30 becomes 70 and 69 becomes 31, so the order by temperature
    // turns round at each switch between a and b.
    e.insert(s::kValue, 100 - e.value(s::kValue).toDouble());
    it.value() = e;
  }
  // Added after the loop, which would otherwise write a value of 100 into this empty entry of b.
  a.insert(temp::kSelectedSensor, QVariantMap());
  b.insert(temp::kSelectedSensor, QVariantMap());
  bool flip = false;
  // The first pass shows b. No events are processed here, so paints that Qt has queued stay
  // outside the time.
  for (auto _ : state) {
    panel->setModelData(flip ? a : b);
    panel->updateView();
    flip = !flip;
  }
}

void BM_TemperaturePanelVisible(benchmark::State& state) { panelRefresh(state, true); }
BENCHMARK(BM_TemperaturePanelVisible)->Unit(benchmark::kMicrosecond);

void BM_TemperaturePanelHidden(benchmark::State& state) { panelRefresh(state, false); }
BENCHMARK(BM_TemperaturePanelHidden)->Unit(benchmark::kMicrosecond);

}  // namespace

// The panel benchmarks create widgets, which need a QApplication, so noGui() is not asked for.
int main(int argc, char** argv) { return tvbench::run(argc, argv); }
