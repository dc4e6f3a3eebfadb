#pragma once
#include "common/kit/VKMMatrix.h"

// The memory bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixMEM : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
