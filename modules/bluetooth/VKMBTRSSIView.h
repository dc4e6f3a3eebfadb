#pragma once
#include "platform/gui/View.h"

// A signal view that draws only what its base draws; nothing creates one.
class VKMBTRSSIView : public tv::View {
  Q_OBJECT
 public:
  using tv::View::View;
};
