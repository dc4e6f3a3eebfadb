#pragma once
#include "common/kit/VKMTextField.h"

// The fans bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldFans : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
