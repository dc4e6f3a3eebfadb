#pragma once
#include "common/kit/VKMPopUpButton.h"

// The fans bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonFans : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
