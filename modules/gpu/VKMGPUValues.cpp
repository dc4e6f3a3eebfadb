/*
 * Turns the GPU module's published dictionary into figures, texts and titles, without keeping any
 * state. value() is the shared step: it checks that a device is listed and picks the figure for
 * the type. The text and the gauge both start from its result, so they agree on when there is no
 * reading. titles() stands apart and works on the GPU table alone.
 */
#include "modules/gpu/VKMGPUValues.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMReadings.h"
#include "modules/gpu/VKMGPUKeys.h"

#include <algorithm>

std::optional<double> VKMGPUValues::memoryPercent(const QVariantMap& gpu) {
  const std::optional<double> total = vkm::reading(gpu, gpu::kTotalVRAM);
  const std::optional<double> free = vkm::reading(gpu, gpu::kFreeVRAM);
  // A total of 0 is no figure either: the share would divide by it.
  if (!total || *total <= 0 || !free) return std::nullopt;
  // With a total of 8000 and 6000 free, 2000 are in use, which gives 25 percent.
  return (*total - *free) / *total * 100.0;
}

std::optional<double> VKMGPUValues::utilization(const QVariantMap& gpu) {
  return vkm::reading(gpu, gpu::kDeviceUtilization);
}

// Works in two passes: the first gives each GPU a title and collects the keys of those without a
// model name, the second adds numbers where such a title is shared. Model names are left
// unnumbered even when two are equal.
QMap<QString, QString> VKMGPUValues::titles(const QVariantMap& gpus) {
  QMap<QString, QString> out;
  QMap<QString, QStringList> unnamed;  // title -> keys, in the table's order
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it) {
    const QVariantMap entry = it.value().toMap();
    const QString name = entry.value(gpu::kVendorFullName).toString().trimmed();
    // The name was trimmed, so one made only of spaces counts as missing.
    if (!name.isEmpty()) {
      out.insert(it.key(), name);
      continue;
    }
    const QString vendor = entry.value(gpu::kVendorID).toString();
    const bool known = !vendor.isEmpty() && vendor != QLatin1String("Undefined");
    const QString title = known ? vendor + QStringLiteral(" GPU") : QStringLiteral("GPU");
    out.insert(it.key(), title);
    unnamed[title].append(it.key());
  }
  for (auto it = unnamed.constBegin(); it != unnamed.constEnd(); ++it) {
    // Whether a title is shared is known only after the whole table has been walked; a title with
    // a single key keeps its plain form.
    if (it.value().size() < 2) continue;
    for (qsizetype i = 0; i < it.value().size(); ++i)
      out.insert(it.value()[i], it.key() + u' ' + QString::number(i + 1));
  }
  return out;
}

// A table that is missing and one that is empty both count as no device.
bool VKMGPUValues::hasDevice(const QVariantMap& data) {
  const auto it = data.constFind(gpu::kGpus);
  return it != data.constEnd() && !it->toMap().isEmpty();
}

std::optional<double> VKMGPUValues::value(qint64 type, const QVariantMap& data) {
  // Without a device nothing is measured.
  if (!hasDevice(data)) return std::nullopt;
  const QVariantMap selected = data.value(gpu::kSelectedGpu).toMap();
  switch (type) {
    case gpu::kValueFPS:
      return vkm::reading(data, gpu::kFps);
    case gpu::kValueMemory:
      return memoryPercent(selected);
    case gpu::kValueProcessor:
      return utilization(selected);
    default:
      return std::nullopt;
  }
}

QString VKMGPUValues::stringTemperature(qint64 type, const QVariantMap& data, const Localizer& loc) {
  // Tested before the value is read, because value() also returns nothing for an unknown type, and
  // that would show "-" instead of an empty text.
  if (type < gpu::kValueFPS || type > gpu::kValueProcessor) return QString();
  const std::optional<double> v = value(type, data);
  if (!v) return vkm::kNoReading;
  // The format doubles as the key for the localizer, so changing it here also changes which table
  // entry is looked up.
  const QString format = type == gpu::kValueFPS ? QStringLiteral("%.0f") : QStringLiteral("%.0f%%");
  return YRFormat::fillFormat(loc ? loc(format) : format, {*v});
}

std::optional<double> VKMGPUValues::gaugeValue(qint64 type, const QVariantMap& data) {
  std::optional<double> v = value(type, data);
  // Scales frames to percent: 60 frames give 50, while 144 give 120, which the next line caps at
  // 100.
  if (v && type == gpu::kValueFPS) *v = *v / 120.0 * 100.0;
  return v ? std::optional<double>(std::min(*v, 100.0)) : std::nullopt;
}

QString VKMGPUValues::floatToPercentageString(float fraction) {
  return YRFormat::fillFormat(QStringLiteral("%0.0f%%"), {static_cast<double>(fraction) * 100.0});
}
