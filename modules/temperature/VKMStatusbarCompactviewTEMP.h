#pragma once
#include "modules/temperature/VKMStatusbarPanelTEMP.h"

// The temperature module's combined window's panel: every row.
class VKMStatusbarCompactviewTEMP : public VKMStatusbarPanelTEMP {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewTEMP(QWidget* parent = nullptr) : VKMStatusbarPanelTEMP(false, parent) {}
};
