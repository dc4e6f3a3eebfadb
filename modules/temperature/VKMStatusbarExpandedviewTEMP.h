#pragma once
#include "modules/temperature/VKMStatusbarPanelTEMP.h"

// The temperature module's stand-alone panel: at most the chosen number of rows before it scrolls.
class VKMStatusbarExpandedviewTEMP : public VKMStatusbarPanelTEMP {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewTEMP(QWidget* parent = nullptr) : VKMStatusbarPanelTEMP(true, parent) {}
};
