#pragma once
#include "common/kit/VKMPopUpButton.h"

// Localised from the network module's own table.
class VKMPopUpButtonNET : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
