#include "widgets/shared/YRWidgetValues.h"

#include "common/kit/YRFormat.h"
#include "platform/core/PropertyList.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace YRWidgetValues {

namespace {
// What counts as a number is the property-list rule: a bool is not one.
bool isNumberType(const QVariant& value) { return tv::plist::kindOf(value) == tv::plist::Kind::Number; }
bool isIntegerType(const QVariant& value) {
  const int id = value.metaType().id();
  return isNumberType(value) && id != QMetaType::Double && id != QMetaType::Float;
}
}  // namespace

std::optional<double> doubleValue(const QVariant& value) {
  const int id = value.metaType().id();
  if (id == QMetaType::Bool) return value.toBool() ? 1.0 : 0.0;
  if (!isNumberType(value)) return std::nullopt;
  return value.toDouble();
}

std::optional<qint64> integerValue(const QVariant& value) {
  const int id = value.metaType().id();
  if (id == QMetaType::Bool) return value.toBool() ? 1 : 0;
  if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
    const quint64 u = value.toULongLong();
    if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(u);
  }
  if (isIntegerType(value)) return value.toLongLong();
  if (!isNumberType(value)) return std::nullopt;
  const double d = value.toDouble();
  // Within the range where every double is exact and converts without overflow.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
  return qint64(d);
}

std::optional<quint64> unsignedValue(const QVariant& value) {
  const int id = value.metaType().id();
  if (id == QMetaType::ULongLong || id == QMetaType::ULong) return value.toULongLong();
  if (id == QMetaType::Double || id == QMetaType::Float) {
    const double d = value.toDouble();
    if (!std::isfinite(d) || d < 0 || d != std::trunc(d) || d >= 1.8e19) return std::nullopt;
    return quint64(d);
  }
  const std::optional<qint64> i = integerValue(value);
  if (!i || *i < 0) return std::nullopt;
  return quint64(*i);
}

std::optional<bool> zeroOrOneValue(const QVariant& value) {
  const std::optional<double> d = doubleValue(value);
  if (!d) return std::nullopt;
  if (*d == 0.0) return false;
  if (*d == 1.0) return true;
  return std::nullopt;
}

std::optional<QString> stringValue(const QVariant& value) {
  if (value.metaType().id() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<YRDateComponents> dateComponentsValue(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<YRDateComponents>()) return std::nullopt;
  return value.value<YRDateComponents>();
}

// Through the application's formatter: exact halves round to even as printf
// does (QString::asprintf rounds them away from zero), so a widget and the
// panels show one figure for one reading.
QString cFormat(const char* format, double value) {
  return YRFormat::fillFormat(QLocale::c(), QString::fromLatin1(format), {value});
}

}  // namespace YRWidgetValues
