#pragma once
#include "common/kit/VKMPopUpButton.h"

// The disk bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonDisk : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
