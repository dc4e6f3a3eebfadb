/*
 * Builds and updates the labels and process rows of the module panels, and stacks a block of rows
 * above the room for a graph. Rows are made once with make or panelList, then filled or cleared in
 * place, so their widgets are reused. VKMPanelBlock needs build before rowY, which counts from the
 * height build stores, and before layout, which returns at once while there is no block.
 */
#include "common/kit/VKMPanelLabels.h"

#include "common/services/YRProcessInfo.h"
#include "platform/bundle/Binding.h"
#include "platform/gui/View.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace {
// The cache key of the picture a row's image label shows.
constexpr const char* kShownIconKey = "tvShownIconKey";
}  // namespace

// The colour is bound by key, but the font is read once per call, so a font changed in the colour
// object reaches the label only when this runs again. Without a colour object the label keeps its
// own colour and font.
void VKMPanelLabels::followColors(tv::TextField* label, VKMColor* colors, bool value) {
  if (!label || !colors) return;
  tv::bind(label, "textColor", colors, value ? "windowLabelColor" : "windowSecondaryLabelColor");
  label->setFont(value ? colors->fontforRightLabels() : colors->fontforLeftLabels());
}

tv::TextField* VKMPanelLabels::makeLabel(QWidget* parent, const QRectF& frame, VKMColor* colors, bool value,
                                         Qt::Alignment align) {
  auto* label = tv::TextField::labelWithString(QString(), parent);
  label->setFrame(frame);
  label->setAlignment(align | Qt::AlignVCenter);
  followColors(label, colors, value);
  return label;
}

void VKMPanelLabels::setLabelText(tv::TextField* label, const QString& text) {
  if (label && label->stringValue() != text) label->setStringValue(text);
}

VKMProcessRow VKMProcessRow::make(QWidget* parent, const QPointF& origin, double nameWidth, double valueWidth,
                                  VKMColor* colors) {
  constexpr double kHeight = VKMPanelBlock::kRow;
  const double x = origin.x();
  const double y = origin.y();
  VKMProcessRow row;
  row.image = new QLabel(parent);
  row.image->setScaledContents(true);
  // The 16-point icon stands 1 point up in the 18-point row, which centres it; the name starts 4
  // points after it, at x + 20.
  tv::View::setFrameOf(row.image, QRectF(x, y + 1, 16, 16));
  row.label = VKMPanelLabels::makeLabel(parent, QRectF(x + 20, y, nameWidth, kHeight), colors, false, Qt::AlignLeft);
  row.value = VKMPanelLabels::makeLabel(parent, QRectF(x + 20 + nameWidth, y, valueWidth, kHeight), colors, true,
                                        Qt::AlignRight);
  return row;
}

QList<VKMProcessRow> VKMProcessRow::panelList(QWidget* block, int count, const std::function<double(int)>& rowY,
                                              VKMColor* colors) {
  QList<VKMProcessRow> rows;
  for (int i = 0; i < count; ++i) {
    // The value ends at x 258: 12 for the margin, 20 for the icon and its gap, 160 for the name
    // and 66 for the value.
    VKMProcessRow row = make(block, QPointF(12, rowY(i)), 160, 66, colors);
    if (colors) row.label->setFont(colors->fontforTopProcess());
    rows.append(row);
  }
  return rows;
}

QImage VKMProcessRow::icon(int pid) { return YRProcessInfo::iconForPid(pid); }

void VKMProcessRow::fill(const QList<VKMProcessRow>& rows, const QVariantList& entries, const QString& valueKey) {
  // The shorter list sets the limit, so surplus entries are dropped and no index runs out of
  // range.
  const qsizetype n = std::min(rows.size(), entries.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QVariantMap e = entries.at(i).toMap();
    const VKMProcessRow& row = rows.at(i);
    if (row.label) row.label->setStringValue(e.value(QStringLiteral("name")).toString());
    if (row.value) row.value->setStringValue(e.value(valueKey).toString());
    if (row.image) {
      // Icons come from a cache: the same picture as last time is not converted and drawn again.
      const QImage image = icon(e.value(QStringLiteral("pid")).toInt());
      const QVariant shown = row.image->property(kShownIconKey);
      // A null image never takes this shortcut, so it still replaces the previous process's
      // picture. The icon has to stay the loop's last step, as anything added below would be
      // skipped too.
      if (shown.isValid() && shown.toLongLong() == image.cacheKey() && !image.isNull()) continue;
      QPixmap pixmap = QPixmap::fromImage(image);
      // A picture 32 pixels wide gets ratio 2 and so a logical width of 16; one narrower than 16
      // pixels stays at ratio 1.
      if (!pixmap.isNull()) pixmap.setDevicePixelRatio(std::max(1.0, pixmap.width() / 16.0));
      row.image->setPixmap(pixmap);
      row.image->setProperty(kShownIconKey, image.cacheKey());
    }
  }
}

void VKMProcessRow::clear(const QList<VKMProcessRow>& rows, qsizetype count) {
  const qsizetype n = std::min(rows.size(), count);
  for (qsizetype i = 0; i < n; ++i) {
    const VKMProcessRow& row = rows.at(i);
    if (row.label) row.label->setStringValue(QStringLiteral("-"));
    if (row.value) row.value->setStringValue(QStringLiteral("-"));
    if (row.image) {
      row.image->clear();
      // The key goes with the picture: left in place, it would make fill skip the same icon next
      // time and leave the label blank.
      row.image->setProperty(kShownIconKey, QVariant());
    }
    row.setToolTip(QString());  // it named the process's children
  }
}

void VKMProcessRow::setToolTip(const QString& tip) const {
  if (label) label->setToolTip(tip);
  if (value) value->setToolTip(tip);
  if (image) image->setToolTip(tip);
}

QWidget* VKMPanelBlock::build(QWidget* panel, int rows) {
  auto* block = new QWidget(panel);
  block_ = block;
  height_ = kRow * rows;
  block->resize(static_cast<int>(width_), static_cast<int>(height_));
  return block;
}

void VKMPanelBlock::setBottom(QWidget* panel, double points, QWidget* graph) {
  bottom_ = points;
  layout(panel, graph);
}

// With 3 rows and a top of 10, the panel is 10 + 54 + 45 = 109 points high while the graph shows.
// Hiding it returns to the constructor's bottom, even if setBottom gave another since.
void VKMPanelBlock::showGraph(QWidget* panel, QWidget* graph, bool shown) {
  if (graph) graph->setHidden(!shown);
  setBottom(panel, shown ? kGraphRoom : bottomWithoutGraph_, graph);
}

void VKMPanelBlock::layout(QWidget* panel, QWidget* graph) const {
  if (!block_) return;
  const double block = block_->height();
  const double height = top_ + block + bottom_;
  // The panel grows from its bottom edge; the block keeps its distance above it.
  tv::View::setFrameOf(panel, QRectF(tv::View::frameOf(panel).topLeft(), QSizeF(width_, height)));
  // Placed after the panel has its new height, since y-up frames are measured from its bottom
  // edge.
  tv::View::setFrameOf(block_, QRectF(0, bottom_, width_, block));
  if (graph) {
    const QRectF frame = tv::View::frameOf(graph);
    tv::View::setFrameOf(graph, QRectF(QPointF(frame.x(), 5), frame.size()));
  }
}
