/*
 * Turns a QVariant into a 64-bit integer, stopping at the ends of the range instead of wrapping.
 * integerValue reads a property first when the value is an object pointer, then scalar picks the
 * conversion by the stored type, with fromReal and fromText for reals and strings.
 */
#include "platform/core/Numbers.h"

#include <QObject>
#include <QString>
#include <cmath>
#include <limits>

namespace tv {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 fromReal(double d) {
  if (const std::optional<qint64> i = finiteInteger<qint64>(d)) return *i;
  if (std::isnan(d)) return 0;
  // Infinities and values out of range get here, so the sign picks the end.
  return d > 0 ? kMax : kMin;
}

qint64 fromText(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  // Counted down from 0, so the range's lower end fits.
  qint64 value = 0;
  bool past = false;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    const int digit = s[i].unicode() - u'0';
    // Asks beforehand whether value * 10 - digit would pass kMin. At value -922337203685477580 a
    // digit 8 gives kMin exactly and is taken, a 9 is refused.
    if (past || value < (kMin + digit) / 10) {
      past = true;
      continue;
    }
    value = value * 10 - digit;
  }
  if (past) return negative ? kMin : kMax;
  if (negative) return value;
  // kMin has no positive counterpart, so 9223372036854775808 without a minus becomes kMax.
  return value == kMin ? kMax : -value;
}

qint64 scalar(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
      return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
      const qulonglong u = v.toULongLong();
      return u > static_cast<qulonglong>(kMax) ? kMax : static_cast<qint64>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float:
      return fromReal(v.toDouble());
    case QMetaType::QString:
      return fromText(v.toString());
    default:
      return 0;
  }
}

}  // namespace

qint64 integerValue(const QVariant& value) {
  if (value.metaType().flags() & QMetaType::PointerToQObject) {
    const QObject* object = value.value<QObject*>();
    if (!object) return 0;
    // The property's own value, never another object's in turn.
    const QVariant integer = object->property("integerValue");
    // With neither property the variant is invalid, and scalar gives 0.
    return scalar(integer.isValid() ? integer : object->property("value"));
  }
  return scalar(value);
}

}  // namespace tv
