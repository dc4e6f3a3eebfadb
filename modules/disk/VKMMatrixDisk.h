#pragma once
#include "common/kit/VKMMatrix.h"

// The disk bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixDisk : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
