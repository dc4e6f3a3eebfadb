#pragma once
// The widget's overview tile: the total use as text and as a ring, red while
// the processor (or, in the per-core modes, the last core examined) is above 70%.
#include "common/modules/VKMGenericOverviewView.h"
#include "modules/cpu/VKMCPUCores.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>

class VKMStatusbarOverviewView : public VKMGenericOverviewView {
  Q_OBJECT
 public:
  explicit VKMStatusbarOverviewView(QWidget* parent = nullptr);
  ~VKMStatusbarOverviewView() override;

  void awakeFromNib() override;
  void registerNotification();
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void setCpuCoresInformation(const QVariantMap& info);
  void updateView() override;
  void updateFields();
  void updateGaugeColor();
  QString floatToPercentageString(float fraction) const;
  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_.load(); }

 private:
  std::atomic<qint64> cpudisplayedcoretype_{0};
  VKMCPUCores cores_;
};
