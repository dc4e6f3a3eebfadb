#pragma once
#include "common/kit/VKMMenubarIndicator.h"

// The disk module's own activity glyph: the shared glyph under the disk
// module's name (the volume rows and the menu-bar pair make these).
class VKMMenubarIndicatorDisk : public VKMMenubarIndicator {
  Q_OBJECT
 public:
  using VKMMenubarIndicator::VKMMenubarIndicator;
};
