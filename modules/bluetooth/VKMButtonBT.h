#pragma once
#include "common/kit/VKMButton.h"

// The Bluetooth bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonBT : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
