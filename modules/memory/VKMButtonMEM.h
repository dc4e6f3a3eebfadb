#pragma once
#include "common/kit/VKMButton.h"

// The memory bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonMEM : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
