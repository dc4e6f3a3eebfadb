#pragma once
#include "common/kit/VKMPopUpButton.h"

// The Bluetooth bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonBT : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
