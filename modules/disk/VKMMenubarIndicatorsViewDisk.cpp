/*
 * Builds the disk module's pair of arrows and gives them the system label colour. Both
 * constructors and a nib's wake-up lead to initVariables, which runs the shared set-up and then
 * overrides its colours; newIndicator supplies the glyph class.
 */
#include "modules/disk/VKMMenubarIndicatorsViewDisk.h"

#include "modules/disk/VKMMenubarIndicatorDisk.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Color.h"

TV_REGISTER_CLASS(VKMMenubarIndicatorsViewDisk)

VKMMenubarIndicatorsViewDisk::VKMMenubarIndicatorsViewDisk(QWidget* parent) : VKMMenubarIndicatorsView(parent) {
  initVariables();
}

VKMMenubarIndicatorsViewDisk::VKMMenubarIndicatorsViewDisk(const QRectF& frame, QWidget* parent)
    : VKMMenubarIndicatorsView(parent) {
  setFrame(frame);
  initVariables();
}

void VKMMenubarIndicatorsViewDisk::awakeFromNib() {
  // An up arrow that exists is the sign that a constructor has done the set-up.
  if (!upArrow()) initVariables();
}

VKMMenubarIndicator* VKMMenubarIndicatorsViewDisk::newIndicator(const QRectF& frame) {
  return new VKMMenubarIndicatorDisk(frame);
}

void VKMMenubarIndicatorsViewDisk::initVariables() {
  // The shared set-up comes first, so the colours set below are the ones that last.
  VKMMenubarIndicatorsView::initVariables();
  const QColor label = tv::systemColors::label();
  setUpDownIconColor(label);
  setUpArrowColor(label);
  setDownArrowColor(label);
}
