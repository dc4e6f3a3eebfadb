/*
 * Supplies the colour binding, visibility and row layout that views with a text, a name and a
 * gauge share. A subclass sets the outlets before calling awakeParts, which passes on the pointers
 * held at that moment.
 */
#include "common/kit/VKMGaugeStatusbarview.h"

VKMGaugeStatusbarview::VKMGaugeStatusbarview(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMGaugeStatusbarview::setDummyColor(const QColor& color) {
  // Stored first, so that the subclass's updateGaugeColor can already read the new colour through
  // dummyColor().
  dummyColor_ = color;
  updateGaugeColor();
}

void VKMGaugeStatusbarview::awakeParts(const QString& nameKey) {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject_, {gaugeView_}, "dummyColor", label3LettersContainer_, nameKey);
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
}

// Mask 6, for example, is gauge (2) plus name (4), so the text is hidden. The layout methods test
// the same bits.
void VKMGaugeStatusbarview::showParts(qint64 mask) {
  showSubItems(mask, {{label3LettersContainer_, kSubItemName}, {gaugeView_, kSubItemGauge},
                      {percentageLabel_, kSubItemText}});
}

void VKMGaugeStatusbarview::showGaugeReading(std::optional<double> percent) {
  // No reading is drawn as 0, so it looks the same as a true 0 percent.
  if (gaugeView_) gaugeView_->setCurrentValue(percent ? static_cast<float>(*percent) : 0.0f);
}

void VKMGaugeStatusbarview::layOutPartsWithGaps(qint64 mask) {
  layOutRow(paddingLeft_,
            {{percentageLabel_, mask & kSubItemText}, {label3LettersContainer_, mask & kSubItemName},
             gaugePart(gaugeView_, mask & kSubItemGauge)},
            paddingRight_);
}

void VKMGaugeStatusbarview::layOutPartsGaugeAgainstName(qint64 mask) {
  layOutRow(paddingLeft_,
            {keepingPlace(percentageLabel_, mask & kSubItemText), {label3LettersContainer_, mask & kSubItemName, 0, -1},
             {gaugeView_, mask & kSubItemGauge, 1, 0}},
            paddingRight_);
}

void VKMGaugeStatusbarview::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject_) colorObject_->refreshColorForView(this);
}
