/*
 * Keeps the GPU overview tile in step with the settings and the model. Notification handlers store
 * the announced type and then call updateView(), which refreshes the fields and asks for a redraw.
 * Text and gauge are computed by VKMGPUValues from the same stored type and model data.
 */
#include "modules/gpu/VKMStatusbarOverviewViewGPU.h"

#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarOverviewViewGPU)

VKMStatusbarOverviewViewGPU::VKMStatusbarOverviewViewGPU(QWidget* parent) : VKMGenericOverviewView(parent) {}

VKMStatusbarOverviewViewGPU::~VKMStatusbarOverviewViewGPU() {
  // The observers registered in awakeFromNib() capture this object, so they must be gone before it
  // is.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMStatusbarOverviewViewGPU::awakeFromNib() {
  VKMGenericOverviewView::awakeFromNib();
  setModuleTrigram(VKMLoc(QStringLiteral("gpu")));
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, gpu::kMenuBarText, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, gpu::kMenuBarTextRealText,
                     [this](const tv::Notification& n) { menuBarUnitRealTextDidChange(n); });
  center.addObserver(this, gpu::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
}

void VKMStatusbarOverviewViewGPU::menuBarUnitTextDidChange(const tv::Notification& n) {
  // Stored before the update, because stringTemperature() and gaugeValue() read the type from
  // here.
  textUnitType_.store(n.object.toLongLong());
  updateView();
}

void VKMStatusbarOverviewViewGPU::menuBarUnitRealTextDidChange(const tv::Notification& n) {
  textRealTextUnitType_.store(n.object.toLongLong());
  updateView();
}

void VKMStatusbarOverviewViewGPU::menuBarUnitTempDidChange(const tv::Notification& n) {
  tempUnitType_.store(n.object.toLongLong());
  updateView();
}

QString VKMStatusbarOverviewViewGPU::stringTemperature() const {
  return VKMGPUValues::stringTemperature(textUnitType_.load(), modelData(),
                                         [this](const QString& key) { return VKMLoc(key); });
}

std::optional<double> VKMStatusbarOverviewViewGPU::gaugeValue() const {
  return VKMGPUValues::gaugeValue(textUnitType_.load(), modelData());
}

QString VKMStatusbarOverviewViewGPU::floatToPercentageString(float fraction) const {
  return VKMGPUValues::floatToPercentageString(fraction);
}

void VKMStatusbarOverviewViewGPU::updateView() {
  // A tile that is off screen skips the work; the type stored by a handler is kept and takes
  // effect at the next update made on screen.
  if (!tv::View::isWindowOnScreen(this)) return;
  updateFields();
  setNeedsDisplay(true);
}

void VKMStatusbarOverviewViewGPU::updateFields() {
  const QString text = stringTemperature();
  // The text is set only when it differs, so a refresh with an unchanged reading leaves the field
  // alone.
  if (text != stringValue()) setStringValue(text);
  setCurrentValue(static_cast<float>(gaugeValue().value_or(0)));  // no reading: an empty ring
}
