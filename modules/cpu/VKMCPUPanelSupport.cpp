/*
 * Turns CPU readings into the locale-formatted strings the panels show, and hands ranked process
 * entries to the kit's rows.
 */
#include "modules/cpu/VKMCPUPanelSupport.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRProcessInfo.h"
#include "modules/cpu/VKMCPUKeys.h"

namespace cpu {

QString percentText(float fraction, int decimals) {
  // Takes a fraction, not a percentage: 0.256 with one decimal gives "25.6%" where the separator
  // is a point.
  return YRFormat::numberLocale().toString(static_cast<double>(fraction) * 100.0, 'f', decimals) + u'%';
}

QString loadText(float load) { return YRFormat::fixed(YRFormat::numberLocale(), static_cast<double>(load), 2); }

QString countText(qint64 count) { return YRFormat::numberLocale().toString(count); }

QString upTimeText(const QVariant& value, const std::function<QString(const QString&)>& loc) {
  // A value that holds no date components gives an empty text.
  if (!value.canConvert<YRDateComponents>()) return {};
  const YRDateComponents c = value.value<YRDateComponents>();
  // Undefined parts are dropped like zeros, so 1 month, 2 days, 0 hours and 5 minutes read "1
  // month 2d 5m" in English.
  auto given = [](qint64 v) { return v != YRDateComponents::undefined && v != 0; };
  QString out;
  if (given(c.month))
    out += YRFormat::fillFormat(loc(c.month < 2 ? QStringLiteral("%ld month") : QStringLiteral("%ld months")),
                                {c.month});
  if (given(c.day)) out += YRFormat::fillFormat(loc(QStringLiteral(" %ldd")), {c.day});
  if (given(c.hour)) out += YRFormat::fillFormat(loc(QStringLiteral(" %ldh")), {c.hour});
  if (given(c.minute)) out += YRFormat::fillFormat(loc(QStringLiteral(" %ldm")), {c.minute});
  return out;
}

void fillProcessRows(const QList<ProcessRow>& rows, const QVariantList& entries) {
  // The model stores the text of both its rankings under this key.
  VKMProcessRow::fill(rows, entries, kEntryAvgCpuTime);
}

}  // namespace cpu
