#include "modules/network/VKMStatusbarviewNET.h"

#include "common/kit/YRFormat.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

#include <algorithm>

TV_REGISTER_CLASS(VKMStatusbarviewNET)

namespace {
// A power below the floor still shows: any traffic colours the arrow a little.
float power(float rate, float highest) {
  const float p = highest != 0 ? rate / highest : 0.0f;
  return (p != 0 && p < 0.2f) ? 0.2f : p;
}
}  // namespace

VKMStatusbarviewNET::VKMStatusbarviewNET(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMStatusbarviewNET::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject, {gaugeView}, "upDownIconColor", label3LettersContainer, QStringLiteral("net"));
  if (gaugeView) {
    gaugeView->setGaugeDefinedType(4);
    gaugeView->setGraphDefinedType(1);
    gaugeView->setIsMaxValueDynamic(true);
  }
  registerNotification();
}

void VKMStatusbarviewNET::registerNotification() {
  auto& c = tv::NotificationCenter::defaultCenter();
  c.addObserver(this, net::kArrowStatusChanged, [this](const tv::Notification& n) { arrowColorStatusDidChanged(n); });
  c.addObserver(this, net::kArrowColorDOWN, [this](const tv::Notification& n) { arrowDOWNDidChangeColor(n); });
  c.addObserver(this, net::kArrowColorUP, [this](const tv::Notification& n) { arrowUPDidChangeColor(n); });
  c.addObserver(this, net::kArrowStyleDidChanged, [this](const tv::Notification& n) { indicatorStyleDidChanged(n); });
  c.addObserver(this, net::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  c.addObserver(this, net::kIconSubItemsChanged, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
  c.addObserver(this, net::kMenuBarUnitTraffic,
                [this](const tv::Notification& n) { menuBarUnitTrafficDidChange(n); });
}

void VKMStatusbarviewNET::arrowColorStatusDidChanged(const tv::Notification& n) {
  const int mode = static_cast<int>(n.object.toLongLong());
  if (!upDownView) return;
  upDownView->setIsUsingColoredUPArrow(mode);
  upDownView->setIsUsingColoredDOWNArrow(mode);
}

void VKMStatusbarviewNET::arrowDOWNDidChangeColor(const tv::Notification& n) {
  const QColor color = n.object.value<QColor>();
  if (gaugeView) gaugeView->setInnerColor(color);
  if (upDownView) upDownView->setDownArrowColor(color);
}

void VKMStatusbarviewNET::arrowUPDidChangeColor(const tv::Notification& n) {
  const QColor color = n.object.value<QColor>();
  if (gaugeView) gaugeView->setInnerColor2(color);
  if (upDownView) upDownView->setUpArrowColor(color);
}

void VKMStatusbarviewNET::indicatorStyleDidChanged(const tv::Notification& n) {
  if (upDownView) upDownView->setIndicatorShape(static_cast<int>(n.object.toLongLong()));
  resizeView();
}

void VKMStatusbarviewNET::menuBarGaugeDidChange(const tv::Notification& n) {
  // The pop-up's tag is the graph type itself.
  if (gaugeView) gaugeView->setGraphDefinedType(static_cast<int>(n.object.toLongLong()));
  updateView();
  resizeView();
}

void VKMStatusbarviewNET::iconSubItemsDidChanged(const tv::Notification& n) {
  const qint64 mask = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this, mask] {
    iconsSubItemsGeneral_ = mask;
    showSubItems(mask, {{label3LettersContainer, net::kSubItemName},
                        {gaugeView, net::kSubItemGauge},
                        {upDownTextView, net::kSubItemText},
                        {upDownView, net::kSubItemIndicators}});
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewNET::menuBarUnitTrafficDidChange(const tv::Notification& n) {
  isUsingBits_ = n.object.toLongLong() != 0;  // the texts follow on the next refresh
}

void VKMStatusbarviewNET::setUpDownIconColor(const QColor& color) {
  upDownIconColor_ = color;
  if (upDownView) upDownView->setUpDownIconColor(color);
  updateupDownIcon();
}

void VKMStatusbarviewNET::setDownloadColorPower(float p) {
  downloadColorPower_ = p;
  if (upDownView) upDownView->setDownloadColorPower(p);
}

void VKMStatusbarviewNET::setUploadColorPower(float p) {
  uploadColorPower_ = p;
  if (upDownView) upDownView->setUploadColorPower(p);
}

void VKMStatusbarviewNET::updateupDownIcon() {
  const double alpha = statusTextAlpha(colorObject);
  if (upDownView) upDownView->setAlphaValue(alpha);
  if (upDownTextView) {
    upDownTextView->setAlphaValue(alpha);
    const QColor text = upDownIconColor_;
    for (tv::TextField* f : {upDownTextView->textFieldUp(), upDownTextView->textFieldDown()})
      if (f && text.isValid() && f->textColor() != text) f->setTextColor(text);
  }
}

void VKMStatusbarviewNET::updateView() {
  if (isHidden()) return;
  updateFields();
  updateGauge();
  updateMaxs();
  if (upDownView && (upDownView->isUsingColoredDOWNArrow() == 2 || upDownView->isUsingColoredDOWNArrow() == 3))
    updateArrowColoring();
}

void VKMStatusbarviewNET::updateFields() {
  if (!upDownTextView) return;
  const QVariantMap data = modelData();
  const QString up = YRFormat::buildStringToDisplayForValueBandwith(
      static_cast<quint64>(data.value(net::kDeltaOut).toDouble()), isUsingBits_);
  const QString down = YRFormat::buildStringToDisplayForValueBandwith(
      static_cast<quint64>(data.value(net::kDeltaIn).toDouble()), isUsingBits_);
  if (up != upDownTextView->textStringUp()) upDownTextView->setTextStringUp(up);
  if (down != upDownTextView->textStringDown()) upDownTextView->setTextStringDown(down);
}

void VKMStatusbarviewNET::updateGauge() {
  if (!gaugeView) return;
  const QVariantMap data = modelData();
  gaugeView->setCurrentValue2(data.value(net::kDeltaOut).toFloat());
  gaugeView->setCurrentValue(data.value(net::kDeltaIn).toFloat());
}

void VKMStatusbarviewNET::updateMaxs() {
  const QVariantMap data = modelData();
  lastMaxValueDown_ = std::max(lastMaxValueDown_, data.value(net::kDeltaIn).toFloat());
  lastMaxValueUp_ = std::max(lastMaxValueUp_, data.value(net::kDeltaOut).toFloat());
}

void VKMStatusbarviewNET::updateArrowColoring() {
  const QVariantMap data = modelData();
  const float d = power(data.value(net::kDeltaIn).toFloat(), lastMaxValueDown_);
  const float u = power(data.value(net::kDeltaOut).toFloat(), lastMaxValueUp_);
  if (d != downloadColorPower_) setDownloadColorPower(d);
  if (u != uploadColorPower_) setUploadColorPower(u);
}

void VKMStatusbarviewNET::resizeView() {
  const qint64 mask = iconsSubItemsGeneral_;
  layOutRow(paddingLeft_,
            {{upDownView, mask & net::kSubItemIndicators}, {label3LettersContainer, mask & net::kSubItemName},
             {upDownTextView, mask & net::kSubItemText}, gaugePart(gaugeView, mask & net::kSubItemGauge)},
            paddingRight_);
}

void VKMStatusbarviewNET::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject) colorObject->refreshColorForView(this);
}
