/*
 * Keeps a menu-bar row of text, name, gauges and graphics badge in step with the model and the
 * settings. awakeFromNib sets the starting state and subscribes; each handler stores its setting
 * in an atomic and queues the visible change on the main queue. updateView refreshes text, gauges,
 * tooltip and badge type, and resizeView lays the row out from the current settings. Gauge colour
 * depends on both the load and the colour object, so a change in either leads to updateGaugeColor.
 */
#include "modules/cpu/VKMStatusbarview.h"

#include "common/kit/YRFormat.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"

#include <QPaintEvent>

namespace {

// System red at 80% opacity, for a gauge whose share is above 0.7.
QColor alertRed() {
  QColor red = tv::systemColors::red();
  red.setAlphaF(0.8f);
  return red;
}

}  // namespace

VKMStatusbarview::VKMStatusbarview(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

QSize VKMStatusbarview::sizeHint() const { return size(); }

void VKMStatusbarview::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  cores_.readEfficiencyCluster();
  awake_ = true;
  updateCoresDisplayed();
  // The outlets must be set by now, since the gauges, badge and name container are handed over as
  // they stand.
  bindStatusColors(colorObject_, {gaugeView_, gfxGPUView_}, "dummyColor", label3LettersContainer_,
                   QStringLiteral("cpu"));
  gaugeType_.store(2);
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
  // The badge stays hidden until a graphics status notification with a non-zero object arrives.
  if (gfxGPUView_) gfxGPUView_->setHidden(true);
  isgfxGPUUsed_.store(false);

  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, cpu::kIconStatusChanged, [this](const tv::Notification& n) { iconStatusDidChanged(n); });
  center.addObserver(this, cpu::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, cpu::kIconSubItemsChanged,
                     [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
  center.addObserver(this, cpu::kCoresDisplayed,
                     [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
  center.addObserver(this, cpu::kGFXGPUStatusChanged,
                     [this](const tv::Notification& n) { gfxGPUStatusDidChanged(n); });
}

void VKMStatusbarview::iconStatusDidChanged(const tv::Notification& n) {
  iconstatus_.store(n.object.toLongLong());
  tv::dispatch::mainAsync(this, [this] { updateFields(); });
}

void VKMStatusbarview::menuBarGaugeDidChange(const tv::Notification& n) {
  // The setting runs one below the gauge type: object 1 gives type 2, the same as the starting
  // type.
  gaugeType_.store(n.object.toLongLong() + 1);
  tv::dispatch::mainAsync(this, [this] {
    if (gaugeView_) gaugeView_->setGaugeDefinedType(static_cast<int>(gaugeType_.load()));
    updateView();
    resizeView();
  });
}

void VKMStatusbarview::iconSubItemsDidChanged(const tv::Notification& n) {
  iconsSubItemsGeneral_.store(n.object.toLongLong());
  tv::dispatch::mainAsync(this, [this] {
    // Each part is paired with its bit in the mask. resizeView tests the same bits, so a new part
    // has to be added in both places.
    showSubItems(iconsSubItemsGeneral_.load(), {{label3LettersContainer_, cpu::kSubItemName},
                                                 {gaugeView_, cpu::kSubItemGauge},
                                                 {percentageLabel_, cpu::kSubItemText}});
    updateFields();
  });
}

void VKMStatusbarview::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_.store(n.object.toLongLong());
  updateCoresDisplayed();
}

void VKMStatusbarview::gfxGPUStatusDidChanged(const tv::Notification& n) {
  isgfxGPUUsed_.store(n.object.toLongLong() != 0);
  tv::dispatch::mainAsync(this, [this] {
    if (gfxGPUView_) gfxGPUView_->setHidden(!isgfxGPUUsed_.load());
    // The row needs a new layout because resizeView counts the badge only while this flag is set.
    resizeView();
  });
}

void VKMStatusbarview::setCpuCoresInformation(const QVariantMap& info) {
  if (cores_.setInformation(info)) updateCoresDisplayed();
}

void VKMStatusbarview::setGputype(qint64 type) {
  gputype_ = type;
  if (gfxGPUView_) gfxGPUView_->setGputype(type);
}

void VKMStatusbarview::setDummyColor(const QColor& color) {
  // The stored colour is not used for drawing here; setting it serves to recolour the row from the
  // colour object.
  dummyColor_ = color;
  updateGaugeColor();
}

qint64 VKMStatusbarview::gaugeCount() const { return cores_.count(cpudisplayedcoretype_.load()); }

void VKMStatusbarview::updateCoresDisplayed() {
  tv::dispatch::mainAsync(this, [this] {
    const qint64 count = gaugeCount();
    // A negative count leaves the gauges as they are, but the row is still laid out.
    if (count >= 0 && gaugeView_) {
      gaugeView_->setNumberOfGauges(count);
      // A row's first build takes no settings: give the new gauges the row's.
      gaugeView_->setGaugeDefinedType(static_cast<int>(gaugeType_.load()));
      // Assigning the colour to itself pushes it to gauges that have just been made.
      gaugeView_->setOuterColor(gaugeView_->outerColor());
      // New gauges also need values and inner colours now, without waiting for the next
      // updateView.
      updateCPUBox();
    }
    resizeView();
  });
}

QString VKMStatusbarview::floatToPercentageString(float f) const {
  // A share of 0.426 becomes 42.6 and, with no decimals, 43%, written in the locale's manner.
  return YRFormat::numberLocale().toString(static_cast<double>(f) * 100.0, 'f', 0) + u'%';
}

void VKMStatusbarview::updateView() {
  if (isHidden()) return;
  tv::dispatch::mainAsync(this, [this] {
    updateFields();
    updateCPUBox();
    updateTooltip();
    if (gfxGPUView_ && !gfxGPUView_->isHidden()) gfxGPUView_->setGputype(gputype_);
  });
}

void VKMStatusbarview::updateFields() {
  const QVariantMap data = modelData();
  const float total = VKMCPUCores::total(data);
  if (percentageLabel_) {
    if (iconstatus_.load() != 0) {
      const QString text = floatToPercentageString(total);
      if (percentageLabel_->textString() != text) percentageLabel_->setTextString(text);
    } else {
      percentageLabel_->setTextString(QStringLiteral(""));
    }
  }
  resizeView();
}

void VKMStatusbarview::updateCPUBox() {
  if (!gaugeView_) return;
  const QVariantMap data = modelData();
  const qint64 mode = cpudisplayedcoretype_.load();
  // The count comes from the view itself and not from gaugeCount, so the loop stays within the
  // gauges that exist even if the mode has changed and the rebuild is still queued.
  const qint64 n = gaugeView_->numberOfGauges();
  for (qint64 i = 0; i < n; ++i) gaugeView_->currentValue(cores_.share(data, mode, i) * 100.0f, i);
  updateGaugeColor();
}

void VKMStatusbarview::updateGaugeColor() {
  const QColor label = applyStatusLabelColor(colorObject_, percentageLabel_, label3LettersContainer_);
  if (gfxGPUView_) gfxGPUView_->setInnerColor(label);
  if (!gaugeView_) return;
  const QVariantMap data = modelData();
  const QColor red = alertRed();
  const qint64 mode = cpudisplayedcoretype_.load();
  const qint64 n = gaugeView_->numberOfGauges();
  // The limit is strict and applies to each gauge alone: a share of 0.75 is red, one of 0.65 takes
  // the label colour.
  for (qint64 i = 0; i < n; ++i) gaugeView_->innerColor(cores_.share(data, mode, i) > 0.7f ? red : label, i);
}

void VKMStatusbarview::updateTooltip() {
  QString tip;
  // The total goes into the tooltip only while the label does not carry it; otherwise the empty
  // tip clears an old one.
  if (iconstatus_.load() == 0) {
    const QVariantMap data = modelData();
    tip = VKMLoc(QStringLiteral("CPU Usage")) + QStringLiteral(": ") +
          floatToPercentageString(VKMCPUCores::total(data));
  }
  if (tip != toolTip()) setToolTip(tip);
}

void VKMStatusbarview::resizeView() {
  // Loaded once, so that the parts are all laid out from the same setting.
  const qint64 mask = iconsSubItemsGeneral_.load();
  layOutRow(paddingLeft_,
            {{percentageLabel_, mask & cpu::kSubItemText}, {label3LettersContainer_, mask & cpu::kSubItemName},
             gaugePart(gaugeView_, mask & cpu::kSubItemGauge), gaugePart(gfxGPUView_, isgfxGPUUsed_.load())},
            paddingRight_);
}

void VKMStatusbarview::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject_) colorObject_->refreshColorForView(this);
}
