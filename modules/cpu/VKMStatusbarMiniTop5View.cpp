/*
 * Builds five process rows and refills them from the model's process list while the window is on
 * screen; data without that list leaves the rows as they were.
 */
#include "modules/cpu/VKMStatusbarMiniTop5View.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "platform/gui/View.h"

VKMStatusbarMiniTop5View::VKMStatusbarMiniTop5View(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  resize(160, 100);
}

void VKMStatusbarMiniTop5View::buildContent(VKMColor* colors) {
  colorObject = colors;
  // The offsets run from 78 for the first row down to 6 for the fifth; a second call would append
  // five more rows.
  for (int i = 0; i < 5; ++i)
    procRows.append(VKMProcessRow::make(this, QPointF(6, 100 - 18.0 * (i + 1) - 4), 80, 50, colors));
}

void VKMStatusbarMiniTop5View::updateView() {
  if (tv::View::isWindowOnScreen(this)) updateFields();
}

void VKMStatusbarMiniTop5View::updateFields() {
  const QVariantMap data = modelData();
  const auto top = data.constFind(cpu::kTopMemProcess);
  if (top != data.cend()) cpu::fillProcessRows(procRows, top->toList());
}
