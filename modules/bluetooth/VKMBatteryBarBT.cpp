/*
 * Sets up the base bar's alert once and answers every later level colour by applying green again.
 */
#include "modules/bluetooth/VKMBatteryBarBT.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Color.h"

TV_REGISTER_CLASS(VKMBatteryBarBT)

VKMBatteryBarBT::VKMBatteryBarBT(QWidget* parent) : VKMBatteryBar(parent) {
  setAlertAlpha(0.65f);
  setIsProgressHasAlertColor(true);
  VKMBatteryBar::setInnerColor(tv::systemColors::green());
}

void VKMBatteryBarBT::setInnerColor(const QColor& color) {
  // Kept so that the innerColor property, which the device row binds, reads back the colour it was
  // given.
  given_ = color;
  VKMBatteryBar::setInnerColor(tv::systemColors::green());
}
