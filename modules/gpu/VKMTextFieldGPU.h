#pragma once
#include "common/kit/VKMTextField.h"

// The GPU bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldGPU : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
