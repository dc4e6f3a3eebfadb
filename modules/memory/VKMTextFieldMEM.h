#pragma once
#include "common/kit/VKMTextField.h"

// The memory bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldMEM : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
