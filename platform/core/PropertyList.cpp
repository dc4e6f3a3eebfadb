/*
 * Turns property-list bytes into Qt values and back. parse picks the binary or the XML reader by
 * the leading bytes, then runs the result through writeXml without output, so a value that could
 * not be written again is refused at once. toWritableXml calls that same writer under the same
 * limits, while toXml calls it without them. The detail functions hold the rules for single
 * values: which integers, reals, dates and characters are accepted, and the text they are written
 * as. Failures come back as an invalid value, an empty optional or a reason text, not as
 * exceptions.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/PropertyListRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <locale.h>

namespace tv::plist {
namespace detail {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kEpoch2001 = 978307200;

__extension__ typedef __int128 Wide;

// 128 bits hold the negative qint64 values and the quint64 values above 2^63-1 alike, so -1
// compares below 18446744073709551615. In 64 unsigned bits the two would be the same number.
Wide wide(const QVariant& v) { return isUnsignedInteger(v) ? Wide(v.toULongLong()) : Wide(v.toLongLong()); }

qint64 utcMs(int year, int month, int day, int ms) {
  return QDateTime(QDate(year, month, day), QTime(0, 0).addMSecs(ms), Qt::UTC).toMSecsSinceEpoch();
}

// The range bounds in milliseconds since 1970, both inclusive: 86399999 is 23:59:59.999, the last
// millisecond of a day. They are computed during static initialisation, so the date functions must
// not run from another file's static initialiser.
const qint64 kFirstMs = utcMs(1, 1, 1, 0);
const qint64 kLastMs = utcMs(9999, 12, 31, 86399999);

// Made once, at the first call, and kept for the life of the process. Reals are parsed with it so
// that the decimal point is a dot whatever locale the process has set.
locale_t cLocale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

// Non-negative digits, exactly as many as `n`; -1 for anything else.
int digits(QStringView text, qsizetype at, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const QChar c = text[at + i];
    // Only ASCII digits pass; QChar::isDigit would also let other scripts' digits through. The
    // caller has checked the text's length, so the index needs no check here.
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace

QStringView trimmedXmlSpace(QStringView text) {
  while (!text.isEmpty() && isXmlSpace(text.front().unicode())) text = text.sliced(1);
  while (!text.isEmpty() && isXmlSpace(text.back().unicode())) text.chop(1);
  return text;
}

QString nestedTooDeep() { return QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth); }

QString largerThanALimit() { return QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes); }

// Gives the reason for the first character that cannot be kept, and an empty string when the whole
// text is fine.
QString whyNotXmlText(QStringView s) {
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    if ((c >= 0x20 && c < 0xD800) || c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD))
      continue;
    // A valid pair is two code units: this skips the second, which on its own would be refused as
    // a lone surrogate.
    if (isSurrogatePair(s, i)) {
      ++i;
      continue;
    }
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QChar::isSurrogate(c) ? QStringLiteral("%1 without its other half").arg(code)
                                 : QStringLiteral("%1, which XML cannot carry").arg(code);
  }
  return {};
}

bool isUnsignedInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

int compareIntegers(const QVariant& a, const QVariant& b) {
  const Wide x = wide(a), y = wide(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Joins sign and magnitude into the smallest fitting form: qint64 where it fits, quint64 for 2^63
// and above, invalid below -2^63. The negation is done unsigned, because 2^63 has no positive
// qint64: 0 - 2^63 wraps to 2^63, whose bits are the lowest qint64.
QVariant integer(bool negative, quint64 magnitude) {
  constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
  if (!negative) return magnitude <= kMax ? QVariant(qint64(magnitude)) : QVariant(quint64(magnitude));
  if (magnitude > kMax + 1) return {};
  return QVariant(static_cast<qint64>(0 - magnitude));
}

// Takes one optional sign, then decimal digits or 0x and hexadecimal ones, so "-0x10" gives -16. A
// bare "0x" stays in base 10 and fails at the x; a second sign fails as a non-digit.
QVariant integerFromText(QStringView text) {
  text = trimmedXmlSpace(text);
  bool negative = false;
  if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text = text.sliced(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text = text.sliced(2);
  }
  if (text.isEmpty()) return {};
  quint64 magnitude = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f') d = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F') d = u - u'A' + 10;
    if (d < 0) return {};
    // Tested before multiplying, since the product would wrap silently. With 1844674407370955161
    // read so far, a next digit 5 gives exactly 2^64-1 and passes, while a 6 is refused.
    if (magnitude > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(base)) return {};
    magnitude = magnitude * quint64(base) + quint64(d);
  }
  return integer(negative, magnitude);
}

QByteArray integerText(const QVariant& v) {
  return isUnsignedInteger(v) ? QByteArray::number(v.toULongLong()) : QByteArray::number(v.toLongLong());
}

std::optional<double> realFromText(QStringView text) {
  text = trimmedXmlSpace(text);
  // The length limit leaves room for the terminating zero in the buffer.
  if (text.isEmpty() || text.size() > 1024) return std::nullopt;
  char ascii[1025];
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A zero would end the C string early, and a character beyond ASCII would be cut down to some
    // other byte by the cast.
    if (text[i].unicode() >= 0x80 || text[i].unicode() == 0) return std::nullopt;
    ascii[i] = char(text[i].unicode());
  }
  ascii[text.size()] = '\0';
  char* end = nullptr;
  const double d = ::strtod_l(ascii, &end, cLocale());
  // The number must use up the whole text: "1.5x" stops at the x and is refused.
  if (end != ascii + text.size()) return std::nullopt;
  return d;
}

QByteArray realText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
  // Negative zero equals 0.0, so only signbit tells them apart and lets the sign survive.
  if (d == 0.0) return std::signbit(d) ? "-0.0" : "0.0";
  char buffer[64];
  // 17 significant digits bring any double back exactly when read again, and to_chars ignores the
  // locale. It writes no terminating zero, hence the explicit length below.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 17);
  return QByteArray(buffer, r.ptr - buffer);
}

// Dates are made Qt::UTC, which needs no time zone object behind each one.
QDateTime dateFromReferenceSeconds(double seconds) {
  // The bound comes before the cast to qint64: it keeps the cast defined and the multiplication by
  // 1000 from overflowing.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12) return {};
  // In milliseconds despite its name. The range is judged by the whole second, rounded down: -0.5
  // belongs to the second before the epoch. A time within the last second of 9999 thus passes even
  // if rounding carries it over, and the min below brings it back.
  const qint64 second = (kEpoch2001 + qint64(std::floor(seconds))) * 1000;
  if (second < kFirstMs || second > kLastMs) return {};
  // A double times 1000 is exact in a long double, so the rounding is the
  // nearest millisecond's; the last moments of 9999 stay in it.
  const qint64 ms = kEpoch2001 * 1000 + std::llround(static_cast<long double>(seconds) * 1000.0L);
  return QDateTime::fromMSecsSinceEpoch(std::min(ms, kLastMs), Qt::UTC);
}

QDateTime dateFromText(QStringView text) {
  text = trimmedXmlSpace(text);
  // YYYY-MM-DDThh:mm:ssZ
  if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
      text[16] != u':' || text[19] != u'Z')
    return {};
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  // A field that digits refused is -1 here, which each of these checks turns down, so it needs no
  // test of its own. Year 0000 and a leap second's 60 are refused too.
  if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second)) return {};
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

bool isDateInRange(const QDateTime& d) {
  if (!d.isValid()) return false;
  const qint64 ms = d.toMSecsSinceEpoch();
  return ms >= kFirstMs && ms <= kLastMs;
}

QByteArray dateText(const QDateTime& d) {
  const qint64 ms = d.toMSecsSinceEpoch();
  // Division rounds toward zero, so a negative time with a fraction needs one second less: -1 ms
  // gives 0 - 1 = -1, written 1969-12-31T23:59:59Z, while -1000 ms stays at -1. The fraction is
  // dropped, not rounded.
  const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
  const QDate day = at.date();
  const QTime time = at.time();
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(),
                              day.day(), time.hour(), time.minute(), time.second());
  return QByteArray(buffer, n);
}

}  // namespace detail

bool isReal(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// Goes by the exact stored type and converts nothing: a QVariantHash or a QDate is Invalid, though
// Qt could turn either into an accepted type.
Kind kindOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Number;
    case QMetaType::QString:
      return Kind::String;
    case QMetaType::QByteArray:
      return Kind::Data;
    case QMetaType::QDateTime:
      return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return Kind::Array;
    case QMetaType::QVariantMap:
      return Kind::Dictionary;
    default:
      return Kind::Invalid;
  }
}

// Both walks keep their own stack: a value nested however deep (one built in
// code, never one read) costs no call stack.
bool isPropertyList(const QVariant& value) {
  // Checks types only, not a string's characters or a date's range. The order of the visits does
  // not matter, as one Invalid anywhere decides the answer.
  std::vector<QVariant> pending{value};
  while (!pending.empty()) {
    const QVariant v = std::move(pending.back());
    pending.pop_back();
    switch (kindOf(v)) {
      case Kind::Invalid:
        return false;
      case Kind::Array:
        for (const QVariant& item : v.toList()) pending.push_back(item);
        break;
      case Kind::Dictionary: {
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) pending.push_back(it.value());
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool equal(const QVariant& a, const QVariant& b) {
  std::vector<std::pair<QVariant, QVariant>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = std::move(pending.back());
    pending.pop_back();
    const Kind kind = kindOf(x);
    if (kind != kindOf(y)) return false;
    bool same = true;
    switch (kind) {
      case Kind::Invalid:
        // Two empty variants are equal, but two values of an unsupported type never are, even when
        // they hold the same thing.
        same = !x.isValid() && !y.isValid();
        break;
      case Kind::Bool:
        same = x.toBool() == y.toBool();
        break;
      case Kind::Number:
        // With a real on either side both are compared as doubles, so 1 equals 1.0 and NaN does
        // not equal itself. Two integers are compared exactly, since doubles would merge
        // neighbours above 2^53.
        same = isReal(x) || isReal(y) ? x.toDouble() == y.toDouble()
                                                      : detail::compareIntegers(x, y) == 0;
        break;
      case Kind::String:
        same = x.toString() == y.toString();
        break;
      case Kind::Data:
        same = x.toByteArray() == y.toByteArray();
        break;
      case Kind::Date:
        same = x.toDateTime() == y.toDateTime();
        break;
      case Kind::Array: {
        const QVariantList lx = x.toList(), ly = y.toList();
        same = lx.size() == ly.size();
        // Testing `same` first keeps the index within the second list when the lengths differ.
        for (qsizetype i = 0; same && i < lx.size(); ++i) pending.emplace_back(lx[i], ly[i]);
        break;
      }
      case Kind::Dictionary: {
        const QVariantMap mx = x.toMap(), my = y.toMap();
        same = mx.size() == my.size();
        // With equal sizes, finding each key of one map in the other proves the key sets the same,
        // so no pass the other way is needed.
        for (auto it = mx.cbegin(); same && it != mx.cend(); ++it) {
          const auto jt = my.constFind(it.key());
          same = jt != my.cend();
          if (same) pending.emplace_back(it.value(), jt.value());
        }
        break;
      }
    }
    if (!same) return false;
  }
  return true;
}

QVariant parse(const QByteArray& bytes, QString* error, bool logRefusal) {
  // Leaves before the helper below exists, so an empty file gets its error text but no log line.
  if (bytes.isEmpty()) {
    if (error) *error = QStringLiteral("empty file");
    return {};
  }
  // Said once here: not every reader tells why it got nothing.
  const auto refuse = [&](const QString& why) {
    if (logRefusal) log(QStringLiteral("Refused a property list of %1 bytes: %2").arg(bytes.size()).arg(why));
    if (error) *error = why;
    return QVariant();
  };
  QVariant value;
  // Both readers return the reason for a refusal, empty on success, and put the result in `value`.
  const QString why =
      bytes.startsWith("bplist00") ? detail::readBinary(bytes, &value) : detail::readXml(bytes, &value);
  if (!why.isEmpty()) return refuse(why);
  // What a write could not keep reads as malformed, so a suite holding it is
  // set aside at the next write instead of failing every write after it.
  // Only counted, not written: a refusal costs no copy.
  const detail::XmlWrite kept = detail::writeXml(value, nullptr, true);
  if (!kept.why.isEmpty()) return refuse(QStringLiteral("no write could keep it: it would be %1").arg(kept.why));
  return value;
}

QByteArray toXml(const QVariant& value, bool* ok) {
  QByteArray out;
  const detail::XmlWrite w = detail::writeXml(value, &out, false);
  if (ok) *ok = w.why.isEmpty();
  // On failure the output may already hold part of the XML, so it is dropped rather than returned.
  return w.why.isEmpty() ? out : QByteArray();
}

QByteArray toWritableXml(const QVariant& value, QString* error) {
  QByteArray out;
  // The limits are on, as in parse's trial write, so what passes here is within what a read
  // accepts. `error` is left untouched on success.
  const detail::XmlWrite w = detail::writeXml(value, &out, true);
  if (w.why.isEmpty()) return out;
  if (error)
    *error = w.notAList ? QStringLiteral("value is not a property list")
                        : QStringLiteral("the property list would be %1").arg(w.why);
  return {};
}

}  // namespace tv::plist
