/*
 * Raises running peaks that the caller keeps between calls and writes each one into its entry; a
 * key's first value becomes its peak, even below zero.
 */
#include "common/services/VKMSensorEntries.h"

namespace vkm::sensors {

void addPeakValues(QVariantMap& dico, QHash<QString, float>& peaks) {
  for (auto it = dico.begin(); it != dico.end(); ++it) {
    QVariantMap entry = it.value().toMap();
    const float v = value(entry);
    auto peak = peaks.find(it.key());
    if (peak == peaks.end())
      peak = peaks.insert(it.key(), v);
    else if (v > *peak)
      *peak = v;
    entry.insert(kPeakValue, static_cast<double>(*peak));
    it.value() = entry;
  }
}

}  // namespace vkm::sensors
