#pragma once
#include "common/kit/VKMButton.h"

// Localised from the network module's own table.
class VKMButtonNET : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
