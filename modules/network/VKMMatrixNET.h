#pragma once
#include "common/kit/VKMMatrix.h"

// Localised from the network module's own table.
class VKMMatrixNET : public VKMMatrix {
  Q_OBJECT
 public:
  using VKMMatrix::VKMMatrix;
};
