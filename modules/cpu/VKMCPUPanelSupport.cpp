#include "modules/cpu/VKMCPUPanelSupport.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRProcessInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "platform/bundle/Binding.h"

#include <QLabel>
#include <QPixmap>

namespace cpu {

void followColors(tv::TextField* label, VKMColor* colors, bool value) {
  if (!label || !colors) return;
  tv::bind(label, "textColor", colors, value ? "windowLabelColor" : "windowSecondaryLabelColor");
  label->setFont(value ? colors->fontforRightLabels() : colors->fontforLeftLabels());
}

tv::TextField* makeLabel(QWidget* parent, const QRectF& frame, VKMColor* colors, bool value, Qt::Alignment align) {
  auto* label = tv::TextField::labelWithString(QString(), parent);
  label->setFrame(frame);
  label->setAlignment(align | Qt::AlignVCenter);
  followColors(label, colors, value);
  return label;
}

void setLabelText(tv::TextField* label, const QString& text) {
  if (label && label->stringValue() != text) label->setStringValue(text);
}

QString percentText(float fraction, int decimals) {
  return YRFormat::numberLocale().toString(static_cast<double>(fraction) * 100.0, 'f', decimals) + u'%';
}

QString loadText(float load) { return YRFormat::fixed(YRFormat::numberLocale(), static_cast<double>(load), 2); }

QString countText(qint64 count) { return YRFormat::numberLocale().toString(count); }

QString upTimeText(const QVariant& value, const std::function<QString(const QString&)>& loc) {
  if (!value.canConvert<YRDateComponents>()) return {};
  const YRDateComponents c = value.value<YRDateComponents>();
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

QImage processIcon(int pid) { return YRProcessInfo::iconForPid(pid); }

void fillProcessRows(const QList<ProcessRow>& rows, const QVariantList& entries) {
  const qsizetype n = std::min(rows.size(), entries.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QVariantMap e = entries.at(i).toMap();
    const ProcessRow& row = rows.at(i);
    if (row.label) row.label->setStringValue(e.value(kEntryName).toString());
    if (row.value) row.value->setStringValue(e.value(kEntryAvgCpuTime).toString());
    if (row.image) {
      QPixmap pixmap = QPixmap::fromImage(processIcon(e.value(kEntryPid).toInt()));
      if (!pixmap.isNull()) pixmap.setDevicePixelRatio(std::max(1.0, pixmap.width() / 16.0));
      row.image->setPixmap(pixmap);
    }
  }
}

void clearProcessRows(const QList<ProcessRow>& rows, qsizetype count) {
  const qsizetype n = std::min(rows.size(), count);
  for (qsizetype i = 0; i < n; ++i) {
    const ProcessRow& row = rows.at(i);
    if (row.label) row.label->setStringValue(QStringLiteral("-"));
    if (row.value) row.value->setStringValue(QStringLiteral("-"));
    if (row.image) row.image->clear();
  }
}

}  // namespace cpu
