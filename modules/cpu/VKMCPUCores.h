#pragma once
// The processor's cores as the CPU module's views see them: the counts of the
// sampler's {"logicalcpu", "physicalcpu"} dictionary and whether the machine
// has an efficiency cluster. It answers how many gauges or graphs a cores
// display type shows and what each of them shows, so the menu-bar view, the
// panels, the overview tile and the history agree.
#include <QVariantMap>

class VKMCPUCores {
 public:
  // Takes the dictionary; true when the logical count changed (only that
  // re-lays a row out). A missing count reads as 0.
  bool setInformation(const QVariantMap& info);
  const QVariantMap& information() const { return information_; }

  // Reads the machine's flag (YRSystemInfo), as a view does when it wakes.
  void readEfficiencyCluster();
  void setHasEfficiencyCluster(bool has) { efficiencyCluster_ = has; }
  bool hasEfficiencyCluster() const { return efficiencyCluster_; }

  qint64 logical() const { return logical_; }
  qint64 physical() const { return physical_; }

  // Display type 0: one (the whole processor); 1: the two clusters on a
  // machine with an efficiency cluster, else one per physical core; 2: one
  // per logical core; any other: -1, the row stays as it is.
  qint64 count(qint64 displayType) const;
  // Whether display type 1 shows the two clusters.
  bool showsClusters(qint64 displayType) const { return displayType == 1 && efficiencyCluster_; }
  // The whole processor's share (0 to 1): user plus system.
  static float total(const QVariantMap& data);
  // The share (0 to 1) unit `index` of `displayType` shows from the model's
  // data; 0 for a type that shows none.
  float share(const QVariantMap& data, qint64 displayType, qint64 index) const;

 private:
  QVariantMap information_;
  qint64 logical_ = 1;
  qint64 physical_ = 1;
  bool efficiencyCluster_ = false;
};
