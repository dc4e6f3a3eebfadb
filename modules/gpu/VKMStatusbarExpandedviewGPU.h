#pragma once
// The GPU panel of the module's own window (also the expanded today view).
#include "modules/gpu/VKMStatusbarPanelGPU.h"

class VKMStatusbarExpandedviewGPU : public VKMStatusbarPanelGPU {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewGPU(QWidget* parent = nullptr) : VKMStatusbarPanelGPU(parent) {}
};
