/*
 * Turns the sensor helper's temperature reply into the data the module shows. A refresh is queued
 * on the main queue, where it asks the client to update, reads its dictionary and adds the peaks.
 * It then resolves the menu bar's choice to one sensor, copies that sensor into an extra entry and
 * gives each entry its percentage. The finished dictionary goes both back to the client and out as
 * modelData. init() must come first, since without the client a refresh does nothing.
 */
#include "modules/temperature/VKMModuleModelTEMP.h"

#include "common/services/VKMSensorEntries.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

TV_REGISTER_CLASS(VKMModuleModelTEMP)

namespace s = vkm::sensors;

const QStringList& VKMModuleModelTEMP::arrayOfCPUSensors() {
  // Built once, on the first call, and then shared by reference. The total is 23 listed keys, 16
  // made from each of the two patterns and 22 more, which gives 77.
  static const QStringList keys = [] {
    QStringList k{"TC0P", "TC0H", "TC0D", "TC0E", "TC0F", "TC0C", "TC1C", "TC2C", "TC3C", "TC4C", "TC5C", "TC6C",
                  "TC7C", "TC8C", "TCAH", "TCAD", "TC1P", "TC1H", "TC1D", "TC1E", "TC1F", "TCBH", "TCBD"};
    const QString hex = QStringLiteral("0123456789abcdef");
    // Each hex digit replaces %1 and the final "i" stays, so the keys run from "Te0i" to "Tefi".
    for (QChar c : hex) k << QStringLiteral("Te%1i").arg(c);
    for (QChar c : hex) k << QStringLiteral("Tp%1i").arg(c);
    k << QStringList{"Tp01", "Tp05", "Tp0D", "Tp0H", "Tp0L", "Tp0P", "Tp0X", "Tp0b", "Tp0f", "Tp0j", "Tp1B",
                     "Tp1F", "Tp1J", "Tp1N", "Tp1l", "Tp1p", "Tp1t", "Tp2H", "Tp09", "Tp0T", "Tp17", "Tp1h"};
    return k;
  }();
  return keys;
}

void VKMModuleModelTEMP::init() {
  VKMGenericModuleModel::init();
  const QStringList& keys = arrayOfCPUSensors();
  // The set holds the same keys as the list, for quick membership tests in hottestKey().
  cpuSensors_ = QSet<QString>(keys.begin(), keys.end());
  // Running peaks start afresh whenever the model is initialised.
  dicoLastPeakValue.clear();
  xpcRequesterObject = VKMXPCRequesterObject::shared();
}

void VKMModuleModelTEMP::updateModel() { updateSensorsList(); }

bool VKMModuleModelTEMP::helperAnsweredWithNone() const {
  return xpcRequesterObject && xpcRequesterObject->answeredWithNone(xpcRequesterObject->sensorsTemperatureDictionary());
}

void VKMModuleModelTEMP::updateSensorsList() {
  tv::dispatch::mainAsync(this, [this] {
    if (!xpcRequesterObject) return;
    xpcRequesterObject->updateData();
    completeModelDataBuildUpWithDico(xpcRequesterObject->sensorsTemperatureDictionary());
  });
}

// With a full scale of 127, a value of 63.5 gives 0.5. Nothing caps the result, so 254 would give
// 2. The -1 marks "no percentage" and can't be confused with a true 0.
float VKMModuleModelTEMP::percentageFor(float value) { return value >= 0 ? value / temp::kFullScale : -1.0f; }

QString VKMModuleModelTEMP::hottestKey(const QVariantMap& dico, const QSet<QString>* among) {
  float best = -1;
  QString key;
  for (auto it = dico.constBegin(); it != dico.constEnd(); ++it) {
    // The selected entry is a copy of a sensor and can still be in the dictionary from an earlier
    // refresh, so it must not compete with the sensors themselves.
    if (it.key() == temp::kSelectedSensor || (among && !among->contains(it.key()))) continue;
    const float v = s::value(it.value().toMap());
    // The map is walked in key order and the comparison is strict, so with 60 degrees at both
    // "TC0C" and "TC0D" the result is "TC0C".
    if (v > best) {
      best = v;
      key = it.key();
    }
  }
  return key;
}

QString VKMModuleModelTEMP::getItemWithHighestSensorFromDico(const QVariantMap& dico) const {
  return hottestKey(dico, nullptr);
}

QString VKMModuleModelTEMP::getItemWithHighestCPUSensorFromDico(const QVariantMap& dico) const {
  return hottestKey(dico, &cpuSensors_);
}

void VKMModuleModelTEMP::completeModelDataBuildUpWithDico(const QVariant& input) {
  QVariantMap dico = input.toMap();
  // Empty as the helper answered it, or for want of an answer: the panels
  // say which (helperAnsweredWithNone).
  if (dico.isEmpty()) {
    setModelData({});
    return;
  }
  // Peaks are added before the choice is resolved, because the selected entry copies its peak from
  // the sensor's own entry.
  s::addPeakValues(dico, dicoLastPeakValue);

  const QString choice = selectedTEMPForMenuBar_;
  QString selected;
  if (choice.isEmpty() || choice == temp::kMaxCPUTempValue)
    selected = getItemWithHighestCPUSensorFromDico(dico);
  else if (choice == temp::kMaxTempValue)
    selected = getItemWithHighestSensorFromDico(dico);
  else
    selected = choice;

  // A key that names no sensor of this reply gives the empty entry: no value,
  // so nothing passes for a reading of 0 degrees.
  const QVariantMap source = dico.value(selected).toMap();
  // Only the fields needed are copied. The value and the peak are added below just when the source
  // has them, so a missing reading stays missing and does not become a number.
  QVariantMap entry{{s::kTitle, source.value(s::kTitle).toString()},
                    {s::kType, source.value(s::kType).toString()},
                    {s::kUnit, source.value(s::kUnit).toString()}};
  if (source.contains(s::kValue)) entry.insert(s::kValue, source.value(s::kValue));
  if (source.contains(s::kPeakValue)) entry.insert(s::kPeakValue, source.value(s::kPeakValue));
  // Inserted before the loop so that the selected entry gets a percentage like the others.
  dico.insert(temp::kSelectedSensor, entry);

  // toMap() returns a copy, so the changed entry has to be written back through the iterator.
  for (auto it = dico.begin(); it != dico.end(); ++it) {
    QVariantMap e = it.value().toMap();
    e.insert(s::kPercentage, static_cast<double>(percentageFor(s::value(e))));
    it.value() = e;
  }
  if (xpcRequesterObject) xpcRequesterObject->setSensorsTemperatureDictionary(dico);
  setModelData(dico);
}
