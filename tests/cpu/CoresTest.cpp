// The cores value: how many gauges or graphs each cores mode shows, what each
// shows, and which new counts re-lay a row out.
#include "modules/cpu/VKMCPUCores.h"

#include <gtest/gtest.h>

namespace {

QVariantMap counts(qint64 physical, qint64 logical) {
  return {{QStringLiteral("physicalcpu"), physical}, {QStringLiteral("logicalcpu"), logical}};
}

TEST(Cores, CountByModeCountsAndCluster) {
  const struct {
    qint64 physical, logical;
    bool cluster;
    qint64 mode, count;
  } cases[] = {
      {4, 8, false, 0, 1},  {4, 8, false, 1, 4},  {4, 8, false, 2, 8},
      {4, 8, true, 0, 1},   {4, 8, true, 1, 2},   {4, 8, true, 2, 8},
      // A mode no setting gives keeps the row, whatever the machine.
      {4, 8, false, 3, -1}, {4, 8, true, -1, -1}, {4, 8, false, 99, -1},
      // One core, and counts the sampler could not read.
      {1, 1, false, 1, 1},  {0, 0, false, 2, 0},  {0, 0, true, 1, 2},
  };
  for (const auto& c : cases) {
    VKMCPUCores cores;
    cores.setInformation(counts(c.physical, c.logical));
    cores.setHasEfficiencyCluster(c.cluster);
    EXPECT_EQ(cores.count(c.mode), c.count)
        << c.physical << "/" << c.logical << (c.cluster ? " cluster" : "") << " mode " << c.mode;
  }
}

TEST(Cores, OnlyANewLogicalCountIsAChange) {
  VKMCPUCores cores;  // before any counts: one core
  EXPECT_EQ(cores.count(2), 1);
  EXPECT_EQ(cores.count(1), 1);
  const struct {
    QVariantMap info;
    bool changed;
    qint64 physical, logical;
  } steps[] = {
      {counts(4, 8), true, 4, 8},
      {counts(2, 8), false, 2, 8},  // the new physical count is kept all the same
      {counts(2, 6), true, 2, 6},
      {{}, true, 0, 0},  // a dictionary without counts reads as none
      {{}, false, 0, 0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(cores.setInformation(s.info), s.changed) << s.info.size();
    EXPECT_EQ(cores.physical(), s.physical);
    EXPECT_EQ(cores.logical(), s.logical);
    EXPECT_EQ(cores.information(), s.info);
  }
}

TEST(Cores, EachUnitShowsItsOwnShare) {
  const QVariantMap data{{"userCPU", 0.5f},        {"systemCPU", 0.25f},      {"userCPUPhy1", 0.3f},
                         {"systemCPUPhy1", 0.1f},  {"userCPUAll5", 0.05f},    {"systemCPUAll5", 0.02f},
                         {"CPUsEfficiency", 0.2f}, {"CPUsPeformance", 0.9f}};
  const struct {
    bool cluster;
    qint64 mode, index;
    float share;
  } cases[] = {
      {false, 0, 0, 0.75f}, {false, 1, 1, 0.4f}, {false, 2, 5, 0.07f}, {false, 2, 6, 0.0f},
      {true, 1, 0, 0.2f},   {true, 1, 1, 0.9f},  {true, 2, 5, 0.07f},  {false, 3, 0, 0.0f},
  };
  for (const auto& c : cases) {
    VKMCPUCores cores;
    cores.setHasEfficiencyCluster(c.cluster);
    EXPECT_FLOAT_EQ(cores.share(data, c.mode, c.index), c.share)
        << (c.cluster ? "cluster " : "") << c.mode << " " << c.index;
  }
  EXPECT_FLOAT_EQ(VKMCPUCores::total(data), 0.75f);
}

}  // namespace
