// The model and the percent rules: the top five of fixture process trees, the
// sample published whole, and the percentage of every display choice.
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "tests/memory/MemSupport.h"

#include <unistd.h>

namespace {

class Model : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    tvtest::HomeTest::SetUp();
    memtest::loadBundle();
  }
  memtest::FakeProc proc;
};

const quint64 kMiBPages = 1024 * 1024 / static_cast<quint64>(::sysconf(_SC_PAGESIZE));

QStringList names(const QVariantList& list) {
  QStringList out;
  for (const QVariant& v : list) out << v.toMap().value(mem::kEntryName).toString();
  return out;
}

TEST(PercentRules, EveryDisplayChoice) {
  const QVariantMap s = memtest::sample();
  QVariantMap noSwap = s;
  noSwap[mem::kTotalSwap] = 0.0;
  QVariantMap unreadableSwap = s;
  unreadableSwap[mem::kTotalSwap] = -1.0;
  unreadableSwap[mem::kSwapUsed] = -1.0;
  const struct {
    qint64 choice;
    QVariantMap data;
    float percent;
  } rows[] = {
      {0, s, 40.0f},           // pressure as it stands
      {1, s, 53.125f},         // (2 + 6 + 0.5) of 16 GiB
      {2, s, 46.875f},         // the rest
      {3, s, 25.0f},           // 1 of 4 GiB of swap
      {4, s, 18.75f},          // 3 of 16 free
      {5, s, 31.25f},          // free + inactive
      {6, s, 53.125f},         // used, old-style matrix
      {7, s, 25.0f},           // swap, old-style matrix
      {8, s, 0.0f},            // out of range
      {-1, s, 0.0f},
      {3, noSwap, 0.0f},       // no swap at all
      {7, noSwap, 0.0f},
      {3, unreadableSwap, 0.0f},  // swap that cannot be read is not "100 % used"
      {1, {}, 0.0f},           // an empty sample
  };
  for (const auto& r : rows) EXPECT_FLOAT_EQ(mem::percentFor(r.choice, r.data), r.percent) << r.choice;
}

TEST_F(Model, PublishesAFreshSampleEachRefreshWithoutTheList) {
  VKMModuleModelMEM model;
  model.init();
  model.updateModel();
  const QVariantMap first = model.modelData();
  // The fixture's meminfo: 16 GiB installed, swap read.
  EXPECT_GT(first.value(mem::kTotal).toDouble(), 0);
  EXPECT_TRUE(first.contains(mem::kTotalSwap));
  EXPECT_FALSE(first.contains(mem::kTopMemProcess));
  model.updateTopProcess();
  EXPECT_TRUE(model.modelData().contains(mem::kTopMemProcess));
  // The next sample replaces the whole dictionary: the list is gone again.
  model.updateModel();
  EXPECT_FALSE(model.modelData().contains(mem::kTopMemProcess));
}

TEST_F(Model, RanksTreesByTheMemoryOfEveryProcessUnderThem) {
  // 100: 100 MiB alone; 200: 40 MiB, its zygote 10 MiB, the zygote's renderer
  // 45 MiB and a child without a name 50 MiB = 145 MiB; 300: 10 MiB; 400 (stat
  // gone): 5 MiB.
  proc.process(100, 1, "editor", 100 * kMiBPages);
  proc.process(200, 1, "browser", 60 * kMiBPages, 20 * kMiBPages);
  proc.process(201, 200, "zygote", 10 * kMiBPages);
  proc.process(202, 200, "", 50 * kMiBPages);
  proc.process(203, 201, "renderer", 45 * kMiBPages);
  proc.process(300, 1, "shell", 10 * kMiBPages);
  proc.vanishing(400, 5 * kMiBPages);

  VKMModuleModelMEM model;
  model.init();
  const QVariantList list = model.top5MemoryProcesses();
  // Fewer than five trees: one entry each.
  ASSERT_EQ(names(list), QStringList({"browser", "editor", "shell", "-"}));
  const QVariantMap browser = list.at(0).toMap();
  EXPECT_EQ(browser.value(mem::kEntryPid).toLongLong(), 200);
  EXPECT_EQ(browser.value(mem::kEntryRealSize).toString(), "145 MB");
  // Heaviest first; the nameless child counts but gets no line.
  EXPECT_EQ(browser.value(mem::kEntrySubprocesses).toList(), QVariantList({"renderer - (203)", "zygote - (201)"}));
  // No children: an empty list and its own footprint.
  const QVariantMap editor = list.at(1).toMap();
  EXPECT_TRUE(editor.value(mem::kEntrySubprocesses).toList().isEmpty());
  EXPECT_EQ(editor.value(mem::kEntryRealSize).toString(), "100 MB");
  EXPECT_EQ(list.at(3).toMap().value(mem::kEntryRealSize).toString(), "5 MB");
}

TEST_F(Model, KeepsTheFiveLargestAndSwitchesToGigabytesAt1024MB) {
  const struct {
    int pid;
    quint64 mib;
  } rows[] = {{10, 1023}, {11, 1024}, {12, 3}, {13, 2}, {14, 7}, {15, 1}, {16, 5}};
  for (const auto& r : rows) proc.process(r.pid, 1, "p", r.mib * kMiBPages);
  VKMModuleModelMEM model;
  model.init();
  const QVariantList list = model.top5MemoryProcesses();
  QStringList sizes;
  for (const QVariant& v : list) sizes << v.toMap().value(mem::kEntryRealSize).toString();
  EXPECT_EQ(sizes, QStringList({"1.0 GB", "1023 MB", "7 MB", "5 MB", "3 MB"}));
}

TEST_F(Model, AnEmptyProcessTableGivesAnEmptyList) {
  VKMModuleModelMEM model;
  model.init();
  model.updateModel();
  model.updateTopProcess();
  EXPECT_TRUE(model.modelData().value(mem::kTopMemProcess).toList().isEmpty());
  EXPECT_FALSE(model.isDataUpdating());
}

}  // namespace
