/*
 * Reads the memory module's figures and style setting into a plain record and turns them into five
 * titled rows, a pressure text and a ring share. updateData does the reading through the bridge;
 * the row and pressure functions use only what it stored. Absent figures travel as empty optionals
 * and become a dash, or an empty ring, at the very end.
 */
#include "widgets/memory/YRWidgetMemModel.h"

#include "common/kit/YRFormat.h"
#include "widgets/shared/YRWidgetValues.h"

namespace {

const QString kStyleKey = QStringLiteral("oldSchoolNewSchool");

// The module reports a pressure it could not read as -1; no pressure is below 0.
std::optional<double> readPressure(const std::optional<double>& pressure) {
  // Filtering here makes a failed reading look like a missing one to both the text and the ring. A
  // pressure of 0 passes as a real reading.
  return pressure && *pressure >= 0 ? pressure : std::nullopt;
}

QString sizeText(const std::optional<double>& bytes) {
  return bytes ? YRFormat::doubleCapacityToString(*bytes) : QStringLiteral("-");
}

}  // namespace

bool YRWidgetMemModel::isOldSchool(const QVariant& setting) {
  const std::optional<double> v = YRWidgetValues::doubleValue(setting);
  // A setting that gives no number counts as the new style.
  return v && *v == 1;
}

void YRWidgetMemModel::init() {
  // Clears both style flags together, so until the first refresh the rows carry the new titles
  // with dashes as values.
  data = YRWidgetMemData();
  dataLabel = YRWidgetMemStyleLabels();
}

void YRWidgetMemModel::updateData() {
  YRWidgetMemData d;
  d.type = isOldSchool(objcShortcut->preferencesForKey(kStyleKey));
  // Each figure from the module's dictionary as it is at that moment.
  const auto figure = [this](const char* key) {
    return YRWidgetValues::doubleValue(objcShortcut->modelData(), QString::fromLatin1(key));
  };
  d.memActive = figure("memActive");
  d.memApp = figure("memApp");
  d.memCache = figure("memCache");
  d.memCompress = figure("memCompress");
  d.memFree = figure("memFree");
  d.memInactive = figure("memInactive");
  d.memPageIns = figure("memPageIns");
  d.memPageOut = figure("memPageOut");
  d.memPressure = figure("memPressure");
  d.memSwapAvailable = figure("memSwapAvailable");
  d.memSwapUsed = figure("memSwapUsed");
  d.memTotal = figure("memTotal");
  d.memTotalSwap = figure("memTotalSwap");
  d.memWired = figure("memWired");
  // Keys match by exact spelling, including the lower-case f here.
  d.memfreePerc = figure("memfreePerc");
  // Replacing the whole record means a figure the module no longer gives turns absent instead of
  // keeping its old value.
  data = d;
  dataLabel.type = isOldSchool(objcShortcut->preferencesForKey(kStyleKey));
}

QString YRWidgetMemPressureText(const YRWidgetMemData& data) {
  const std::optional<double> p = readPressure(data.memPressure);
  return p ? YRFormat::floatToPercentageString(static_cast<float>(*p)) : QStringLiteral("-");
}

double YRWidgetMemPressureFraction(const YRWidgetMemData& data) {
  const std::optional<double> p = readPressure(data.memPressure);
  // A pressure of 42 gives 0.42; the text above takes the 42 undivided.
  return p ? *p / 100.0 : 0.0;
}

std::array<YRWidgetMemRow, 5> YRWidgetMemRows(const YRWidgetMemModel& model) {
  const YRWidgetMemData& d = model.data;
  // Titles and values follow separate flags, so each pair of choices below must stay in step:
  // "Free" belongs with memFree, "Pressure" with the percentage.
  const bool oldTitles = model.dataLabel.type;
  const bool oldValues = d.type;
  return {{
      {oldTitles ? QStringLiteral("Free") : QStringLiteral("Pressure"),
       oldValues ? sizeText(d.memFree) : YRWidgetMemPressureText(d)},
      {oldTitles ? QStringLiteral("Inactive") : QStringLiteral("App Memory"),
       sizeText(oldValues ? d.memInactive : d.memApp)},
      {QStringLiteral("Wired"), sizeText(d.memWired)},
      {oldTitles ? QStringLiteral("Active") : QStringLiteral("Compressed"),
       sizeText(oldValues ? d.memActive : d.memCompress)},
      {QStringLiteral("Cached Files"), sizeText(d.memCache)},
  }};
}
