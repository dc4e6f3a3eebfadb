#pragma once
// The GPU module's menu-bar view: from left to right the value text, the
// three-letter name and one gauge, for the value type chosen in the settings
// (frame rate, video memory in use or utilisation of the chosen GPU). Display
// settings arrive as the module's notifications; values through modelData.
#include "common/kit/VKMGaugeStatusbarview.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <optional>

class VKMStatusbarviewGPU : public VKMGaugeStatusbarview {
  Q_OBJECT
 public:
  explicit VKMStatusbarviewGPU(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void updateView() override;

  // Notification handlers.
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void menuBarUnitTextRealTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void iconStatusDidChanged(const tv::Notification& n);
  void menuBarUnitTempDidChange(const tv::Notification& n);

  QString stringTemperature() const;
  // The gauge's percentage; none without a reading (the gauge stays empty).
  std::optional<double> gaugeValue() const;
  QString floatToPercentageString(float fraction) const;
  void updateFields();
  void updateBox();
  void updateGaugeColor() override;
  void updateTooltip();
  void resizeView();

  qint64 textUnitType() const { return textUnitType_.load(); }
  qint64 textRealTextUnitType() const { return textRealTextUnitType_.load(); }
  qint64 tempUnitType() const { return tempUnitType_.load(); }
  qint64 iconstatus() const { return iconstatus_.load(); }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_.load(); }

 private:
  std::atomic<qint64> iconstatus_{1};
  std::atomic<qint64> iconsSubItemsGeneral_{7};
  std::atomic<qint64> textUnitType_{0};
  std::atomic<qint64> textRealTextUnitType_{0};
  std::atomic<qint64> tempUnitType_{0};
};
