#pragma once
#include "common/kit/VKMMatrix.h"

// The CPU bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixCPU : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
