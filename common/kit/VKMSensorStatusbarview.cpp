/*
 * Shows one sensor reading in the status bar as gauge, text and name. Notifications change the
 * gauge type, text unit or set of parts; updateView then refreshes fields, gauge and tooltip.
 * appliedParts_ remembers which parts were last put up, so they are rearranged only when
 * partsShown gives another answer. Changes of text or parts end in resizeView, which fits the
 * label before laying out the parts.
 */
#include "common/kit/VKMSensorStatusbarview.h"

#include "common/modules/VKMModuleNib.h"
#include "common/services/VKMSensorEntries.h"
#include "platform/core/Dispatch.h"

#include <QFontMetricsF>
#include <cmath>

VKMSensorStatusbarview::VKMSensorStatusbarview(const Names& names, QWidget* parent)
    : VKMGaugeStatusbarview(parent), names_(names) {}

void VKMSensorStatusbarview::buildContent(tv::NibLoading& nib, VKMColor* colors) {
  resize(60, 22);
  // The three frames stand side by side, 0 to 34, 34 to 44 and 44 to 60, and fill the 60 points
  // set above.
  vkm::nib::gaugeViewParts(nib, this, colors, QRectF(0, 3, 34, 16), QRectF(34, 0, 10, 22), QRectF(44, 0, 16, 22));
}

void VKMSensorStatusbarview::setPercentageLabel(VKMMenuBarText* v) {
  VKMGaugeStatusbarview::setPercentageLabel(v);
  if (v) v->setTextUnitType(-1);
}

void VKMSensorStatusbarview::awakeFromNib() {
  awakeParts(names_.threeLetterName);
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, names_.gaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, names_.text, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, names_.subItems, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
}

void VKMSensorStatusbarview::menuBarGaugeDidChange(const tv::Notification& n) {
  const qint64 value = n.object.toLongLong();
  // Values 0 to 2 become gauge types 1 to 3; with others the gauge keeps its type, though the view
  // is still refreshed.
  if (value >= 0 && value <= 2 && gaugeView()) gaugeView()->setGaugeDefinedType(static_cast<int>(value + 1));
  updateView();
  resizeView();
}

void VKMSensorStatusbarview::menuBarUnitTextDidChange(const tv::Notification& n) {
  textUnitType_ = n.object.toLongLong();
  updateView();
}

void VKMSensorStatusbarview::iconSubItemsDidChanged(const tv::Notification& n) {
  iconsSubItemsGeneral_ = n.object.toLongLong();
  // The new value is stored at once, while the rearranging waits for the main queue and asks
  // partsShown only when it runs.
  tv::dispatch::mainAsync(this, [this] {
    appliedParts_ = partsShown();
    showParts(appliedParts_);
    updateFields();
    resizeView();
  });
}

void VKMSensorStatusbarview::updateView() {
  if (isHidden()) return;
  // A new reading may ask for other parts than the last one.
  if (appliedParts_ >= 0 && partsShown() != appliedParts_) {
    // Stored first, so the next update with the same parts does not rearrange them again.
    appliedParts_ = partsShown();
    showParts(appliedParts_);
    resizeView();
  }
  updateFields();
  updateBox();
  updateTooltip();
}

bool VKMSensorStatusbarview::hasReading() const { return vkm::sensors::hasReading(selectedEntry()); }

void VKMSensorStatusbarview::showText(const QString& text) {
  VKMMenuBarText* label = percentageLabel();
  // An unchanged text returns here, which spares a new layout on each reading.
  if (!label || text == label->stringValue()) return;
  label->setTextString(text);
  resizeView();
}

void VKMSensorStatusbarview::showNoText() {
  if (!percentageLabel()) return;
  percentageLabel()->setTextString(QStringLiteral(""));
  resizeView();
}

void VKMSensorStatusbarview::setToolTipIfChanged(const QString& tip) {
  if (tip != toolTip()) setToolTip(tip);
}

void VKMSensorStatusbarview::updateBox() {
  const std::optional<double> fraction =
      hasReading() ? vkm::reading(selectedEntry(), vkm::sensors::kPercentage) : std::nullopt;
  // A fraction of 0.42 is passed on as 42. A missing reading is passed as no value, which keeps it
  // distinct from a real 0.
  showGaugeReading(fraction ? std::optional<double>(*fraction * 100.0) : std::nullopt);
  updateGaugeColor();
}

void VKMSensorStatusbarview::updateGaugeColor() {
  applyStatusLabelColor(colorObject(), percentageLabel(), label3LettersContainer());
  if (gaugeView()) gaugeView()->setInnerColor(thresholdColor());
}

double VKMSensorStatusbarview::sizeOfLabelString(const QString& sizing) const {
  const QFont font = percentageLabel() ? percentageLabel()->font() : this->font();
  // The sum is rounded up, so the text is not cut by a fraction of a point: 27.3 with a padding of
  // 2 gives 33.3, hence 34.
  return std::ceil(QFontMetricsF(font).horizontalAdvance(sizing) + paddingRight_ + 4.0);
}

void VKMSensorStatusbarview::resizeView() {
  if (VKMMenuBarText* label = percentageLabel()) {
    const double width = textWidth();
    // A negative textWidth leaves the label's width as it is; the height is kept either way.
    if (width >= 0) tv::View::setFrameSizeOf(label, QSizeF(width, tv::View::frameOf(label).height()));
  }
  layOutPartsGaugeAgainstName(partsShown());
}
