#pragma once
// The CPU module's panel in the combined window: user, system and idle
// shares, uptime and, when the setting is on, the history graphs.
#include "modules/cpu/VKMStatusbarPanelCPU.h"

class VKMStatusbarCompactview : public VKMStatusbarPanelCPU {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactview(QWidget* parent = nullptr);

  // Makes the labels, rows and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs);

  QPointer<VKMColor> colorObject;
};
