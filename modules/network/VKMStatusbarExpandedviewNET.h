#pragma once
#include "modules/network/VKMStatusbarPanelNET.h"

// The module's own panel: the compact panel's figures plus subnet mask,
// router, hardware address and two DNS servers.
class VKMStatusbarExpandedviewNET : public VKMStatusbarPanelNET {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewNET(QWidget* parent = nullptr) : VKMStatusbarPanelNET(true, parent) {}
};
