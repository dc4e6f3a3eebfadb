#pragma once
// The CPU module's panel in the combined window: user, system and idle
// shares, uptime and, when the setting is on, the history graphs.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMGraphMultiple.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/cpu/VKMCPUPanelSupport.h"
#include "platform/core/NotificationCenter.h"

#include <QLabel>
#include <QPointer>
#include <atomic>

class VKMStatusbarCompactview : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 270;

  explicit VKMStatusbarCompactview(QWidget* parent = nullptr);
  ~VKMStatusbarCompactview() override;

  // Makes the labels, rows and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs);

  void awakeFromNib() override;
  void registerNotification();
  void showGraphDidChanged(const tv::Notification& n);
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void setCpuCoresInformation(const QVariantMap& info);
  void updateCoresDisplayed();
  void updateView() override;
  void updateFields();
  QString floatToPercentageString(float fraction) const;
  QString componentToTimeString(const QVariant& components) const;

  // The distance of the labels above the panel's bottom edge.
  double labelBottomConstraint() const { return labelBottomConstraint_; }
  void setLabelBottomConstraint(double points);
  bool isCPUGraphShown() const { return isCPUGraphShown_; }
  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_.load(); }

  // Outlets.
  tv::TextField *userCPULabel = nullptr, *systemCPULabel = nullptr, *idleCPULabel = nullptr,
                *uptimeCPULabel = nullptr;
  QPointer<VKMGraphMultiple> cpuGraph;
  QPointer<VKMColor> colorObject;

 private:
  void relayout();
  qint64 graphCount() const;

  double labelBottomConstraint_ = 6;
  bool isCPUGraphShown_ = false;
  std::atomic<qint64> cpudisplayedcoretype_{0};
  qint64 numberOfLogicalCores_ = 1;
  qint64 numberOfPhysicalCores_ = 1;
  bool isARM_ = false;
  QVariantMap cpuCoresInformation_;
  QPointer<VKMColor> colors_;
  QPointer<QWidget> labels_;  // the block of labels and rows
};
