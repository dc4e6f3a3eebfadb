#pragma once
#include "common/kit/VKMMatrix.h"

// The fans bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixFans : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
