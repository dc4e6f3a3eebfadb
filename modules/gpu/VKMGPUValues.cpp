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
