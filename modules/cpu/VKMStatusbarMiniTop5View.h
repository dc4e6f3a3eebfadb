/*
 * Declares a small process list whose updateView tests visibility before calling updateFields,
 * which does not test it.
 */
#pragma once
// The widget's top-five view: the five busiest processes.
#include "common/kit/VKMColor.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/cpu/VKMCPUPanelSupport.h"

#include <QPointer>

class VKMStatusbarMiniTop5View : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  explicit VKMStatusbarMiniTop5View(QWidget* parent = nullptr);

  void buildContent(VKMColor* colors);
  // The empty override means that any waking work in the base class is not run.
  void awakeFromNib() override {}
  void updateView() override;
  void updateFields();

  QList<cpu::ProcessRow> procRows;
  QPointer<VKMColor> colorObject;
};
