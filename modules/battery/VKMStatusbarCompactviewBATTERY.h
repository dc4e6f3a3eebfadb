#pragma once
// The battery panel in the combined window: the battery field set and, when
// the setting is on, the charge-history graph.
#include "modules/battery/VKMStatusbarPanelBATTERY.h"

class VKMStatusbarCompactviewBATTERY : public VKMStatusbarPanelBATTERY {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewBATTERY(QWidget* parent = nullptr);

  // Makes the labels, bars and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);
};
