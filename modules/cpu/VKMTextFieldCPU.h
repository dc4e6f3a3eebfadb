#pragma once
#include "common/kit/VKMTextField.h"

// The CPU bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldCPU : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
