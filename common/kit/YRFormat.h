#pragma once
// The short texts shown for figures: capacities, rates, percentages, ages and
// the uptime, formatted for the user's locale, with unit words (and the uptime
// formats) taken from the framework's localisation table.
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <variant>

// Date components as the system passes them around (years to minutes). A field
// nobody computed holds `undefined`, which is not 0.
struct YRDateComponents {
  static constexpr qint64 undefined = std::numeric_limits<qint64>::max();
  qint64 year = undefined;
  qint64 month = undefined;
  qint64 day = undefined;
  qint64 hour = undefined;
  qint64 minute = undefined;

  bool operator==(const YRDateComponents&) const = default;

  // The battery's age: " 1 year", " 2 years 1 month", " 0 days".
  QString stringBatteryAge() const;
  // The same with the unit words ("year", "years", "month", ...) looked up by
  // `lookup` (a module's own table) instead of the framework's.
  QString stringBatteryAge(const std::function<QString(const QString&)>& lookup) const;
  // The same with one-letter units: " 1 y 3 m".
  QString stringShortBatteryAge() const;
  // The time since start-up: "1 month 2d", " 3d 4h".
  QString upTimeString() const;
};
Q_DECLARE_METATYPE(YRDateComponents)

// One argument of a translated format: an integer ("%d", "%ld", "%02d",
// "%llu"), a real ("%.1f"; an integer is accepted too) or an object ("%@", any
// argument: text as it stands, numbers as plain digits).
class YRFormatArgument {
 public:
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  YRFormatArgument(T value) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<qint64>(value);
    else
      value_ = static_cast<quint64>(value);
  }
  template <std::floating_point T>
  YRFormatArgument(T value) : value_(static_cast<double>(value)) {}
  YRFormatArgument(const QString& value) : value_(value) {}
  YRFormatArgument(const char* utf8) : value_(QString::fromUtf8(utf8)) {}

  const std::variant<qint64, quint64, double, QString>& value() const { return value_; }

 private:
  std::variant<qint64, quint64, double, QString> value_;
};

class YRFormat {
 public:
  // The framework's localisation lookup: the key's translation, or the key itself.
  static QString VKMLoc(const QString& key);
  // Replaces the lookup in the framework bundle's "Localizable" table (tests);
  // an empty function restores it.
  static void setLocalizer(std::function<QString(const QString&)> lookup);

  static QString stringByAppendingPercentage(const QString& string);
  // Memory figures, binary units: "%.0f MB", from 1024 MB on "%.1f GB".
  static QString doubleCapacityToString(double bytes);
  // The same, switching to GB at 900 MB.
  static QString doubleCapacityToShortString(double bytes);
  // Disk figures, decimal units: MB, GB from 1000 MB, TB from 1,000,000 MB.
  static QString doubleCapacityDiskToString(double bytes);
  static QString buildStringToDisplayForValueBandwith(quint64 bytesPerSecond, bool isBits = false);
  // A rate in at most three figures and a short unit, for a space as small as
  // a tray's square: "0", "512" "B", "992" "K", "1.0" "M" (bytes; "b", "Kb",
  // "Mb", ... in bits), in steps of 1024, a figure that would reach 1000
  // taking the next unit.
  struct CompactRate {
    QString figure;
    QString unit;
  };
  static CompactRate compactBandwidth(quint64 bytesPerSecond, bool isBits = false);
  static QString floatToPercentageString(float percentage);

  // Fills every conversion of a translated format, in order (or by position,
  // "%2$@"), with `args`, numbers in the user's locale without grouping:
  // integers with flags, width and zero padding ("%02d", "%ld", "%.1llu"),
  // reals with a precision rounded as printf does, exact halves to even
  // ("%.1f", "%0.0f"), objects ("%@") and "%%". The format is never handed to
  // printf. A format whose conversions do not match `args` (count, kind, an
  // unknown conversion) comes back unchanged, and is logged once.
  static QString fillFormat(const QLocale& locale, const QString& format, std::span<const YRFormatArgument> args);
  static QString fillFormat(const QString& format, std::span<const YRFormatArgument> args) {
    return fillFormat(numberLocale(), format, args);
  }
  static QString fillFormat(const QString& format, std::initializer_list<YRFormatArgument> args) {
    return fillFormat(numberLocale(), format, std::span(args.begin(), args.size()));
  }
  static QString fillFormat(const QLocale& locale, const QString& format, std::initializer_list<YRFormatArgument> args) {
    return fillFormat(locale, format, std::span(args.begin(), args.size()));
  }
  // A real in fixed notation with `decimals`, rounded as printf does, in `locale`.
  static QString fixed(const QLocale& locale, double value, int decimals);
  // The user's locale for numbers, without digit grouping.
  static QLocale numberLocale();
};
