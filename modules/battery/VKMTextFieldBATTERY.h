#pragma once
#include "common/kit/VKMTextField.h"

// The battery bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldBATTERY : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
