#pragma once
#include "platform/gui/View.h"

// A plain container of the temperature nib; it draws nothing of its own.
class VKMSensorsCombinedView : public tv::View {
  Q_OBJECT
 public:
  using tv::View::View;
};
