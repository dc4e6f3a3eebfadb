#include "modules/gpu/VKMStatusbarviewGPU.h"

#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarviewGPU)

VKMStatusbarviewGPU::VKMStatusbarviewGPU(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

VKMStatusbarviewGPU::~VKMStatusbarviewGPU() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  unbindStatusColors({gaugeView_}, "dummyColor");
}

void VKMStatusbarviewGPU::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject_, {gaugeView_}, "dummyColor", label3LettersContainer_, QStringLiteral("gpu"));
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, gpu::kMenuBarText, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, gpu::kMenuBarTextRealText,
                     [this](const tv::Notification& n) { menuBarUnitTextRealTextDidChange(n); });
  center.addObserver(this, gpu::kIconSubItemsChanged, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
  center.addObserver(this, gpu::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, gpu::kIconStatusChanged, [this](const tv::Notification& n) { iconStatusDidChanged(n); });
  center.addObserver(this, gpu::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
}

void VKMStatusbarviewGPU::menuBarUnitTextDidChange(const tv::Notification& n) {
  const qint64 type = n.object.toLongLong();
  textUnitType_.store(type);
  // The frame rate is a short number; percentages keep a steady width.
  if (percentageLabel_) percentageLabel_->setTextUnitType(type == gpu::kValueFPS ? 5 : 0);
  updateView();
}

void VKMStatusbarviewGPU::menuBarUnitTextRealTextDidChange(const tv::Notification& n) {
  textRealTextUnitType_.store(n.object.toLongLong());
  updateView();
}

void VKMStatusbarviewGPU::iconSubItemsDidChanged(const tv::Notification& n) {
  iconsSubItemsGeneral_.store(n.object.toLongLong());
  tv::dispatch::mainAsync(this, [this] {
    showSubItems(iconsSubItemsGeneral_.load(), {{label3LettersContainer_, gpu::kSubItemName},
                                                 {gaugeView_, gpu::kSubItemGauge},
                                                 {percentageLabel_, gpu::kSubItemText}});
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewGPU::menuBarGaugeDidChange(const tv::Notification& n) {
  const qint64 value = n.object.toLongLong();
  if (value >= 0 && value <= 2 && gaugeView_) gaugeView_->setGaugeDefinedType(static_cast<int>(value + 1));
  updateView();
  resizeView();
}

void VKMStatusbarviewGPU::iconStatusDidChanged(const tv::Notification& n) {
  iconstatus_.store(n.object.toLongLong());
  tv::dispatch::mainAsync(this, [this] {
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewGPU::menuBarUnitTempDidChange(const tv::Notification& n) {
  tempUnitType_.store(n.object.toLongLong());
  updateView();
}

void VKMStatusbarviewGPU::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  updateGaugeColor();
}

QString VKMStatusbarviewGPU::stringTemperature() const {
  return VKMGPUValues::stringTemperature(textUnitType_.load(), modelData(),
                                         [this](const QString& key) { return VKMLoc(key); });
}

float VKMStatusbarviewGPU::gaugeValue() const { return VKMGPUValues::gaugeValue(textUnitType_.load(), modelData()); }

QString VKMStatusbarviewGPU::floatToPercentageString(float fraction) const {
  return VKMGPUValues::floatToPercentageString(fraction);
}

void VKMStatusbarviewGPU::updateView() {
  if (isHidden()) return;
  updateFields();
  updateBox();
  updateTooltip();
}

void VKMStatusbarviewGPU::updateFields() {
  if (!percentageLabel_) return;
  if (textRealTextUnitType_.load() == 1) {
    percentageLabel_->setTextString(QStringLiteral(""));
    resizeView();
    return;
  }
  const QString text = stringTemperature();
  if (text != percentageLabel_->stringValue()) {
    percentageLabel_->setTextString(text);
    resizeView();
  }
}

void VKMStatusbarviewGPU::updateBox() {
  if (gaugeView_) gaugeView_->setCurrentValue(gaugeValue());
  updateGaugeColor();
}

void VKMStatusbarviewGPU::updateGaugeColor() {
  const QColor label = applyStatusLabelColor(colorObject_, percentageLabel_, label3LettersContainer_);
  if (gaugeView_) gaugeView_->setInnerColor(label);
}

void VKMStatusbarviewGPU::updateTooltip() {
  QString tip;
  if (textRealTextUnitType_.load() == 1) {
    static const char* const names[] = {"Frames per second", "Memory", "Processor"};
    const qint64 type = textUnitType_.load();
    const QString name = type >= 0 && type <= 2 ? VKMLoc(QString::fromLatin1(names[type])) : QString();
    tip = QStringLiteral("%1: %2").arg(name, stringTemperature());
  }
  if (tip != toolTip()) setToolTip(tip);
}

void VKMStatusbarviewGPU::resizeView() {
  const qint64 mask = iconsSubItemsGeneral_.load();
  // The gauge meets the name: no gap between them, none after it.
  layOutRow(paddingLeft_,
            {keepingPlace(percentageLabel_, mask & gpu::kSubItemText),
             {label3LettersContainer_, mask & gpu::kSubItemName, 0, -1},
             {gaugeView_, mask & gpu::kSubItemGauge, 1, 0}},
            paddingRight_);
}

void VKMStatusbarviewGPU::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject_) colorObject_->refreshColorForView(this);
}
