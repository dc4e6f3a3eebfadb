#pragma once
#include "common/kit/VKMButton.h"

// The fans bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonFans : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
