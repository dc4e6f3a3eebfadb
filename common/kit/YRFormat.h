#pragma once
// The short texts shown for figures: capacities, rates, percentages, ages and
// the uptime, formatted for the user's locale, with unit words (and the uptime
// formats) taken from the framework's localisation table.
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <functional>
#include <limits>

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
  // The same with one-letter units: " 1 y 3 m".
  QString stringShortBatteryAge() const;
  // The time since start-up: "1 month 2d", " 3d 4h".
  QString upTimeString() const;
};
Q_DECLARE_METATYPE(YRDateComponents)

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
  static QString floatToPercentageString(float percentage);

  // Fills the first integer conversion of a translated format ("%ld month")
  // with `value`; "%%" becomes "%" and anything else stays as written, so a
  // bad translation can never crash the process.
  static QString fillIntegerFormat(const QString& format, qint64 value);
  // The user's locale for numbers, without digit grouping.
  static QLocale numberLocale();
};
