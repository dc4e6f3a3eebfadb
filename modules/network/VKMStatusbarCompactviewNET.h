#pragma once
#include "modules/network/VKMStatusbarPanelNET.h"

// The panel in the combined window: addresses, rates, totals, the interface
// pop-up and the optional graph.
class VKMStatusbarCompactviewNET : public VKMStatusbarPanelNET {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewNET(QWidget* parent = nullptr) : VKMStatusbarPanelNET(false, parent) {}
};
