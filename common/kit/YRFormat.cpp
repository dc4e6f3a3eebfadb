/*
 * Turns numbers, capacities, data rates and durations into text for the user's locale. Figures go
 * through numberLocale() and units through VKMLoc(), which asks the installed lookup or else the
 * bundle's table. Formats are filled by a small printf-like engine: fillFormat() copies the plain
 * text, parseConversion() reads each conversion and appendConversion() writes the argument. Any
 * mismatch abandons the partial result and returns the format itself. The shared state is the
 * installed lookup and the list of formats already logged, each behind its own mutex.
 */
#include "common/kit/YRFormat.h"

#include "common/modules/VKMLocalization.h"
#include "platform/core/Log.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

// Stands for the framework in the lookup of its bundle's table.
struct YRFormatAnchor {
  // Provides the staticMetaObject that VKMLoc() passes on, without making this a QObject. As the
  // macro sits in a source file, the generated YRFormat.moc has to be included at the end.
  Q_GADGET
};

std::mutex gLocalizerMutex;
// Held by shared pointer so that a call in progress keeps its lookup alive when setLocalizer()
// replaces it.
std::shared_ptr<std::function<QString(const QString&)>> gLocalizer;

QString number(double value, int decimals) { return YRFormat::fixed(YRFormat::numberLocale(), value, decimals); }
QString number(qint64 value) { return YRFormat::numberLocale().toString(value); }
QString number(quint64 value) { return YRFormat::numberLocale().toString(value); }

QString withUnit(const QString& value, const char* unit) {
  return value + QLatin1Char(' ') + YRFormat::VKMLoc(QString::fromLatin1(unit));
}

// Capacities: the MB text first, then the larger unit once the switch is reached.
QString capacity(double bytes, double perMB, double switchGB, double perGB, double switchTB) {
  // Both switches are counted in MB. switchTB is also the divisor for TB, and 0 turns that unit
  // off. With the disk values, 1.5e12 bytes are 1500000 MB and give 1.5 TB. The switch is tested
  // before rounding, so 999.6 MB still prints as 1000 MB.
  const double mb = bytes / perMB;
  if (switchTB > 0 && mb >= switchTB) return withUnit(number(mb / switchTB, 1), "TB");
  if (mb >= switchGB) return withUnit(number(mb / perGB, 1), "GB");
  return withUnit(number(mb, 0), "MB");
}

}  // namespace

QString YRFormat::VKMLoc(const QString& key) {
  std::shared_ptr<std::function<QString(const QString&)>> lookup;
  {
    // The lock covers just the copy of the pointer. The lookup runs outside it, so it may call
    // back into VKMLoc() without a deadlock.
    std::lock_guard lock(gLocalizerMutex);
    lookup = gLocalizer;
  }
  if (!lookup || !*lookup) return vkm::localizedString(&YRFormatAnchor::staticMetaObject, key);
  const QString value = (*lookup)(key);
  // An empty translation falls back to the key, so a text never vanishes.
  return value.isEmpty() ? key : value;
}

void YRFormat::setLocalizer(std::function<QString(const QString&)> lookup) {
  std::lock_guard lock(gLocalizerMutex);
  // An empty function removes the lookup, and VKMLoc() goes back to the bundle's table.
  gLocalizer = lookup ? std::make_shared<std::function<QString(const QString&)>>(std::move(lookup)) : nullptr;
}

QLocale YRFormat::numberLocale() {
  QLocale locale;
  // Without group separators 12345 stays 12345, which keeps the figures short.
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale;
}

QString YRFormat::stringByAppendingPercentage(const QString& string) { return string + QLatin1Char('%'); }

QString YRFormat::doubleCapacityToString(double bytes) { return capacity(bytes, 1048576.0, 1024.0, 1024.0, 0); }

QString YRFormat::doubleCapacityToShortString(double bytes) { return capacity(bytes, 1048576.0, 900.0, 1024.0, 0); }

QString YRFormat::doubleCapacityDiskToString(double bytes) {
  // Disks count in powers of ten, unlike the two methods above, which divide by 1024.
  return capacity(bytes, 1000000.0, 1000.0, 1000.0, 1000000.0);
}

QString YRFormat::buildStringToDisplayForValueBandwith(quint64 bytesPerSecond, bool isBits) {
  const quint64 v = isBits ? bytesPerSecond * 8 : bytesPerSecond;
  const char* const units[2][5] = {{"B/s", "KB/s", "MB/s", "GB/s", "TB/s"}, {"b/s", "Kb/s", "Mb/s", "Gb/s", "Tb/s"}};
  const auto& u = units[isBits ? 1 : 0];
  // Every boundary belongs to the lower unit.
  if (v == 0) return QStringLiteral("0 ") + VKMLoc(QString::fromLatin1(u[0]));
  // So 1024 prints as 1024 B/s, and 1025 as 1 KB/s. The shifts below cut off the remainder: 2047
  // is still 1 KB/s.
  if (v <= 1024ULL) return withUnit(number(v), u[0]);
  if (v <= 1048576ULL) return withUnit(number(v >> 10), u[1]);
  if (v <= 1073741824ULL) {
    // Only the MB range shows a decimal, and only below 100: 1572864 gives 1.5, while larger
    // values are cut to whole numbers.
    const float m = static_cast<float>(v) / 1048576.0f;
    if (m < 100.0f) return withUnit(number(static_cast<double>(m), 1), u[2]);
    return withUnit(number(v >> 20), u[2]);
  }
  if (v <= 1099511627776ULL) return withUnit(number(v >> 30), u[3]);
  return withUnit(number(v >> 40), u[4]);
}

YRFormat::CompactRate YRFormat::compactBandwidth(quint64 bytesPerSecond, bool isBits) {
  static const char* const units[2][5] = {{"B", "K", "M", "G", "T"}, {"b", "Kb", "Mb", "Gb", "Tb"}};
  // Multiplying as double keeps the step to bits from overflowing the integer.
  const double v = static_cast<double>(bytesPerSecond) * (isBits ? 8.0 : 1.0);
  if (v <= 0) return {QStringLiteral("0"), QString()};
  double x = v;
  int unit = 0;
  // From 999.5 on, rounding would give a fourth digit, so the next unit takes over: 1000 bytes
  // become 0.98 K, shown as 1.0. The largest unit has no successor, and its figure may grow
  // longer.
  while (x >= 999.5 && unit < 4) {
    x /= 1024.0;
    ++unit;
  }
  // One decimal while it still fits: 1536 bytes give 1.5 K. From 9.95 on, a decimal would print
  // 10.0, so the figure becomes a whole number.
  const QString figure = unit > 0 && x < 9.95 ? number(x, 1) : number(static_cast<qint64>(std::llround(x)));
  return {figure, QString::fromLatin1(units[isBits ? 1 : 0][unit])};
}

QString YRFormat::floatToPercentageString(float percentage) {
  return number(static_cast<double>(percentage), 0) + QLatin1Char('%');
}

namespace {

// The locale's digits, sign and decimal point for ASCII number text.
void appendLocalised(QString& out, const QLocale& locale, std::string_view ascii) {
  const QString zero = locale.zeroDigit();
  const QString point = locale.decimalPoint();
  const bool latinDigits = zero == QLatin1String("0");
  // Read as a code point, since some scripts keep their digits outside the 16-bit range.
  const char32_t zeroCode = zero.isEmpty() ? U'0' : zero.toUcs4().value(0, U'0');
  for (const char c : ascii) {
    if (c >= '0' && c <= '9') {
      if (latinDigits) {
        out += QLatin1Char(c);
      } else {
        // Relies on a script's ten digits being consecutive: from the zero U+0660, a 5 becomes
        // U+0665.
        const char32_t code = zeroCode + char32_t(c - '0');
        out += QString::fromUcs4(&code, 1);
      }
    } else if (c == '.') {
      out += point;
    } else {
      out += QLatin1Char(c);
    }
  }
}

// Fixed notation as printf writes it ("%.*f", exact halves to even), without sign.
std::string_view fixedDigits(char (&buffer)[400], double magnitude, int decimals) {
  if (std::isnan(magnitude)) return "nan";
  if (std::isinf(magnitude)) return "inf";
  // The buffer suffices for any double: at most 309 digits before the point, the point and the 60
  // decimals allowed here make 370. The returned view points into the buffer, so the caller must
  // keep it alive.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                                    std::clamp(decimals, 0, 60));
  return std::string_view(buffer, result.ptr - buffer);
}

// One parsed conversion. A precision of -1 means none was given, which differs from 0; a width of
// 0 asks for no padding.
struct Conversion {
  enum class Kind { Integer, Real, Object };
  Kind kind = Kind::Object;
  int position = 0;  // "%2$@": 2; 0 when the format goes in order
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
};

// Parses the conversion after the "%" at `i`; returns the index of its last
// character, or -1 for one the filler does not know.
qsizetype parseConversion(const QString& f, qsizetype i, Conversion& c) {
  const qsizetype n = f.size();
  // Reads digits and moves the index past them; no digits give 0. The cap keeps a long run of
  // digits from overflowing the int.
  auto readNumber = [&f, n](qsizetype& j) {
    int value = 0;
    while (j < n && f[j].isDigit()) value = std::min(value * 10 + f[j++].digitValue(), 100000);
    return value;
  };
  qsizetype j = i + 1;
  // Looks ahead with a second index, because leading digits are a position only when a "$"
  // follows. In "%05d" the index j stays put, and the digits are read again as flag and width.
  qsizetype k = j;
  const int position = readNumber(k);
  if (k > j && k < n && f[k] == QLatin1Char('$')) {
    // Positions start at 1, so "%0$d" is refused.
    if (position < 1) return -1;
    c.position = position;
    j = k + 1;
  }
  for (; j < n; ++j) {
    const QChar flag = f[j];
    if (flag == QLatin1Char('-')) c.left = true;
    else if (flag == QLatin1Char('+')) c.plus = true;
    else if (flag == QLatin1Char(' ')) c.space = true;
    else if (flag == QLatin1Char('0')) c.zero = true;
    else if (flag != QLatin1Char('#') && flag != QLatin1Char('\'')) break;
  }
  c.width = readNumber(j);
  if (j < n && f[j] == QLatin1Char('.')) {
    ++j;
    // A point without digits means precision 0, as in printf.
    c.precision = readNumber(j);
  }
  while (j < n && QStringView(u"hlqLzjt").contains(f[j])) ++j;
  // Length modifiers have been skipped, as the argument knows its own type. A format that ends
  // inside a conversion, such as "50%", is refused here.
  if (j >= n) return -1;
  switch (f[j].unicode()) {
    case u'd':
    case u'i':
    case u'u':
      c.kind = Conversion::Kind::Integer;
      return j;
    case u'f':
    case u'F':
      c.kind = Conversion::Kind::Real;
      return j;
    case u'@':
      c.kind = Conversion::Kind::Object;
      return j;
    default:
      return -1;
  }
}

// Appends one filled conversion; false when the argument does not suit it.
bool appendConversion(QString& out, const QLocale& locale, const Conversion& c, const YRFormatArgument& arg) {
  const auto& value = arg.value();
  QString sign;
  QString body;
  // The "-" flag overrides "0", since zeros on the right would change the number.
  bool zeroPads = c.zero && !c.left;
  char buffer[400];
  switch (c.kind) {
    case Conversion::Kind::Object:
      if (const auto* text = std::get_if<QString>(&value)) body = *text;
      else if (const auto* i = std::get_if<qint64>(&value)) body = QString::number(*i);
      else if (const auto* u = std::get_if<quint64>(&value)) body = QString::number(*u);
      else body = QString::number(std::get<double>(value));
      // Object conversions take any argument as plain text, with ASCII digits and without the
      // precision or sign flags; only the width applies, filled with spaces.
      zeroPads = false;
      break;
    case Conversion::Kind::Integer: {
      quint64 magnitude = 0;
      bool negative = false;
      if (const auto* i = std::get_if<qint64>(&value)) {
        negative = *i < 0;
        // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest
        // qint64, whose negation would overflow.
        magnitude = negative ? 0 - static_cast<quint64>(*i) : static_cast<quint64>(*i);
      } else if (const auto* u = std::get_if<quint64>(&value)) {
        magnitude = *u;
      } else {
        // A real number is refused for an integer conversion rather than cut; the opposite case
        // below converts.
        return false;
      }
      std::string_view digits;
      // As in printf, a zero with precision 0 prints no digits.
      if (!(c.precision == 0 && magnitude == 0)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        digits = std::string_view(buffer, result.ptr - buffer);
      }
      // An explicit precision sets the zeros itself and cancels the "0" flag: "%05.3d" with 7
      // gives two spaces and 007.
      if (c.precision >= 0) zeroPads = false;
      for (qsizetype pad = std::min(c.precision, 100) - qsizetype(digits.size()); pad > 0; --pad)
        appendLocalised(body, locale, "0");
      appendLocalised(body, locale, digits);
      sign = negative ? locale.negativeSign() : c.plus ? locale.positiveSign() : c.space ? QStringLiteral(" ") : QString();
      break;
    }
    case Conversion::Kind::Real: {
      double real = 0;
      if (const auto* d = std::get_if<double>(&value)) real = *d;
      else if (const auto* i = std::get_if<qint64>(&value)) real = static_cast<double>(*i);
      else if (const auto* u = std::get_if<quint64>(&value)) real = static_cast<double>(*u);
      else return false;
      if (!std::isfinite(real)) zeroPads = false;
      appendLocalised(body, locale, fixedDigits(buffer, std::fabs(real), c.precision < 0 ? 6 : c.precision));
      // Tests the sign bit, as body holds only the magnitude; negative zero thus keeps its sign.
      sign = std::signbit(real) && !std::isnan(real) ? locale.negativeSign()
             : c.plus                                 ? locale.positiveSign()
             : c.space                                ? QStringLiteral(" ")
                                                      : QString();
      break;
    }
  }
  // The sign counts towards the width, which is capped at 1000 so that a format cannot ask for a
  // huge string.
  const qsizetype pad = std::min(c.width, 1000) - (sign.size() + body.size());
  if (pad <= 0) {
    out += sign;
    out += body;
  } else if (c.left) {
    out += sign;
    out += body;
    out += QString(pad, QLatin1Char(' '));
  } else if (zeroPads) {
    // The sign goes before the zeros: "%06.1f" with -2.5 gives -002.5.
    out += sign;
    for (qsizetype p = 0; p < pad; ++p) appendLocalised(out, locale, "0");
    out += body;
  } else {
    out += QString(pad, QLatin1Char(' '));
    out += sign;
    out += body;
  }
  return true;
}

QString leftUnchanged(const QString& format, qsizetype arguments) {
  static std::mutex mutex;
  static QSet<QString> logged;
  {
    std::lock_guard lock(mutex);
    // Logs each format once and at most 64 of them, so a text redrawn all the time neither floods
    // the log nor grows the set.
    if (logged.size() >= 64 || logged.contains(format)) return format;
    logged.insert(format);
  }
  // Both values go into a single arg() call, so a "%2" inside the logged format is not taken for a
  // placeholder. The lock is already released here.
  tv::log(QStringLiteral("The format \"%1\" does not match its %2 argument(s); it is shown as written")
              .arg(format, QString::number(arguments)));
  return format;
}

}  // namespace

QString YRFormat::fixed(const QLocale& locale, double value, int decimals) {
  char buffer[400];
  QString out;
  if (std::signbit(value) && !std::isnan(value)) out += locale.negativeSign();
  appendLocalised(out, locale, fixedDigits(buffer, std::fabs(value), decimals));
  return out;
}

QString YRFormat::fillFormat(const QLocale& locale, const QString& format, std::span<const YRFormatArgument> args) {
  const qsizetype count = qsizetype(args.size());
  QString out;
  out.reserve(format.size() + 16 * count);
  quint64 used = 0;  // bit per argument, for formats that go by position
  qsizetype next = 0;
  bool inOrder = false;
  bool byPosition = false;
  const qsizetype n = format.size();
  qsizetype run = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (format[i] != QLatin1Char('%')) continue;
    // Plain text is copied in runs: run marks the first character not yet written.
    out += QStringView(format).mid(run, i - run);
    if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      run = ++i + 1;
      continue;
    }
    Conversion c;
    const qsizetype last = parseConversion(format, i, c);
    if (last < 0) return leftUnchanged(format, count);
    qsizetype index;
    if (c.position > 0) {
      byPosition = true;
      index = c.position - 1;
    } else {
      inOrder = true;
      index = next++;
    }
    // Mixing "%@" with "%1$@" is refused, since the two ways of counting would collide.
    if (inOrder && byPosition) return leftUnchanged(format, count);
    // The mask has 64 bits, so a higher index could not be recorded; this also keeps the shift
    // below defined.
    if (index >= count || index >= 64) return leftUnchanged(format, count);
    used |= quint64(1) << index;
    if (!appendConversion(out, locale, c, args[index])) return leftUnchanged(format, count);
    run = last + 1;
    // The loop's own increment then steps past the conversion.
    i = last;
  }
  out += QStringView(format).mid(run);
  // Every argument must have been used. With two arguments the mask must be 3, so "%2$@" alone is
  // rejected. A shift by 64 is undefined, hence the separate case for a full mask.
  const bool allUsed = byPosition ? used == (count >= 64 ? ~quint64(0) : (quint64(1) << count) - 1) : next == count;
  if (!allUsed) return leftUnchanged(format, count);
  return out;
}

QString YRDateComponents::stringBatteryAge() const { return stringBatteryAge(&YRFormat::VKMLoc); }

// Each part brings its own leading space: 1 year and 2 months give " 1 year 2 months". Days appear
// only when both are 0, so the result is never empty; at worst it is " 0 days".
QString YRDateComponents::stringBatteryAge(const std::function<QString(const QString&)>& lookup) const {
  QString out;
  auto append = [&out, &lookup](qint64 count, const char* one, const char* many) {
    out += QLatin1Char(' ') + number(count) + QLatin1Char(' ') + lookup(QString::fromLatin1(count == 1 ? one : many));
  };
  if (year != 0) append(year, "year", "years");
  if (month != 0) append(month, "month", "months");
  if (year == 0 && month == 0) append(day, "day", "days");
  return out;
}

// Follows the same rules with short units and no plural: " 1 y 2 m".
QString YRDateComponents::stringShortBatteryAge() const {
  QString out;
  auto append = [&out](qint64 count, const char* unit) {
    out += QLatin1Char(' ') + number(count) + QLatin1Char(' ') + YRFormat::VKMLoc(QString::fromLatin1(unit));
  };
  if (year != 0) append(year, "y");
  if (month != 0) append(month, "m");
  if (year == 0 && month == 0) append(day, "d");
  return out;
}

QString YRDateComponents::upTimeString() const {
  QString out;
  // Parts that are 0 are left out, and all zeros give an empty string. The whole format is the
  // translation key, so a translation can place the number freely but must use it exactly once or
  // more, or fillFormat() shows it as written.
  if (month != 0)
    out += YRFormat::fillFormat(
        YRFormat::VKMLoc(month < 2 ? QStringLiteral("%ld month") : QStringLiteral("%ld months")), {month});
  if (day != 0) out += YRFormat::fillFormat(YRFormat::VKMLoc(QStringLiteral(" %ldd")), {day});
  if (hour != 0) out += YRFormat::fillFormat(YRFormat::VKMLoc(QStringLiteral(" %ldh")), {hour});
  if (minute != 0) out += YRFormat::fillFormat(YRFormat::VKMLoc(QStringLiteral(" %ldm")), {minute});
  return out;
}

#include "YRFormat.moc"
