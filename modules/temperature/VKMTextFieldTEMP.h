#pragma once
#include "common/kit/VKMTextField.h"

// The temperature bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldTEMP : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
