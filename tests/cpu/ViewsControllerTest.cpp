// The view controller: what a first start announces, the sub-items mask,
// settings that survive a restart, and the history fed by cores mode.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/core/NotificationCenter.h"
#include "tests/cpu/CpuSupport.h"

#include <QFile>
#include <QTest>

namespace {

// Records the module's announcements.
class Announcements : public QObject {
 public:
  // Observers are registered here, so an instance has to exist before startModule() or the
  // announcements made during the start are missed.
  Announcements() {
    for (const QString& name : {cpu::kIconStatusChanged, cpu::kIconSubItemsChanged, cpu::kMenuBarGaugeType,
                                cpu::kCoresDisplayed, cpu::kShowGraph, cpu::kGFXGPUStatusChanged, cpu::kTop5Type})
      tv::NotificationCenter::defaultCenter().addObserver(
          this, name, [this](const tv::Notification& n) { last.insert(n.name, n.object.toLongLong()); });
  }
  // One value per name, the latest replacing earlier ones. Reading with a default of -1 tells "not
  // announced" from an announced 0.
  QMap<QString, qint64> last;
};

class ViewsController : public tvtest::HomeTest {
 protected:
  // A fixture member, so it is in place before the test body starts a module and outlives that
  // module.
  cputest::FakeMachine machine;
  VKMPreferencesForModules* settings() { return VKMPreferencesForModules::standardUserDefaults(); }
};

TEST_F(ViewsController, AnnouncesTheDefaultsOnAFirstStart) {
  Announcements heard;
  auto module = cputest::startModule();
  EXPECT_EQ(heard.last.value(cpu::kIconStatusChanged, -1), 1);
  // 7 is all three mask bits set (1 + 2 + 4), the value used when nothing is stored.
  EXPECT_EQ(heard.last.value(cpu::kIconSubItemsChanged, -1), 7);
  EXPECT_EQ(heard.last.value(cpu::kCoresDisplayed, -1), 0);
  EXPECT_EQ(heard.last.value(cpu::kShowGraph, -1), 0);
  EXPECT_EQ(heard.last.value(cpu::kTop5Type, -1), 1);
  EXPECT_EQ(heard.last.value(cpu::kMenuBarGaugeType, -1), 1);
  // No switchable pair on Linux: the switch stays hidden and is never announced.
  VKMViewsController* vc = module->viewsController();
  EXPECT_FALSE(vc->gfxGPUCardInUse());
  EXPECT_TRUE(vc->gpugfxBtn->isHidden());
  EXPECT_TRUE(vc->gpugfxTxtField->isHidden());
  EXPECT_FALSE(heard.last.contains(cpu::kGFXGPUStatusChanged));
  auto* bar = qobject_cast<VKMStatusbarview*>(module->statusbarView());
  EXPECT_EQ(bar->iconsSubItemsGeneral(), 7);
  EXPECT_EQ(bar->gaugeView()->numberOfGauges(), 1);
}

// Bit 1 of the mask follows showDisplay whatever the stored mask says: mask 2 with display 1 gives
// 2 + 1 = 3, and mask 7 with display 0 gives 7 - 1 = 6. A missing mask counts as 7, a missing
// display as 1.
TEST_F(ViewsController, DerivesTheTextBitFromTheDisplayChoice) {
  const struct {
    // An invalid QVariant stands for a key that is absent, which differs from a stored 0.
    QVariant display, mask;
    qint64 announced;
  } cases[] = {{qint64(1), qint64(2), 3},
               {qint64(0), qint64(7), 6},
               {qint64(0), QVariant(), 6},
               {QVariant(), QVariant(), 7},
               {qint64(1), qint64(4), 5},
               // A value no cell stands for: none selected, which reads 0.
               {qint64(5), QVariant(), 6}};
  for (const auto& c : cases) {
    if (c.display.isValid())
      settings()->setObject(c.display, "showDisplay", cpu::kModuleId);
    else
      settings()->removeObjectForKey("showDisplay", cpu::kModuleId);
    // Settings carry over between rounds, so an absent key must be removed: the third case would
    // otherwise still read the second one's 7.
    if (c.mask.isValid())
      settings()->setObject(c.mask, "subItemsDisplayed", cpu::kModuleId);
    else
      settings()->removeObjectForKey("subItemsDisplayed", cpu::kModuleId);
    // New for each round, so an earlier case's value cannot pass for this one's.
    Announcements heard;
    auto module = cputest::startModule();
    EXPECT_EQ(heard.last.value(cpu::kIconSubItemsChanged, -1), c.announced) << c.display.toString().toStdString();
  }
}

TEST_F(ViewsController, AStartWritesNoSettingsAndAClickDoes) {
  // The file a posted notification leaves behind; whether it exists shows whether one went out.
  const QString posted =
      YRGroupNotificationCenter::defaultCenter()->urlForNotificationName(vkm::kWidgetSettingsDidChange);
  settings()->setObject(qint64(5), "showDisplay", cpu::kModuleId);
  // Pending work runs before the file is removed, or a late post could bring it back and fail the
  // check below.
  cputest::drain();
  QFile::remove(posted);  // the line above posted
  auto module = cputest::startModule();
  VKMViewsController* vc = module->viewsController();
  EXPECT_EQ(vc->showDisplayButton->selectedRow(), -1);
  // The unmatched 5 stays stored, and the mask derived from it is announced but not saved.
  EXPECT_EQ(settings()->objectForKey("showDisplay", cpu::kModuleId).toLongLong(), 5);
  EXPECT_FALSE(settings()->objectForKey("subItemsDisplayed", cpu::kModuleId).isValid());
  EXPECT_FALSE(QFile::exists(posted)) << "no widget was told of a change";

  QWidget* pane = vc->showDisplayButton->window();
  pane->show();
  // Row 0 carries tag 1. The click stores that and also the mask, 7 with its text bit on.
  QTest::mouseClick(vc->showDisplayButton->cellAtRow(0, 0), Qt::LeftButton, {}, QPoint(8, 9));
  cputest::drain();
  EXPECT_EQ(settings()->objectForKey("showDisplay", cpu::kModuleId).toLongLong(), 1);
  EXPECT_EQ(settings()->objectForKey("subItemsDisplayed", cpu::kModuleId).toLongLong(), 7);
  EXPECT_TRUE(QFile::exists(posted));
  pane->hide();
}

TEST_F(ViewsController, KeepsAChangedSettingAcrossARestart) {
  {
    // This module is destroyed at the end of the block, so what the second one shows can only come
    // from the settings.
    auto module = cputest::startModule();
    VKMViewsController* vc = module->viewsController();
    vkm::selectItemWithTag(vc->popupCPUCoresDisplayed, 2);
    // Each control is set in code, then its action is called directly to store the choice.
    vc->actionSelectCPUCoresDisplayed();
    vkm::selectItemWithTag(vc->popupCPUTop5Type, 0);
    vc->actionSelectCPUTop5Type();
    vc->showDisplayButton->selectCellAtRow(1);  // "None"
    vc->actionSelectBarDisplay();
    cputest::drain();
  }
  EXPECT_EQ(settings()->objectForKey("cpucoresdisplayed", cpu::kModuleId).toLongLong(), 2);
  Announcements heard;
  auto module = cputest::startModule();
  VKMViewsController* vc = module->viewsController();
  EXPECT_EQ(vkm::selectedTag(vc->popupCPUCoresDisplayed), 2);
  EXPECT_EQ(vkm::selectedTag(vc->popupCPUTop5Type), 0);
  EXPECT_EQ(vkm::selectedCellTag(vc->showDisplayButton), 0);
  EXPECT_EQ(heard.last.value(cpu::kIconSubItemsChanged), 6);
  // Cores mode 2 gives one gauge per core, 8 here, against 1 by default.
  EXPECT_EQ(qobject_cast<VKMStatusbarview*>(module->statusbarView())->gaugeView()->numberOfGauges(), 8);
}

TEST_F(ViewsController, FeedsOneHistoryPerUnitOfTheCoresMode) {
  auto module = cputest::startModule();
  VKMViewsController* vc = module->viewsController();
  QVariantMap data{{"userCPU", 0.5f}, {"systemCPU", 0.25f}};
  for (int i = 0; i < 8; ++i) {
    // Each core gets its own load, core 0 at 1% up to core 7 at 8%, so mixed-up graphs would show.
    data.insert(QStringLiteral("userCPUAll%1").arg(i), 0.01f * float(i + 1));
    data.insert(QStringLiteral("systemCPUAll%1").arg(i), 0.0f);
  }
  vc->setModelData(data);
  VKMGraphArraysMultiple* graphs = vc->grapharrayobjMultiple;
  // Mode 2 comes first because a start is already in mode 0; going back then checks that eight
  // graphs shrink to one.
  for (qint64 mode : {2, 0}) {
    tv::NotificationCenter::defaultCenter().post(cpu::kCoresDisplayed, QVariant(mode));
    cputest::drain();
    ASSERT_EQ(graphs->numberOfGraphs(), mode == 2 ? 8 : 1);
    // Feeds the data set above into the graphs just rebuilt. In mode 0 the peak is (0.5 + 0.25) *
    // 100 = 75; in mode 2 graph i peaks at i + 1.
    vc->updateViews();
    cputest::drain();
    for (qint64 i = 0; i < graphs->numberOfGraphs(); ++i)
      EXPECT_FLOAT_EQ(graphs->graphArrayAtIndex(i)->currentMaxValue(), mode == 2 ? float(i + 1) : 75.0f)
          << mode << " " << i;
  }
}

}  // namespace
