#pragma once
// What the CPU panels share: their labels, the texts they show and the
// top-five rows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMPanelLabels.h"
#include "platform/gui/TextField.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace cpu {

// Labels and process rows are the kit's (VKMPanelLabels, VKMProcessRow).
inline tv::TextField* makeLabel(QWidget* parent, const QRectF& frame, VKMColor* colors, bool value,
                                Qt::Alignment align) {
  return VKMPanelLabels::makeLabel(parent, frame, colors, value, align);
}
inline void followColors(tv::TextField* label, VKMColor* colors, bool value) {
  VKMPanelLabels::followColors(label, colors, value);
}
inline void setLabelText(tv::TextField* label, const QString& text) { VKMPanelLabels::setLabelText(label, text); }

// Locale-aware texts.
QString percentText(float fraction, int decimals);
QString loadText(float load);
QString countText(qint64 count);
// The uptime: "%ld month(s)" then " %ldd", " %ldh", " %ldm" for the parts
// that are not 0, each translated through `loc`.
QString upTimeText(const QVariant& components, const std::function<QString(const QString&)>& loc);

using ProcessRow = VKMProcessRow;
void fillProcessRows(const QList<ProcessRow>& rows, const QVariantList& entries);
inline void clearProcessRows(const QList<ProcessRow>& rows, qsizetype count) { VKMProcessRow::clear(rows, count); }

}  // namespace cpu
