#include "common/kit/VKMSensorStatusbarview.h"

#include "common/services/VKMSensorEntries.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Font.h"

#include <QFontMetricsF>
#include <cmath>

VKMSensorStatusbarview::VKMSensorStatusbarview(const Names& names, QWidget* parent)
    : VKMGenericStatusbarview(parent), names_(names) {
  setAttribute(Qt::WA_TranslucentBackground);
}

VKMSensorStatusbarview::~VKMSensorStatusbarview() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  unbindStatusColors({gaugeView_}, "dummyColor");
}

void VKMSensorStatusbarview::buildContent(tv::NibLoading& nib, VKMColor* colors) {
  resize(60, 22);
  auto* text = nib.make<VKMMenuBarText>(QRectF(0, 3, 34, 16), this);
  text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setColorObject(colors);
  setPercentageLabel(text);
  setLabel3LettersContainer(nib.make<VKMModuleNameStatusBarView>(QRectF(34, 0, 10, 22), this));
  setGaugeView(nib.make<VKMGaugeview>(QRectF(44, 0, 16, 22), this));
}

void VKMSensorStatusbarview::setPercentageLabel(VKMMenuBarText* v) {
  percentageLabel_ = v;
  // The view sets the width itself (resizeView).
  if (v) v->setTextUnitType(-1);
}

void VKMSensorStatusbarview::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject_, {gaugeView_}, "dummyColor", label3LettersContainer_, names_.threeLetterName);
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, names_.gaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, names_.text, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, names_.subItems, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
}

void VKMSensorStatusbarview::menuBarGaugeDidChange(const tv::Notification& n) {
  const qint64 value = n.object.toLongLong();
  if (value >= 0 && value <= 2 && gaugeView_) gaugeView_->setGaugeDefinedType(static_cast<int>(value + 1));
  updateView();
  resizeView();
}

void VKMSensorStatusbarview::menuBarUnitTextDidChange(const tv::Notification& n) {
  textUnitType_ = n.object.toLongLong();
  updateView();
}

void VKMSensorStatusbarview::iconSubItemsDidChanged(const tv::Notification& n) {
  iconsSubItemsGeneral_ = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this] {
    showSubItems(iconsSubItemsGeneral_, {{label3LettersContainer_, kSubItemName},
                                         {gaugeView_, kSubItemGauge},
                                         {percentageLabel_, kSubItemText}});
    updateFields();
    resizeView();
  });
}

void VKMSensorStatusbarview::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  updateGaugeColor();
}

void VKMSensorStatusbarview::updateView() {
  if (isHidden()) return;
  updateFields();
  updateBox();
  updateTooltip();
}

void VKMSensorStatusbarview::showText(const QString& text) {
  if (!percentageLabel_ || text == percentageLabel_->stringValue()) return;
  percentageLabel_->setTextString(text);
  resizeView();
}

void VKMSensorStatusbarview::showNoText() {
  if (!percentageLabel_) return;
  percentageLabel_->setTextString(QStringLiteral(""));
  resizeView();
}

void VKMSensorStatusbarview::setToolTipIfChanged(const QString& tip) {
  if (tip != toolTip()) setToolTip(tip);
}

void VKMSensorStatusbarview::updateBox() {
  if (gaugeView_)
    gaugeView_->setCurrentValue(vkm::sensors::value(selectedEntry(), vkm::sensors::kPercentage) * 100.0f);
  updateGaugeColor();
}

void VKMSensorStatusbarview::updateGaugeColor() {
  applyStatusLabelColor(colorObject_, percentageLabel_, label3LettersContainer_);
  if (gaugeView_) gaugeView_->setInnerColor(thresholdColor());
}

double VKMSensorStatusbarview::sizeOfLabelString(const QString& sizing) const {
  const QFont font = percentageLabel_ ? percentageLabel_->font() : this->font();
  return std::ceil(QFontMetricsF(font).horizontalAdvance(sizing) + paddingRight_ + 4.0);
}

void VKMSensorStatusbarview::resizeView() {
  const qint64 mask = iconsSubItemsGeneral_;
  if (percentageLabel_) {
    const double width = textWidth();
    if (width >= 0) tv::View::setFrameSizeOf(percentageLabel_, QSizeF(width, tv::View::frameOf(percentageLabel_).height()));
  }
  // The gauge meets the name: no gap between them, none after it.
  layOutRow(paddingLeft_,
            {keepingPlace(percentageLabel_, mask & kSubItemText), {label3LettersContainer_, mask & kSubItemName, 0, -1},
             {gaugeView_, mask & kSubItemGauge, 1, 0}},
            paddingRight_);
}

void VKMSensorStatusbarview::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject_) colorObject_->refreshColorForView(this);
}
