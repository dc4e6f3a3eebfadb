#pragma once
#include "common/kit/VKMMatrix.h"

// The GPU bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixGPU : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
