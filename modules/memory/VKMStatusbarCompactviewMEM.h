#pragma once
// The memory panel in the combined window: the four figures of the label
// style and, when the setting is on, the history graph.
#include "modules/memory/VKMStatusbarPanelMEM.h"

class VKMStatusbarCompactviewMEM : public VKMStatusbarPanelMEM {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewMEM(QWidget* parent = nullptr);

  // Makes the labels and the graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);
};
