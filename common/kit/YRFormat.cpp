#include "common/kit/YRFormat.h"

#include "common/modules/VKMLocalization.h"

#include <memory>
#include <mutex>

namespace {

// Stands for the framework in the lookup of its bundle's table.
struct YRFormatAnchor {
  Q_GADGET
};

std::mutex gLocalizerMutex;
std::shared_ptr<std::function<QString(const QString&)>> gLocalizer;

QString number(double value, int decimals) { return YRFormat::numberLocale().toString(value, 'f', decimals); }
QString number(qint64 value) { return YRFormat::numberLocale().toString(value); }
QString number(quint64 value) { return YRFormat::numberLocale().toString(value); }

QString withUnit(const QString& value, const char* unit) {
  return value + QLatin1Char(' ') + YRFormat::VKMLoc(QString::fromLatin1(unit));
}

// Capacities: the MB text first, then the larger unit once the switch is reached.
QString capacity(double bytes, double perMB, double switchGB, double perGB, double switchTB) {
  const double mb = bytes / perMB;
  if (switchTB > 0 && mb >= switchTB) return withUnit(number(mb / switchTB, 1), "TB");
  if (mb >= switchGB) return withUnit(number(mb / perGB, 1), "GB");
  return withUnit(number(mb, 0), "MB");
}

}  // namespace

QString YRFormat::VKMLoc(const QString& key) {
  std::shared_ptr<std::function<QString(const QString&)>> lookup;
  {
    std::lock_guard lock(gLocalizerMutex);
    lookup = gLocalizer;
  }
  if (!lookup || !*lookup) return vkm::localizedString(&YRFormatAnchor::staticMetaObject, key);
  const QString value = (*lookup)(key);
  return value.isEmpty() ? key : value;
}

void YRFormat::setLocalizer(std::function<QString(const QString&)> lookup) {
  std::lock_guard lock(gLocalizerMutex);
  gLocalizer = lookup ? std::make_shared<std::function<QString(const QString&)>>(std::move(lookup)) : nullptr;
}

QLocale YRFormat::numberLocale() {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale;
}

QString YRFormat::stringByAppendingPercentage(const QString& string) { return string + QLatin1Char('%'); }

QString YRFormat::doubleCapacityToString(double bytes) { return capacity(bytes, 1048576.0, 1024.0, 1024.0, 0); }

QString YRFormat::doubleCapacityToShortString(double bytes) { return capacity(bytes, 1048576.0, 900.0, 1024.0, 0); }

QString YRFormat::doubleCapacityDiskToString(double bytes) {
  return capacity(bytes, 1000000.0, 1000.0, 1000.0, 1000000.0);
}

QString YRFormat::buildStringToDisplayForValueBandwith(quint64 bytesPerSecond, bool isBits) {
  const quint64 v = isBits ? bytesPerSecond * 8 : bytesPerSecond;
  const char* const units[2][5] = {{"B/s", "KB/s", "MB/s", "GB/s", "TB/s"}, {"b/s", "Kb/s", "Mb/s", "Gb/s", "Tb/s"}};
  const auto& u = units[isBits ? 1 : 0];
  // Every boundary belongs to the lower unit.
  if (v == 0) return QStringLiteral("0 ") + VKMLoc(QString::fromLatin1(u[0]));
  if (v <= 1024ULL) return withUnit(number(v), u[0]);
  if (v <= 1048576ULL) return withUnit(number(v >> 10), u[1]);
  if (v <= 1073741824ULL) {
    const float m = static_cast<float>(v) / 1048576.0f;
    if (m < 100.0f) return withUnit(number(static_cast<double>(m), 1), u[2]);
    return withUnit(number(v >> 20), u[2]);
  }
  if (v <= 1099511627776ULL) return withUnit(number(v >> 30), u[3]);
  return withUnit(number(v >> 40), u[4]);
}

QString YRFormat::floatToPercentageString(float percentage) {
  return number(static_cast<double>(percentage), 0) + QLatin1Char('%');
}

QString YRFormat::fillIntegerFormat(const QString& format, qint64 value) {
  QString out;
  out.reserve(format.size() + 8);
  bool filled = false;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    // A conversion: [n$][flags][width][.precision][length]conversion.
    qsizetype j = i + 1;
    qsizetype k = j;
    while (k < n && format[k].isDigit()) ++k;
    if (k < n && k > j && format[k] == QLatin1Char('$')) j = k + 1;
    while (j < n && QStringLiteral("-+ 0#'").contains(format[j])) ++j;
    while (j < n && format[j].isDigit()) ++j;
    if (j < n && format[j] == QLatin1Char('.')) {
      ++j;
      while (j < n && format[j].isDigit()) ++j;
    }
    while (j < n && QStringLiteral("hlqLzjt").contains(format[j])) ++j;
    if (!filled && j < n && QStringLiteral("diuoxX@").contains(format[j])) {
      out += number(value);
      filled = true;
      i = j;
      continue;
    }
    out += c;  // not a conversion we fill: keep the text as written
  }
  return out;
}

QString YRDateComponents::stringBatteryAge() const {
  QString out;
  auto append = [&out](qint64 count, const char* one, const char* many) {
    out += QLatin1Char(' ') + number(count) + QLatin1Char(' ') +
           YRFormat::VKMLoc(QString::fromLatin1(count == 1 ? one : many));
  };
  if (year != 0) append(year, "year", "years");
  if (month != 0) append(month, "month", "months");
  if (year == 0 && month == 0) append(day, "day", "days");
  return out;
}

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
  if (month != 0)
    out += YRFormat::fillIntegerFormat(
        YRFormat::VKMLoc(month < 2 ? QStringLiteral("%ld month") : QStringLiteral("%ld months")), month);
  if (day != 0) out += YRFormat::fillIntegerFormat(YRFormat::VKMLoc(QStringLiteral(" %ldd")), day);
  if (hour != 0) out += YRFormat::fillIntegerFormat(YRFormat::VKMLoc(QStringLiteral(" %ldh")), hour);
  if (minute != 0) out += YRFormat::fillIntegerFormat(YRFormat::VKMLoc(QStringLiteral(" %ldm")), minute);
  return out;
}

#include "YRFormat.moc"
