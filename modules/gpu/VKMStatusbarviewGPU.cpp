/*
 * Shows one chosen GPU value in the menu bar as text and gauge, driven by settings that arrive as
 * notifications carrying an integer. Each handler first stores its setting or applies it to a
 * part, then refreshes. updateView runs text, gauge and tooltip in turn, all reading the same
 * stored value type and the current model data. The layout is redone when the text, the gauge type
 * or the set of visible parts changes. The settings are atomics, so blocks queued to the main
 * thread read the latest value when they run.
 */
#include "modules/gpu/VKMStatusbarviewGPU.h"

#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarviewGPU)

static_assert(gpu::kSubItemText == VKMGaugeStatusbarview::kSubItemText &&
              gpu::kSubItemGauge == VKMGaugeStatusbarview::kSubItemGauge &&
              gpu::kSubItemName == VKMGaugeStatusbarview::kSubItemName);

VKMStatusbarviewGPU::VKMStatusbarviewGPU(QWidget* parent) : VKMGaugeStatusbarview(parent) {}

void VKMStatusbarviewGPU::awakeFromNib() {
  awakeParts(QStringLiteral("gpu"));
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, gpu::kMenuBarText, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, gpu::kMenuBarTextRealText,
                     [this](const tv::Notification& n) { menuBarUnitTextRealTextDidChange(n); });
  center.addObserver(this, gpu::kIconSubItemsChanged, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
  center.addObserver(this, gpu::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, gpu::kIconStatusChanged, [this](const tv::Notification& n) { iconStatusDidChanged(n); });
  center.addObserver(this, gpu::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
}

// The type is stored before updateView, because the text, the gauge and the tooltip all read it
// from there.
void VKMStatusbarviewGPU::menuBarUnitTextDidChange(const tv::Notification& n) {
  const qint64 type = n.object.toLongLong();
  textUnitType_.store(type);
  // The frame rate is a short number; percentages keep a steady width.
  if (percentageLabel()) percentageLabel()->setTextUnitType(type == gpu::kValueFPS ? 5 : 0);
  updateView();
}

void VKMStatusbarviewGPU::menuBarUnitTextRealTextDidChange(const tv::Notification& n) {
  textRealTextUnitType_.store(n.object.toLongLong());
  updateView();
}

// The mask is stored at once and applied later on the main queue. The block loads it again instead
// of capturing it, so after two quick changes both blocks apply the newest mask. The text is
// refreshed before resizeView so that the layout sees its final width.
void VKMStatusbarviewGPU::iconSubItemsDidChanged(const tv::Notification& n) {
  iconsSubItemsGeneral_.store(n.object.toLongLong());
  tv::dispatch::mainAsync(this, [this] {
    showParts(iconsSubItemsGeneral_.load());
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewGPU::menuBarGaugeDidChange(const tv::Notification& n) {
  const qint64 value = n.object.toLongLong();
  // Posted values 0 to 2 become gauge types 1 to 3, so 2 selects type 3. Any other value leaves
  // the gauge's type as it was.
  if (value >= 0 && value <= 2 && gaugeView()) gaugeView()->setGaugeDefinedType(static_cast<int>(value + 1));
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

// Formats whichever value textUnitType_ selects, not a temperature in particular. The lambda lets
// the shared formatter look up its words through this view.
QString VKMStatusbarviewGPU::stringTemperature() const {
  return VKMGPUValues::stringTemperature(textUnitType_.load(), modelData(),
                                         [this](const QString& key) { return VKMLoc(key); });
}

std::optional<double> VKMStatusbarviewGPU::gaugeValue() const {
  return VKMGPUValues::gaugeValue(textUnitType_.load(), modelData());
}

QString VKMStatusbarviewGPU::floatToPercentageString(float fraction) const {
  return VKMGPUValues::floatToPercentageString(fraction);
}

void VKMStatusbarviewGPU::updateView() {
  // Nothing is drawn while hidden. The handlers have stored their settings by then, so the next
  // update after showing uses them.
  if (isHidden()) return;
  updateFields();
  updateBox();
  updateTooltip();
}

void VKMStatusbarviewGPU::updateFields() {
  VKMMenuBarText* label = percentageLabel();
  if (!label) return;
  // In mode 1 the label is emptied and updateTooltip carries the value instead.
  if (textRealTextUnitType_.load() == 1) {
    label->setTextString(QStringLiteral(""));
    resizeView();
    return;
  }
  const QString text = stringTemperature();
  // An unchanged text skips both the write and the new layout.
  if (text != label->stringValue()) {
    label->setTextString(text);
    resizeView();
  }
}

void VKMStatusbarviewGPU::updateBox() {
  showGaugeReading(gaugeValue());
  updateGaugeColor();
}

void VKMStatusbarviewGPU::updateGaugeColor() {
  // The colour returned for the two texts is also given to the gauge, so the parts match.
  const QColor label = applyStatusLabelColor(colorObject(), percentageLabel(), label3LettersContainer());
  if (gaugeView()) gaugeView()->setInnerColor(label);
}

// Only mode 1 has a tooltip, such as "Memory: " followed by the value for type 1. In other modes
// the empty string clears an earlier tip. The range check keeps the index inside the three names,
// and a type outside it leaves the name empty.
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
  layOutPartsGaugeAgainstName(iconsSubItemsGeneral_.load());
}
