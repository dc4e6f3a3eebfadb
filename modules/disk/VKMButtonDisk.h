#pragma once
#include "common/kit/VKMButton.h"

// The disk bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonDisk : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
