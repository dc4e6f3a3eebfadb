#pragma once
// What the memory module's two panels share: the four figures whose titles
// follow the label style (pressure, app memory, wired, compressed; or free,
// inactive, wired, active), the history graph of the display choice and the
// settings they follow. The labels sit `labelBottomConstraint` points above
// the panel's bottom edge: room for the graph while it shows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMPanelLabels.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/TextField.h"

#include <QPointer>

class VKMStatusbarPanelMEM : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 270;
  static constexpr double kGraphRoom = VKMPanelBlock::kGraphRoom;
  ~VKMStatusbarPanelMEM() override;

  void awakeFromNib() override;
  void registerNotification();
  void showMEMGraphDidChanged(const tv::Notification& n);
  void oldSchoolNewSchool(const tv::Notification& n);
  void updateView() override;
  void updateLabelTitles();
  // Fills the value labels from modelData.
  void updateFields();

  double labelBottomConstraint() const { return block_.bottom(); }
  void setLabelBottomConstraint(double points);
  bool isCPUGraphShown() const { return isCPUGraphShown_; }
  bool isOldSchool() const { return isOldSchool_; }

  // Outlets.
  tv::TextField *pressureMemLabel = nullptr, *appMemLabel = nullptr, *wiredLabel = nullptr,
                *compressedMemLabel = nullptr;
  tv::TextField *pressureMemLabelTitle = nullptr, *appMemLabelTitle = nullptr, *wiredLabelTitle = nullptr,
                *compressedMemLabelTitle = nullptr;
  QPointer<VKMGraph> cpuGraph;

 protected:
  static constexpr double kRow = VKMPanelBlock::kRow;
  // `top`: the space above the labels; `bottomWithoutGraph`: below them while
  // the graph is hidden.
  VKMStatusbarPanelMEM(QWidget* parent, double top, double bottomWithoutGraph);

  // Makes the block of `rows` label rows with the four shared ones at its top.
  QWidget* buildBlock(VKMColor* colors, int rows);
  // Makes the graph under the block, drawing `history`, and lays the panel out.
  void finishBuild(VKMColor* colors, VKMGraphDataSource* history);
  // The y-up origin of a row of the block, counted from its top.
  double rowY(int row) const;
  tv::TextField* caption(QWidget* parent, const QString& key, const QRectF& frame, VKMColor* colors) const;
  // The panel's own figures beyond the shared four.
  virtual void updateMoreFields(const QVariantMap&) {}

 private:
  void relayout();

  VKMPanelBlock block_;
  bool isCPUGraphShown_ = false;
  bool isOldSchool_ = false;
};
