#pragma once
#include "common/kit/VKMButton.h"

// The temperature bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonTEMP : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
