#pragma once
// The GPU module's overview tile: the value of the menu-bar view's type as
// text over a ring gauge.
#include "common/modules/VKMGenericOverviewView.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <optional>

class VKMStatusbarOverviewViewGPU : public VKMGenericOverviewView {
  Q_OBJECT
 public:
  explicit VKMStatusbarOverviewViewGPU(QWidget* parent = nullptr);
  ~VKMStatusbarOverviewViewGPU() override;

  void awakeFromNib() override;
  void updateView() override;
  void updateFields();

  void menuBarUnitTextDidChange(const tv::Notification& n);
  void menuBarUnitRealTextDidChange(const tv::Notification& n);
  void menuBarUnitTempDidChange(const tv::Notification& n);

  QString stringTemperature() const;
  // The gauge's percentage; none without a reading (the gauge stays empty).
  std::optional<double> gaugeValue() const;
  QString floatToPercentageString(float fraction) const;

  qint64 textUnitType() const { return textUnitType_.load(); }
  qint64 textRealTextUnitType() const { return textRealTextUnitType_.load(); }
  qint64 tempUnitType() const { return tempUnitType_.load(); }
  qint64 iconstatus() const { return iconstatus_; }

 private:
  std::atomic<qint64> textUnitType_{0};
  std::atomic<qint64> textRealTextUnitType_{0};
  std::atomic<qint64> tempUnitType_{0};
  qint64 iconstatus_ = 1;
};
