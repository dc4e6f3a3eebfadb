#include "modules/cpu/VKMStatusbarview.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"

#include <QPaintEvent>

namespace {

float fraction(const QVariantMap& data, const QString& key) { return data.value(key).toFloat(); }

QString indexed(const char* format, qint64 i) { return QString::fromLatin1(format) + QString::number(i); }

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
  hasEfficiencyCluster_ = YRSystemInfo::hasEfficiencyCluster();
  awake_ = true;
  updateCoresDisplayed();
  bindStatusColors(colorObject_, {gaugeView_, gfxGPUView_}, "dummyColor", label3LettersContainer_,
                   QStringLiteral("cpu"));
  gaugeType_.store(2);
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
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
    resizeView();
  });
}

void VKMStatusbarview::setCpuCoresInformation(const QVariantMap& info) {
  const qint64 logical = info.value(QStringLiteral("logicalcpu")).toLongLong();
  cpuCoresInformation_ = info;
  const bool changed = logical != numberOfLogicalCores_;
  numberOfLogicalCores_ = logical;
  numberOfPhysicalCores_ = info.value(QStringLiteral("physicalcpu")).toLongLong();
  if (changed) updateCoresDisplayed();
}

void VKMStatusbarview::setGputype(qint64 type) {
  gputype_ = type;
  if (gfxGPUView_) gfxGPUView_->setGputype(type);
}

void VKMStatusbarview::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  updateGaugeColor();
}

qint64 VKMStatusbarview::gaugeCount() const {
  switch (cpudisplayedcoretype_.load()) {
    case 0:
      return 1;
    case 1:
      return hasEfficiencyCluster_ ? 2 : numberOfPhysicalCores_;
    case 2:
      return numberOfLogicalCores_;
    default:
      return -1;  // keep the row as it is
  }
}

void VKMStatusbarview::updateCoresDisplayed() {
  tv::dispatch::mainAsync(this, [this] {
    const qint64 count = gaugeCount();
    if (count >= 0 && gaugeView_) {
      gaugeView_->setNumberOfGauges(count);
      // A row's first build takes no settings: give the new gauges the row's.
      gaugeView_->setGaugeDefinedType(static_cast<int>(gaugeType_.load()));
      gaugeView_->setOuterColor(gaugeView_->outerColor());
      updateCPUBox();
    }
    resizeView();
  });
}

QString VKMStatusbarview::floatToPercentageString(float f) const {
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
  const float total = fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU"));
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

float VKMStatusbarview::gaugeFraction(const QVariantMap& data, qint64 i) const {
  switch (cpudisplayedcoretype_.load()) {
    case 0:
      return fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU"));
    case 1:
      if (hasEfficiencyCluster_)
        return fraction(data, i == 0 ? QStringLiteral("CPUsEfficiency") : QStringLiteral("CPUsPeformance"));
      return fraction(data, indexed("userCPUPhy", i)) + fraction(data, indexed("systemCPUPhy", i));
    case 2:
      return fraction(data, indexed("userCPUAll", i)) + fraction(data, indexed("systemCPUAll", i));
    default:
      return 0;
  }
}

void VKMStatusbarview::updateCPUBox() {
  if (!gaugeView_) return;
  const QVariantMap data = modelData();
  const qint64 n = gaugeView_->numberOfGauges();
  for (qint64 i = 0; i < n; ++i) gaugeView_->currentValue(gaugeFraction(data, i) * 100.0f, i);
  updateGaugeColor();
}

void VKMStatusbarview::updateGaugeColor() {
  const QColor label = applyStatusLabelColor(colorObject_, percentageLabel_, label3LettersContainer_);
  if (gfxGPUView_) gfxGPUView_->setInnerColor(label);
  if (!gaugeView_) return;
  const QVariantMap data = modelData();
  const QColor red = alertRed();
  const qint64 n = gaugeView_->numberOfGauges();
  for (qint64 i = 0; i < n; ++i) gaugeView_->innerColor(gaugeFraction(data, i) > 0.7f ? red : label, i);
}

void VKMStatusbarview::updateTooltip() {
  QString tip;
  if (iconstatus_.load() == 0) {
    const QVariantMap data = modelData();
    tip = VKMLoc(QStringLiteral("CPU Usage")) + QStringLiteral(": ") +
          floatToPercentageString(fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU")));
  }
  if (tip != toolTip()) setToolTip(tip);
}

void VKMStatusbarview::resizeView() {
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
