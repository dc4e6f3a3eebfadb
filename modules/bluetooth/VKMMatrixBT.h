#pragma once
#include "common/kit/VKMMatrix.h"

// The Bluetooth bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixBT : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
