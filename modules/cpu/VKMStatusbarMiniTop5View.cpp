#include "modules/cpu/VKMStatusbarMiniTop5View.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "platform/gui/View.h"

#include <QLabel>

VKMStatusbarMiniTop5View::VKMStatusbarMiniTop5View(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  resize(160, 100);
}

void VKMStatusbarMiniTop5View::buildContent(VKMColor* colors) {
  colorObject = colors;
  for (int i = 0; i < 5; ++i) {
    const double y = 100 - 18.0 * (i + 1) - 4;
    cpu::ProcessRow row;
    row.image = new QLabel(this);
    row.image->setScaledContents(true);
    tv::View::setFrameOf(row.image, QRectF(6, y + 1, 16, 16));
    row.label = cpu::makeLabel(this, QRectF(26, y, 80, 18), colors, false, Qt::AlignLeft);
    row.value = cpu::makeLabel(this, QRectF(106, y, 50, 18), colors, true, Qt::AlignRight);
    procRows.append(row);
  }
}

void VKMStatusbarMiniTop5View::updateView() {
  const QWidget* window = tv::View::windowOf(this);
  if (window && window->isVisible()) updateFields();
}

void VKMStatusbarMiniTop5View::updateFields() {
  const QVariantMap data = modelData();
  const auto top = data.constFind(cpu::kTopMemProcess);
  if (top != data.cend()) cpu::fillProcessRows(procRows, top->toList());
}
