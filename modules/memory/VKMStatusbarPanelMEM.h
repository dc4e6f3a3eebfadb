#pragma once
// What the memory module's two panels share: the four figures whose titles
// follow the label style (pressure, app memory, wired, compressed; or free,
// inactive, wired, active), the history graph of the display choice and the
// settings they follow. The labels sit `labelBottomConstraint` points above
// the panel's bottom edge: room for the graph while it shows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/modules/VKMBlockPanel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/TextField.h"

#include <QPointer>

class VKMStatusbarPanelMEM : public VKMBlockPanel {
  Q_OBJECT
 public:
  ~VKMStatusbarPanelMEM() override;

  void awakeFromNib() override;
  void registerNotification();
  void showMEMGraphDidChanged(const tv::Notification& n);
  void oldSchoolNewSchool(const tv::Notification& n);
  void updateLabelTitles();
  // Fills the value labels from modelData.
  void updateFields() override;
  // The four shared figures show "-".
  void clearView() override;

  bool isCPUGraphShown() const { return isGraphShown(); }
  bool isOldSchool() const { return isOldSchool_; }

  // Outlets.
  tv::TextField *pressureMemLabel = nullptr, *appMemLabel = nullptr, *wiredLabel = nullptr,
                *compressedMemLabel = nullptr;
  tv::TextField *pressureMemLabelTitle = nullptr, *appMemLabelTitle = nullptr, *wiredLabelTitle = nullptr,
                *compressedMemLabelTitle = nullptr;
  QPointer<VKMGraph> cpuGraph;

 protected:
  // `top`: the space above the labels; `bottomWithoutGraph`: below them while
  // the graph is hidden.
  VKMStatusbarPanelMEM(QWidget* parent, double top, double bottomWithoutGraph);

  // Makes the block of `rows` label rows with the four shared ones at its top.
  QWidget* buildBlock(VKMColor* colors, int rows);
  // Makes the graph under the block, drawing `history`, and lays the panel out.
  void finishBuild(VKMColor* colors, VKMGraphDataSource* history);
  tv::TextField* caption(QWidget* parent, const QString& key, const QRectF& frame, VKMColor* colors) const;
  // The panel's own figures beyond the shared four.
  virtual void updateMoreFields(const QVariantMap&) {}

 private:
  bool isOldSchool_ = false;
};
