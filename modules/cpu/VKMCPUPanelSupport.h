#pragma once
// What the CPU panels share: their labels, the texts they show and the
// top-five rows.
#include "common/kit/VKMColor.h"
#include "platform/gui/TextField.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QLabel;

namespace cpu {

// A plain label whose colour and font follow the colour object.
tv::TextField* makeLabel(QWidget* parent, const QRectF& frame, VKMColor* colors, bool value, Qt::Alignment align);
void followColors(tv::TextField* label, VKMColor* colors, bool value);
// Sets a label's text only when it changed, so an unchanged value costs no redraw.
void setLabelText(tv::TextField* label, const QString& text);

// Locale-aware texts.
QString percentText(float fraction, int decimals);
QString loadText(float load);
QString countText(qint64 count);
// The uptime: "%ld month(s)" then " %ldd", " %ldh", " %ldm" for the parts
// that are not 0, each translated through `loc`.
QString upTimeText(const QVariant& components, const std::function<QString(const QString&)>& loc);

// One top-process row: its name, its value and its icon.
struct ProcessRow {
  QPointer<tv::TextField> label;
  QPointer<tv::TextField> value;
  QPointer<QLabel> image;
};
void fillProcessRows(const QList<ProcessRow>& rows, const QVariantList& entries);
void clearProcessRows(const QList<ProcessRow>& rows, qsizetype count);
// The icon of a process, at most 16 points.
QImage processIcon(int pid);

}  // namespace cpu
