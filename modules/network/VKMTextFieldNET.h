#pragma once
#include "common/kit/VKMTextField.h"

// Localised from the network module's own table.
class VKMTextFieldNET : public VKMTextField {
  Q_OBJECT
 public:
  using VKMTextField::VKMTextField;
};
