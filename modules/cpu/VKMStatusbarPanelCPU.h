#pragma once
// What the CPU module's two panels share: the user, system, idle and uptime
// rows, the history graphs with their cores mode, and the settings they follow.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMGraphMultiple.h"
#include "common/modules/VKMBlockPanel.h"
#include "modules/cpu/VKMCPUCores.h"
#include "modules/cpu/VKMCPUPanelSupport.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <atomic>

class VKMTextFieldCPU;

class VKMStatusbarPanelCPU : public VKMBlockPanel {
  Q_OBJECT
 public:
  ~VKMStatusbarPanelCPU() override;

  void awakeFromNib() override;
  void registerNotification();
  void showGraphDidChanged(const tv::Notification& n);
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void setCpuCoresInformation(const QVariantMap& info);
  void updateCoresDisplayed();
  // Fills the labels from modelData, on the main thread.
  void updateFields() override;
  // The four shared figures show "-".
  void clearView() override;
  QString floatToPercentageString(float fraction) const;
  QString componentToTimeString(const QVariant& components) const;

  bool isCPUGraphShown() const { return isGraphShown(); }
  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_.load(); }

  // Outlets.
  tv::TextField *userCPULabel = nullptr, *systemCPULabel = nullptr, *idleCPULabel = nullptr, *uptimeCPULabel = nullptr;
  QPointer<VKMGraphMultiple> cpuGraph;

 protected:
  // `top`: the space above the labels; `bottomWithoutGraph`: below them while
  // the graphs are hidden.
  VKMStatusbarPanelCPU(QWidget* parent, double top, double bottomWithoutGraph);

  // Makes the block of `rows` label rows with the four shared ones at its top.
  QWidget* buildBlock(VKMColor* colors, int rows);
  // Makes the graphs under the block and lays the panel out.
  void finishBuild(VKMColor* colors, VKMGraphArraysMultiple* graphs);
  static VKMTextFieldCPU* caption(QWidget* parent, const QString& key, const QRectF& frame, VKMColor* colors);
  // The panel's own rows beyond the shared four.
  virtual void updateMoreFields(const QVariantMap&) {}

 private:
  std::atomic<qint64> cpudisplayedcoretype_{0};
  VKMCPUCores cores_;
  QPointer<VKMColor> colors_;
};
