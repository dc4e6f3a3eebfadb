#pragma once
// A plain label for views that build their labels in code: not editable, no
// border, no bezel, no background.
#include "platform/gui/TextField.h"

class VKMTextFieldUnit : public tv::TextField {
  Q_OBJECT
 public:
  explicit VKMTextFieldUnit(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
};
