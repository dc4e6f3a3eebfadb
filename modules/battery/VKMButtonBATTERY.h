#pragma once
#include "common/kit/VKMButton.h"

// The battery bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonBATTERY : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
