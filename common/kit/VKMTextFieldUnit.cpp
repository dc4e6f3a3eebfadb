/*
 * Strips a text field down to a static label while constructing it.
 */
#include "common/kit/VKMTextFieldUnit.h"

VKMTextFieldUnit::VKMTextFieldUnit(const QRectF& frame, QWidget* parent) : tv::TextField(parent) {
  setFrame(frame);
  setEditable(false);
  setBordered(false);
  setBezeled(false);
  setDrawsBackground(false);
}
