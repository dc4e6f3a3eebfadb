#pragma once
// The global settings the preferences set with a slider: each slider's range,
// and the rule that turns a stored value into the one in force. The
// preferences show, and the timers and windows use, the same number, whatever
// the settings file holds.
#include <QString>
#include <QVariant>

namespace vkm {
inline const QString kSlideIntervalKey = QStringLiteral("vkmSlideInterval");
inline const QString kSlideOpacityKey = QStringLiteral("vkmSlideOpacity");

struct SliderRange {
  int minimum;
  int maximum;
  int fallback;  // in force while nothing usable is stored
};
// Seconds between two refreshes.
inline constexpr SliderRange kIntervalRange{1, 10, 2};
// Percent of opacity of the module windows' background.
inline constexpr SliderRange kOpacityRange{30, 100, 100};

// The value in force for a stored one: missing, zero, negative or no finite
// number is the fallback; a value past an end of the range is that end (a
// period of years, or a tiny one that would cost whole cores, is never run).
double valueInForce(const SliderRange& range, double stored);
double valueInForce(const SliderRange& range, const QVariant& stored);
// The same as the slider shows it: a whole step.
int sliderValueInForce(const SliderRange& range, const QVariant& stored);
// Whether `stored` is a value of the user's, not one the fallback stands in
// for (missing, zero, negative, no finite number).
bool isUsableStoredValue(const QVariant& stored);
}  // namespace vkm
