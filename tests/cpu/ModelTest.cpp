// The model: rankings by current rate and by average since start on a fake
// /proc with a driven clock, the threshold list and what modelData carries.
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleModel.h"
#include "platform/core/NotificationCenter.h"
#include "tests/cpu/CpuSupport.h"

#include <QLocale>

namespace {

class Model : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;
  std::unique_ptr<VKMModuleModel> model;

  void SetUp() override {
    cputest::loadBundle();
    model = std::make_unique<VKMModuleModel>();
    model->init();
  }

  static QStringList describe(const QVariantList& entries) {
    QStringList out;
    for (const QVariant& v : entries) {
      const QVariantMap e = v.toMap();
      out << QStringLiteral("%1 %2 %3")
                 .arg(e.value(cpu::kEntryName).toString(), e.value(cpu::kEntryPid).toString(),
                      e.value(cpu::kEntryAvgCpuTime).toString());
    }
    return out;
  }
};

TEST_F(Model, RanksTreesByCurrentRateAfterAnEmptyFirstRanking) {
  // A tree counts its top-level process and every process under it.
  machine.process(2000, 1, "alpha", 10, 100);
  machine.process(2100, 1, "beta", 1, 100);
  machine.process(2101, 2100, "beta-child", 1, 100);
  machine.process(2102, 2101, "beta-grandchild", 1, 100);
  machine.process(2200, 1, "gamma", 5, 100);
  EXPECT_TRUE(model->top5CPUProcesses().isEmpty());

  machine.clock().advance(2.0);
  machine.process(2000, 1, "alpha", 12, 100);       // 2 s in 2 s: 100 %
  machine.process(2101, 2100, "beta-child", 2, 100);         // 1 s in 2 s: 50 %
  machine.process(2102, 2101, "beta-grandchild", 1.5, 100);  // and 25 %
  machine.process(2200, 1, "gamma", 5.1, 100);               // 5 %
  EXPECT_EQ(describe(model->top5CPUProcesses()),
            QStringList({"alpha 2000 100.0%", "beta 2100 75.0%", "gamma 2200 5.0%"}));

  // A change of ranking type starts afresh: the next rate ranking is empty.
  tv::NotificationCenter::defaultCenter().post(cpu::kTop5Type, QVariant(qint64(1)));
  machine.clock().advance(2.0);
  EXPECT_TRUE(model->top5CPUProcesses().isEmpty());
  EXPECT_EQ(model->top5processesType(), 1);
}

TEST_F(Model, KeepsFiveAndRanksAReusedPidLast) {
  for (int i = 0; i < 7; ++i) machine.process(3000 + i, 1, "p", 100, 100);
  model->top5CPUProcesses();
  machine.clock().advance(1.0);
  for (int i = 0; i < 6; ++i) machine.process(3000 + i, 1, "p", 100 + 0.1 * (i + 1), 100);
  machine.process(3006, 1, "reused", 1, 9999);  // a new process under an old pid: negative rate
  const QStringList top = describe(model->top5CPUProcesses());
  ASSERT_EQ(top.size(), 5);
  EXPECT_EQ(top.first(), "p 3005 60.0%");
  EXPECT_FALSE(top.join(' ').contains("reused"));
}

TEST_F(Model, AnEntryWhoseBusyProcessEndedReadsZeroNotBelow) {
  // A build: make's entry held a compiler's 30 s, which ends between samples.
  machine.process(2000, 1, "make", 1, 100);
  machine.process(2001, 2000, "cc1plus", 30, 100);
  machine.process(2100, 1, "editor", 5, 100);
  model->top5CPUProcesses();
  machine.clock().advance(2.0);
  machine.removeProcess(2001);
  machine.process(2000, 1, "make", 1.2, 100);
  machine.process(2100, 1, "editor", 5.2, 100);
  EXPECT_EQ(describe(model->top5CPUProcesses()), QStringList({"editor 2100 10.0%", "make 2000 0.0%"}));
}

TEST_F(Model, RanksByAverageAtOnce) {
  // now = boot + 10,000 s
  machine.process(2000, 1, "old", 900, 1000);  // 900 s over 9,000 s: 10 %
  machine.process(2100, 1, "tree", 0, 9000);   // 1,000 s old, children add time and age
  machine.process(2101, 2100, "kid", 500, 9000);
  machine.process(2300, 1, "unborn", 30, 10000);  // parent of age 0: only its children count
  machine.process(2301, 2300, "kid2", 22, 9800);  // 22 s over 200 s
  machine.process(2302, 2300, "kid3", 50, 10000); // age 0: left out
  EXPECT_EQ(describe(model->top5CPUProcessesAvg()),
            QStringList({"tree 2100 25.0", "unborn 2300 11.0", "old 2000 10.0"}));
}

TEST_F(Model, ListsOnlyProcessesStrictlyAboveTheThreshold) {
  struct Case {
    const char* locale;
    float threshold;
    double seconds;  // used over the 10 s between two rankings
    bool listed;
  } cases[] = {{"en_US", 30, 3.0, false}, {"en_US", 30, 3.01, true}, {"de_DE", 45.5f, 4.56, true},
               {"de_DE", 45.6f, 4.56, false}, {"en_US", 0, 9.0, false}};
  const QLocale before;
  for (const Case& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    VKMModuleModel m;
    m.init();
    m.setCurrentThresholdValue(c.threshold);
    machine.process(4000, 1, "busy", 100, 100);
    m.top5CPUProcesses();
    machine.clock().advance(10.0);
    machine.process(4000, 1, "busy", 100 + c.seconds, 100);
    const QVariantList top = m.top5CPUProcesses();
    ASSERT_EQ(top.size(), 1);
    if (QString::fromLatin1(c.locale) == "de_DE") {
      EXPECT_TRUE(top.first().toMap().value(cpu::kEntryAvgCpuTime).toString().contains(',')) << c.locale;
    }
    EXPECT_EQ(m.getCPUProccessesForNotification(), c.listed ? QVariantList{qint64(4000)} : QVariantList{})
        << c.locale << " " << c.threshold << " " << c.seconds;
  }
  QLocale::setDefault(before);
}

TEST_F(Model, CarriesTheAlertListButNotTheTopList) {
  model->setCurrentThresholdValue(10);
  machine.process(5000, 1, "hog", 100, 100);
  model->updateModel();
  model->updateProcessOnlyNotif();
  machine.clock().advance(10.0);
  machine.process(5000, 1, "hog", 110, 100);
  model->updateModel();
  model->updateProcessOnlyNotif();
  EXPECT_EQ(model->modelData().value(cpu::kProcessesForNotification).toList(), QVariantList{qint64(5000)});
  model->updateTopProcess();  // type 0: by average
  EXPECT_TRUE(model->modelData().contains(cpu::kTopMemProcess));
  for (int i = 0; i < 3; ++i) {
    model->updateModel();
    EXPECT_EQ(model->modelData().value(cpu::kProcessesForNotification).toList(), QVariantList{qint64(5000)});
    EXPECT_FALSE(model->modelData().contains(cpu::kTopMemProcess));
    EXPECT_TRUE(model->modelData().contains(QStringLiteral("loadAverage0")));
  }
}

}  // namespace
