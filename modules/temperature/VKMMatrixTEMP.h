#pragma once
#include "common/kit/VKMMatrix.h"

// The temperature bundle's own VKMMatrix, so its texts come from this bundle's table.
class VKMMatrixTEMP : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
