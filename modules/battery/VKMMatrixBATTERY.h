#pragma once
#include "common/kit/VKMMatrix.h"

// The battery bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixBATTERY : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
