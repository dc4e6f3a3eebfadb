/*
 * Declares the menu-bar row, its outlets and the settings it remembers. The outlets are set first,
 * then awakeFromNib wires them and subscribes, after which notifications and updateView drive the
 * row. Handlers write the atomic settings and queued blocks read them, so a block uses the latest
 * setting, not necessarily the one that queued it.
 */
#pragma once
// The CPU module's menu-bar view: from left to right the total use as text,
// the three-letter name, a row of gauges (whole processor, one per core, or
// the two clusters) and, while graphics monitoring is on, the card's badge.
// Display settings arrive as the module's notifications; values through
// modelData. Drawing and layout happen on the main queue.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeViewMultiple.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "modules/cpu/VKMCPUCores.h"
#include "modules/cpu/VKMMenuBarGFXGPU.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <atomic>

class VKMStatusbarview : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
  Q_PROPERTY(QVariantMap cpuCoresInformation READ cpuCoresInformation WRITE setCpuCoresInformation)
  Q_PROPERTY(qint64 gputype READ gputype WRITE setGputype)
 public:
  explicit VKMStatusbarview(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void updateView() override;
  QSize sizeHint() const override;

  // Outlets.
  VKMColor* colorObject() const { return colorObject_; }
  // Only stores the pointer; the colour binding is made in awakeFromNib, so an object set later is
  // not bound.
  void setColorObject(VKMColor* o) { colorObject_ = o; }
  VKMGaugeViewMultiple* gaugeView() const { return gaugeView_; }
  void setGaugeView(VKMGaugeViewMultiple* v) { gaugeView_ = v; }
  VKMMenuBarText* percentageLabel() const { return percentageLabel_; }
  void setPercentageLabel(VKMMenuBarText* v) { percentageLabel_ = v; }
  VKMModuleNameStatusBarView* label3LettersContainer() const { return label3LettersContainer_; }
  void setLabel3LettersContainer(VKMModuleNameStatusBarView* v) { label3LettersContainer_ = v; }
  VKMMenuBarGFXGPU* gfxGPUView() const { return gfxGPUView_; }
  void setGfxGPUView(VKMMenuBarGFXGPU* v) { gfxGPUView_ = v; }

  // Notification handlers.
  void iconStatusDidChanged(const tv::Notification& n);
  // Takes the gauge type less one in the notification's object.
  void menuBarGaugeDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void gfxGPUStatusDidChanged(const tv::Notification& n);

  QVariantMap cpuCoresInformation() const { return cores_.information(); }
  // Queues a rebuild of the gauges when cores_ returns true for the new information.
  void setCpuCoresInformation(const QVariantMap& info);
  qint64 gputype() const { return gputype_; }
  void setGputype(qint64 type);
  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);

  QString floatToPercentageString(float fraction) const;

  void updateCoresDisplayed();
  void updateFields();
  // Writes values and then colours to the gauges that exist; does nothing without a gauge view.
  void updateCPUBox();
  // Also recolours the badge from the label colour, even when there is no gauge view.
  void updateGaugeColor();
  void updateTooltip();
  // Has to follow a change to a part's visibility or text, or the row keeps its old layout.
  void resizeView();

  qint64 iconstatus() const { return iconstatus_.load(); }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_.load(); }
  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_.load(); }
  bool isgfxGPUUsed() const { return isgfxGPUUsed_.load(); }
  // The number of gauges the current mode calls for, which can differ from what gaugeView_ has
  // until the queued update runs.
  qint64 gaugeCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Guarded pointers: an outlet deleted elsewhere turns null, so check each one before calling it.
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGaugeViewMultiple> gaugeView_;
  QPointer<VKMMenuBarText> percentageLabel_;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer_;
  QPointer<VKMMenuBarGFXGPU> gfxGPUView_;

  // Zero moves the total from the label to the tooltip.
  std::atomic<qint64> iconstatus_{1};
  // A mask with one bit each for name, gauge and text.
  std::atomic<qint64> iconsSubItemsGeneral_{7};
  std::atomic<qint64> cpudisplayedcoretype_{0};
  // Held as the notification's value plus one.
  std::atomic<qint64> gaugeType_{2};
  std::atomic<bool> isgfxGPUUsed_{false};
  VKMCPUCores cores_;
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  bool awake_ = false;
  QColor dummyColor_;
  qint64 gputype_ = 0;
  QString tooltip_;
};
