#pragma once
#include "common/kit/VKMPopUpButton.h"

// The temperature bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonTEMP : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
