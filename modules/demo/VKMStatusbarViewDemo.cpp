/*
 * updateView caches the upper-cased letters and refresh count, then schedules the paint that draws
 * them centred; a count of 3 gives a text ending in " 3".
 */
#include "modules/demo/VKMStatusbarViewDemo.h"

#include <QPainter>

VKMStatusbarViewDemo::VKMStatusbarViewDemo(QWidget* parent) : VKMGenericStatusbarview(parent) { resize(sizeHint()); }

void VKMStatusbarViewDemo::updateView() {
  const QVariantMap data = modelData();
  text_ = VKMLoc(QStringLiteral("ukn")).toUpper() + u' ' + data.value(QStringLiteral("refreshes")).toString();
  update();
}

void VKMStatusbarViewDemo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter, text_);
}
