// The alerts pane: when a process alert comes (duration, 120-second spacing,
// the start of the pane, two candidates, a dip), and the graphics alert.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMModuleModel.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/cpu/CpuSupport.h"
#include "tests/support/StoredBooleans.h"

namespace {

class Alerts : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;
  std::unique_ptr<VKMModuleController> module;
  VKMPreferenceNotificationview* pane = nullptr;
  qsizetype seen = 0;

  void SetUp() override {
    module = cputest::startModule();
    pane = qobject_cast<VKMPreferenceNotificationview*>(module->preferenceNotificationView());
    ASSERT_NE(pane, nullptr);
    pane->btnNotifyMoreThan->setState(1);
    seen = delivered().size();
  }
  static QList<tv::UserNotification> delivered() {
    return tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
  }
  // New alert titles since the last call.
  QStringList fresh() {
    const auto all = delivered();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title + '|' + all[i].informativeText;
    seen = all.size();
    return out;
  }
  // Checks every 10 seconds until `until` seconds after the pane woke, with
  // the list `listed(t)` gives; the times at which alerts came.
  QList<int> run(int until, const std::function<QVariantList(int)>& listed) {
    QList<int> at;
    const double start = machine.clock().now();
    for (int t = 0; t <= until; t += 10) {
      machine.clock().advance(start + t - machine.clock().now());
      pane->setModelData({{cpu::kProcessesForNotification, listed(t)}});
      pane->updateNotificationStatus();
      if (!fresh().isEmpty()) at << t;
    }
    return at;
  }
};

TEST_F(Alerts, AlertsAfterTheDurationAndNeverWithin120Seconds) {
  EXPECT_EQ(vkm::selectedTag(pane->popTimeWhereValueMoreThan), 10);
  EXPECT_EQ(run(1300, [](int) { return QVariantList{qint64(4242)}; }), QList<int>({610, 1230}));
}

TEST_F(Alerts, SpacesTwoCandidatesAndRestartsAfterADip) {
  vkm::selectItemWithTag(pane->popTimeWhereValueMoreThan, 1);
  EXPECT_EQ(run(300,
                [](int t) {
                  return t <= 130 ? QVariantList{qint64(10), qint64(20)} : QVariantList{qint64(20)};
                }),
            QList<int>({130, 260}));
  EXPECT_EQ(pane->dicoMonitored().keys(), QList<qint64>({20}));
  // The pane woke long ago now; a dip below the threshold starts the minute again.
  EXPECT_EQ(run(200,
                [](int t) {
                  return t == 50 ? QVariantList{} : QVariantList{qint64(30)};
                }),
            QList<int>({130}));
}

TEST_F(Alerts, StaysSilentAtTheFirstGraphicsReport) {
  pane->setGfxGPUCardInUse(true);
  EXPECT_FALSE(pane->btnNotifygfxGPUCardSwitch->isHidden());
  pane->btnNotifygfxGPUCardSwitch->setState(1);
  for (qint64 card : {0, 0, 1, 1, 0}) pane->setGpuType(card);
  EXPECT_EQ(fresh(), QStringList({"GPU Changed|Discrete GPU card now in use",
                                  "GPU Changed|Integrated GPU card now in use"}));
  pane->btnNotifygfxGPUCardSwitch->setState(0);
  pane->setGpuType(1);
  EXPECT_TRUE(fresh().isEmpty());
}

// Shown with nothing stored, the process alert's box is off and so are the
// two pop-ups that set it up (they were left on); stored in any form, or
// ticked, they follow the box.
TEST_F(Alerts, ThePopUpsAreOnExactlyWhenTheBoxIs) {
  const auto popUps = [&] {
    return QString("box %1, pop-ups %2 %3")
        .arg(pane->btnNotifyMoreThan->state())
        .arg(pane->popNotifyMoreThanValue->isEnabled())
        .arg(pane->popTimeWhereValueMoreThan->isEnabled())
        .toStdString();
  };
  pane->btnNotifyMoreThan->setState(0);  // as the pane is made
  pane->loadPreferences();
  EXPECT_EQ(popUps(), "box 0, pop-ups 0 0");
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    settings->setObject(form.stored, "isNotifyMoreThan", cpu::kModuleId);
    pane->loadPreferences();
    EXPECT_EQ(popUps(), form.on ? "box 1, pop-ups 1 1" : "box 0, pop-ups 0 0");
  }
  pane->btnNotifyMoreThan->click();
  EXPECT_EQ(popUps(), "box 1, pop-ups 1 1");
  pane->btnNotifyMoreThan->click();
  EXPECT_EQ(popUps(), "box 0, pop-ups 0 0");
}

TEST_F(Alerts, LoadsEachAlertSettingOnItsOwn) {
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  settings->setObject(qint64(1), "gfxGPUCardSwitch", cpu::kModuleId);
  settings->setObject(qint64(0), "isNotifyMoreThan", cpu::kModuleId);
  settings->setObject(qint64(50), "NotifyMoreThanValue", cpu::kModuleId);
  settings->setObject(QStringLiteral("calm down"), "NotifyShortcutName", cpu::kModuleId);
  pane->loadPreferences();
  EXPECT_EQ(pane->btnNotifygfxGPUCardSwitch->state(), 1);
  EXPECT_FALSE(pane->isActivated());
  EXPECT_FALSE(pane->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(pane->currentThresholdValue(), 50.0f);
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "calm down");
  EXPECT_EQ(module->model()->currentThresholdValue(), 50.0f);  // announced to the model
}

}  // namespace
