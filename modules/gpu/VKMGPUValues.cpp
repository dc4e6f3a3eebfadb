#include "modules/gpu/VKMGPUValues.h"

#include "common/kit/YRFormat.h"
#include "modules/gpu/VKMGPUKeys.h"

#include <algorithm>

double VKMGPUValues::memoryPercent(const QVariantMap& gpu) {
  const double total = gpu.value(gpu::kTotalVRAM).toDouble();
  if (total == 0) return 0;
  return (total - gpu.value(gpu::kFreeVRAM).toDouble()) / total * 100.0;
}

namespace {
double valueOf(qint64 type, const QVariantMap& data) {
  switch (type) {
    case gpu::kValueFPS:
      return data.value(gpu::kFps).toDouble();
    case gpu::kValueMemory:
      return VKMGPUValues::memoryPercent(data.value(gpu::kSelectedGpu).toMap());
    case gpu::kValueProcessor:
      return data.value(gpu::kSelectedGpu).toMap().value(gpu::kDeviceUtilization).toDouble();
    default:
      return 0;
  }
}
}  // namespace

QMap<QString, QString> VKMGPUValues::titles(const QVariantMap& gpus) {
  QMap<QString, QString> out;
  QMap<QString, QStringList> unnamed;  // title -> keys, in the table's order
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it) {
    const QVariantMap entry = it.value().toMap();
    const QString name = entry.value(gpu::kVendorFullName).toString().trimmed();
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
    if (it.value().size() < 2) continue;
    for (qsizetype i = 0; i < it.value().size(); ++i)
      out.insert(it.value()[i], it.key() + u' ' + QString::number(i + 1));
  }
  return out;
}

bool VKMGPUValues::hasDevice(const QVariantMap& data) {
  const auto it = data.constFind(gpu::kGpus);
  return it != data.constEnd() && !it->toMap().isEmpty();
}

QString VKMGPUValues::stringTemperature(qint64 type, const QVariantMap& data, const Localizer& loc) {
  // Without a device nothing is measured: no reading, not a zero.
  if (type >= gpu::kValueFPS && type <= gpu::kValueProcessor && !hasDevice(data)) return QStringLiteral("-");
  auto localized = [&loc](const char* key) {
    const QString k = QString::fromLatin1(key);
    return loc ? loc(k) : k;
  };
  switch (type) {
    case gpu::kValueFPS:
      return YRFormat::fillFormat(localized("%.0f"), {valueOf(type, data)});
    case gpu::kValueMemory:
    case gpu::kValueProcessor:
      return YRFormat::fillFormat(localized("%.0f%%"), {valueOf(type, data)});
    default:
      return QString();
  }
}

float VKMGPUValues::gaugeValue(qint64 type, const QVariantMap& data) {
  if (!hasDevice(data)) return 0;
  double v = 0;
  switch (type) {
    case gpu::kValueFPS:
      v = valueOf(type, data) / 120.0 * 100.0;
      break;
    case gpu::kValueMemory:
    case gpu::kValueProcessor:
      v = valueOf(type, data);
      break;
    default:
      return 0;
  }
  return static_cast<float>(std::min(v, 100.0));
}

QString VKMGPUValues::floatToPercentageString(float fraction) {
  return YRFormat::fillFormat(QStringLiteral("%0.0f%%"), {static_cast<double>(fraction) * 100.0});
}
