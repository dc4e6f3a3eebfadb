#include "modules/fans/VKMModuleModelFans.h"

#include "common/services/VKMSensorEntries.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

#include <cmath>

TV_REGISTER_CLASS(VKMModuleModelFans)

namespace s = vkm::sensors;

namespace {
// The speed as a fraction of the maximum, sign dropped; 0 without a maximum.
float fraction(const QVariantMap& entry) {
  const float max = s::value(entry, s::kMaxValue);
  return max == 0 ? 0.0f : std::fabs(s::value(entry)) / max;
}
}  // namespace

void VKMModuleModelFans::init() {
  VKMGenericModuleModel::init();
  dicoLastPeakValue.clear();
  xpcRequesterObject = VKMXPCRequesterObject::shared();
}

void VKMModuleModelFans::updateModel() { updateSensorsList(); }

bool VKMModuleModelFans::helperAnsweredWithNone() const {
  return xpcRequesterObject && xpcRequesterObject->answeredWithNone(xpcRequesterObject->sensorsFansDictionary());
}

void VKMModuleModelFans::updateSensorsList() {
  tv::dispatch::mainAsync(this, [this] {
    if (!xpcRequesterObject) return;
    xpcRequesterObject->updateData();
    completeModelDataBuildUpWithDico(xpcRequesterObject->sensorsFansDictionary());
  });
}

float VKMModuleModelFans::percentageFor(const QVariantMap& entry) {
  if (s::value(entry) < 0) return -1.0f;
  return fraction(entry);
}

QString VKMModuleModelFans::getItemWithHighestRMPInPercFromDico(const QVariantMap& dico) {
  // Fractions compare fans only when every fan has a maximum; otherwise the
  // speeds do (a fan without one would always read 0).
  bool fractions = true;
  for (auto it = dico.constBegin(); it != dico.constEnd() && fractions; ++it)
    fractions = s::hasMaximum(it.value().toMap());
  float best = -1;
  QString key;
  for (auto it = dico.constBegin(); it != dico.constEnd(); ++it) {
    const QVariantMap entry = it.value().toMap();
    const float f = fractions ? fraction(entry) : std::fabs(s::value(entry));
    if (f > best) {
      best = f;
      key = it.key();
    }
  }
  return key;
}

void VKMModuleModelFans::completeModelDataBuildUpWithDico(const QVariant& input) {
  QVariantMap dico = input.toMap();
  // Empty as the helper answered it, or for want of an answer: the panels
  // say which (helperAnsweredWithNone).
  if (dico.isEmpty()) {
    setModelData({});
    return;
  }
  s::addPeakValues(dico, dicoLastPeakValue);

  const QString choice = selectedFansForMenuBar_;
  const QString selected =
      choice.isEmpty() || choice == fans::kMaxFansValue ? getItemWithHighestRMPInPercFromDico(dico) : choice;
  QVariantMap entry;
  const auto source = dico.constFind(selected);
  if (source != dico.constEnd()) {
    const QVariantMap fan = source.value().toMap();
    for (const QString& key : {s::kMaxValue, s::kMinValue, s::kTitle, s::kType, s::kUnit, s::kValue, s::kPeakValue}) {
      const auto field = fan.constFind(key);
      if (field != fan.constEnd())
        entry.insert(key, field.value());
      else
        tv::log(QStringLiteral("Error missing ") + key);
    }
  }
  // A chosen fan that is away leaves the entry empty (percentage 0).
  dico.insert(fans::kSelectedFan, entry);

  for (auto it = dico.begin(); it != dico.end(); ++it) {
    QVariantMap e = it.value().toMap();
    e.insert(s::kPercentage, static_cast<double>(percentageFor(e)));
    it.value() = e;
  }
  if (xpcRequesterObject) xpcRequesterObject->setSensorsFansDictionary(dico);
  setModelData(dico);
}
