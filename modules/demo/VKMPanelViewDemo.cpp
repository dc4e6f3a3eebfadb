/*
 * updateView joins title and refresh count into a cached line and asks for a repaint; drawRect
 * draws that line centred, without reading the model.
 */
#include "modules/demo/VKMPanelViewDemo.h"

#include "platform/gui/Font.h"

void VKMPanelViewDemo::updateView() {
  const QVariantMap data = modelData();
  text_ = data.value(QStringLiteral("title")).toString() + u' ' + data.value(QStringLiteral("refreshes")).toString();
  update();
}

void VKMPanelViewDemo::drawRect(tv::Painter& painter, const QRectF&) {
  painter.drawText(text_, bounds(), tv::systemFont(0, 13), palette().color(QPalette::WindowText),
                   Qt::AlignCenter);
}
