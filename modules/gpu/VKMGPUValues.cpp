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

QString VKMGPUValues::stringTemperature(qint64 type, const QVariantMap& data, const Localizer& loc) {
  auto localized = [&loc](const char* key) {
    const QString k = QString::fromLatin1(key);
    return loc ? loc(k) : k;
  };
  switch (type) {
    case gpu::kValueFPS:
      return fillFloatFormat(localized("%.0f"), valueOf(type, data));
    case gpu::kValueMemory:
    case gpu::kValueProcessor:
      return fillFloatFormat(localized("%.0f%%"), valueOf(type, data));
    default:
      return QString();
  }
}

float VKMGPUValues::gaugeValue(qint64 type, const QVariantMap& data) {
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
  return fillFloatFormat(QStringLiteral("%0.0f%%"), static_cast<double>(fraction) * 100.0);
}

QString VKMGPUValues::fillFloatFormat(const QString& format, double value) {
  QString out;
  out.reserve(format.size() + 8);
  bool filled = false;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%' || i + 1 >= n) {
      out += c;
      continue;
    }
    if (format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // "%[0][width][.precision]f": only the first such conversion is filled.
    qsizetype j = i + 1;
    while (j < n && format[j].isDigit()) ++j;
    int precision = 6;
    if (j < n && format[j] == u'.') {
      qsizetype k = j + 1;
      int p = 0;
      while (k < n && format[k].isDigit() && p < 100) p = p * 10 + format[k++].digitValue();
      precision = p;
      j = k;
    }
    if (!filled && j < n && format[j] == u'f') {
      out += YRFormat::numberLocale().toString(value, 'f', std::min(precision, 20));
      filled = true;
      i = j;
      continue;
    }
    out += c;
  }
  return out;
}
