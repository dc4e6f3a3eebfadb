/*
 * Reads the CPU module's dictionary into optional fields and formats them for the views. Each
 * refresh builds a new record, so a key that has disappeared shows "-" instead of its last value.
 */
#include "widgets/cpu/YRWidgetCpuModel.h"

#include "widgets/shared/YRWidgetValues.h"

using namespace YRWidgetValues;

namespace {
QString numberText(const char* format, const std::optional<double>& value) {
  return value ? cFormat(format, *value) : QStringLiteral("-");
}
}  // namespace

YRWidgetCpuData YRWidgetCpuData::fromModelData(const QVariantMap& d) {
  YRWidgetCpuData r;
  r.loadAverage0 = doubleValue(d, QStringLiteral("loadAverage0"));
  r.loadAverage1 = doubleValue(d, QStringLiteral("loadAverage1"));
  r.loadAverage2 = doubleValue(d, QStringLiteral("loadAverage2"));
  r.tasksCount = doubleValue(d, QStringLiteral("tasksCount"));
  r.threadsCount = doubleValue(d, QStringLiteral("threadsCount"));
  r.upTime = dateComponentsValue(d, QStringLiteral("upTime"));
  return r;
}

QString YRWidgetCpuData::loadAverageText() const {
  // Each average is formatted on its own, so a missing one keeps its place: 1.52, absent and 0.75
  // give "1.52 - 0.75".
  return numberText("%0.2f", loadAverage0) + u' ' + numberText("%0.2f", loadAverage1) + u' ' +
         numberText("%0.2f", loadAverage2);
}

QString YRWidgetCpuData::upTimeText() const { return upTime ? upTime->upTimeString() : QStringLiteral("-"); }

// Formatting without decimals rounds the double: 811.6 reads "812".
QString YRWidgetCpuData::threadsText() const { return numberText("%0.0f", threadsCount); }

QString YRWidgetCpuData::tasksText() const { return numberText("%0.0f", tasksCount); }

void YRWidgetCpuModel::updateData() { data = YRWidgetCpuData::fromModelData(objcShortcut->modelData()); }
