#pragma once
#include "common/kit/VKMTextField.h"

// The disk bundle's own VKMTextField, so its texts come from this bundle's table.
class VKMTextFieldDisk : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
