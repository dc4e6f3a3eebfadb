/*
 * Turns the core counts and the sampler's data into the number of units a display type shows and
 * the share of each. count and share switch on the same display types, so a new type has to be
 * added to both.
 */
#include "modules/cpu/VKMCPUCores.h"

#include "common/services/YRSystemInfo.h"

namespace {

float fraction(const QVariantMap& data, const QString& key) { return data.value(key).toFloat(); }

// Builds the keys by appending the index: "userCPUPhy" and "systemCPUPhy" with 0 add up
// "userCPUPhy0" and "systemCPUPhy0". A missing key adds 0.
float busy(const QVariantMap& data, const char* user, const char* system, qint64 i) {
  return fraction(data, QString::fromLatin1(user) + QString::number(i)) +
         fraction(data, QString::fromLatin1(system) + QString::number(i));
}

}  // namespace

bool VKMCPUCores::setInformation(const QVariantMap& info) {
  const qint64 logical = info.value(QStringLiteral("logicalcpu")).toLongLong();
  // Compared before the fields are overwritten. The count starts at 1, so a first dictionary
  // without it reads as 0 and reports a change.
  const bool changed = logical != logical_;
  information_ = info;
  logical_ = logical;
  physical_ = info.value(QStringLiteral("physicalcpu")).toLongLong();
  return changed;
}

void VKMCPUCores::readEfficiencyCluster() { efficiencyCluster_ = YRSystemInfo::hasEfficiencyCluster(); }

float VKMCPUCores::total(const QVariantMap& data) {
  return fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU"));
}

qint64 VKMCPUCores::count(qint64 displayType) const {
  switch (displayType) {
    case 0:
      return 1;
    case 1:
      return efficiencyCluster_ ? 2 : physical_;
    case 2:
      return logical_;
    default:
      return -1;
  }
}

float VKMCPUCores::share(const QVariantMap& data, qint64 displayType, qint64 i) const {
  switch (displayType) {
    case 0:
      return total(data);
    case 1:
      // Unit 0 is the efficiency cluster and any other index the performance cluster. Each has a
      // single figure, so user and system are not added here.
      if (efficiencyCluster_)
        return fraction(data, i == 0 ? QStringLiteral("CPUsEfficiency") : QStringLiteral("CPUsPeformance"));
      return busy(data, "userCPUPhy", "systemCPUPhy", i);
    case 2:
      return busy(data, "userCPUAll", "systemCPUAll", i);
    default:
      return 0;
  }
}
