#pragma once
#include "common/kit/VKMTextField.h"

// The Bluetooth bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldBT : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
