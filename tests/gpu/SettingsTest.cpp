// The GPU view controller: settings defaults and announcements, the GPU
// pop-up, the model following the choice, and the refresh of the views.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMModuleModelGPU.h"
#include "modules/gpu/VKMStatusbarPanelGPU.h"
#include "modules/gpu/VKMStatusbarviewGPU.h"
#include "modules/gpu/VKMUnitViewGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/gpu/GPUTestSupport.h"

#include <QObject>
#include <memory>

namespace {

// Records the GPU module's announcements, in order.
class Announcements {
 public:
  // The callback captures this, so the recorder has to stay where it was built while it listens.
  // It hears only what is posted after construction, so where a test declares it decides which
  // announcements count.
  Announcements() {
    for (const QString& name : {gpu::kMenuBarText, gpu::kMenuBarTextRealText, gpu::kIconSubItemsChanged,
                                gpu::kMenuBarGaugeType, gpu::kForceUpdate})
      tv::NotificationCenter::defaultCenter().addObserver(&anchor_, name, [this](const tv::Notification& n) {
        // A notification without an object leaves nothing after the equals sign, which is why the
        // forced update is later looked for as "VKMGPUFORCEUPDATE=".
        posted << QStringLiteral("%1=%2").arg(n.name, n.object.toString());
      });
  }
  // Hands over the list and leaves it empty, so the next expectation sees only what was posted
  // since this call.
  QStringList take() { return std::exchange(posted, {}); }
  // Public so that a wait can look for an entry repeatedly without clearing the list, as take()
  // would.
  QStringList posted;

 private:
  QObject anchor_;
};

VKMPreferencesForModules* store() { return VKMPreferencesForModules::standardUserDefaults(); }
// Reads from the preferences rather than from the controller, so an expectation on it shows that a
// value was really written under the module's id.
QVariant stored(const QString& key) { return store()->objectForKey(key, gpu::kModuleId); }

class GPUSettings : public tvtest::HomeTest {};

TEST_F(GPUSettings, DefaultsAndStoredValuesAreAnnouncedAtStart) {
  // The mask adds 1 for the value text, 2 for the gauge and 4 for the module name. Everything
  // shown is 1 + 2 + 4 = 7, hiding the text gives 7 - 1 = 6, and switching the gauge off gives 7 -
  // 2 = 5.
  const struct {
    const char* name;
    QVariantMap settings;
    QStringList announced;
  } cases[] = {
      {"nothing stored: value shown, mask 7",
       {},
       {"VKM_GPU_MenuBarText=2", "VKM_GPU_MenuBarTextRealText=0", "VKM_GPU_IconSubItemsChanged=7",
        "VKM_GPU_MenuBarGaugeType=1"}},
      {"value text hidden: mask 6",
       {{gpu::kPrefMenuBarTextRealText, 1}},
       {"VKM_GPU_MenuBarText=2", "VKM_GPU_MenuBarTextRealText=1", "VKM_GPU_IconSubItemsChanged=6",
        "VKM_GPU_MenuBarGaugeType=1"}},
      {"an older 3 counts as frames per second",
       {{gpu::kPrefMenuBarText, 3}, {gpu::kPrefGaugeType, 2}},
       {"VKM_GPU_MenuBarText=0", "VKM_GPU_MenuBarTextRealText=0", "VKM_GPU_IconSubItemsChanged=7",
        "VKM_GPU_MenuBarGaugeType=2"}},
      {"gauge switched off",
       {{gpu::kPrefSubItems, 5}},
       {"VKM_GPU_MenuBarText=2", "VKM_GPU_MenuBarTextRealText=0", "VKM_GPU_IconSubItemsChanged=5",
        "VKM_GPU_MenuBarGaugeType=1"}},
  };
  for (const auto& c : cases) {
    // The store outlives one pass of the loop, so the previous case's values have to go first.
    // Without this the 3 stored by the third case would still be there in the fourth, which
    // expects the default 2.
    for (const QString& key :
         {gpu::kPrefMenuBarText, gpu::kPrefMenuBarTextRealText, gpu::kPrefSubItems, gpu::kPrefGaugeType})
      store()->removeObjectForKey(key, gpu::kModuleId);
    for (auto it = c.settings.constBegin(); it != c.settings.constEnd(); ++it)
      store()->setObject(it.value(), it.key(), gpu::kModuleId);
    // Declared before the module because the announcements are made while the module starts; the
    // other way round the list would be empty.
    Announcements heard;
    gputest::Module module;
    // Compares whole lists, so a changed order, a repeated announcement or an extra one fails as
    // well as a wrong value.
    EXPECT_EQ(heard.take(), c.announced) << c.name;
  }
}

TEST_F(GPUSettings, UncheckedGaugeStaysHiddenAfterARestart) {
  {
    // The inner scope ends this module before the second one is built, so the second can know of
    // the click only through the stored mask.
    gputest::Module module;
    VKMViewsControllerGPU* vc = module.views();
    vc->showGauge->click();
    // Clearing the gauge bit turns 7 into 5. The wait comes before the scope closes, so that the
    // restart does not begin with the write still pending.
    ASSERT_TRUE(tvtest::waitFor([] { return stored(gpu::kPrefSubItems).toLongLong() == 5; }));
  }
  gputest::Module module;
  EXPECT_EQ(module.views()->showGauge->state(), 0);
  auto* view = qobject_cast<VKMStatusbarviewGPU*>(module.views()->statusbarview());
  tvtest::settle();
  EXPECT_TRUE(view->gaugeView()->isHidden());
  EXPECT_FALSE(view->label3LettersContainer()->isHidden());
}

TEST_F(GPUSettings, ControlsStoreAndAnnounceTheirValues) {
  gputest::Module module;
  VKMViewsControllerGPU* vc = module.views();
  // Created after the module, so the announcements made at start are not in the list.
  Announcements heard;
  vc->matrixButtonMenuBarText->cellAtRow(1, 0)->click();
  // The mask is announced before the value, and is announced even though choosing another value
  // leaves it at 7.
  EXPECT_EQ(heard.take(), (QStringList{"VKM_GPU_IconSubItemsChanged=7", "VKM_GPU_MenuBarText=1"}));
  EXPECT_EQ(stored(gpu::kPrefMenuBarText).toLongLong(), 1);
  vc->matrixButtonMenuBarTextRealText->cellAtRow(1, 0)->click();
  // Row 1 hides the value text, which takes bit 1 out of the mask: 7 - 1 = 6.
  EXPECT_EQ(heard.take(), (QStringList{"VKM_GPU_IconSubItemsChanged=6", "VKM_GPU_MenuBarTextRealText=1"}));
  EXPECT_EQ(stored(gpu::kPrefSubItems).toLongLong(), 6);
  vc->showModuleName->click();
  // The name's bit goes too, 6 - 4 = 2. The recorder is not emptied here, so this announcement is
  // still first in the next list taken.
  ASSERT_TRUE(tvtest::waitFor([] { return stored(gpu::kPrefSubItems).toLongLong() == 2; }));
  vkm::selectItemWithTag(vc->popupGaugeType, 2);
  // The item was selected from code, so the test calls the action itself, as a user's choice
  // would.
  vc->actionSelectGaugeType(vc->popupGaugeType);
  EXPECT_EQ(heard.take(), (QStringList{"VKM_GPU_IconSubItemsChanged=2", "VKM_GPU_MenuBarGaugeType=2"}));
  ASSERT_TRUE(tvtest::waitFor([] { return stored(gpu::kPrefGaugeType).toLongLong() == 2; }));
}

TEST_F(GPUSettings, PopUpListsTheGPUsAndTheModelFollowsTheChoice) {
  gputest::Module module;
  VKMViewsControllerGPU* vc = module.views();
  VKMModuleModelGPU* model = module.model();
  // An empty selection stands for a user who has not chosen a GPU yet.
  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QString(), 0));
  // Shown before any choice: the first GPU is taken for the menu bar.
  module.controller->preferencesModuleView()->show();
  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  ASSERT_EQ(popup->count(), 2);
  EXPECT_EQ(popup->itemText(1), QStringLiteral("Navi 21"));
  EXPECT_EQ(vkm::itemToolTip(popup, 1), QStringLiteral("0000:03:00.0"));
  // The choice is held as the PCI slot and not as the title; the map is sorted by slot, so
  // 0000:00:02.0 comes first.
  EXPECT_EQ(vc->selectedGPUForMenuBar(), QStringLiteral("0000:00:02.0"));
  EXPECT_EQ(model->selectedGPUForMenuBar(), QStringLiteral("0000:00:02.0"));

  Announcements heard;
  popup->setCurrentIndex(1);
  vc->actionChangeFansForMenuBar(popup);
  EXPECT_EQ(model->selectedGPUForMenuBar(), QStringLiteral("0000:03:00.0"));
  // Looks into the list instead of taking it, because the forced update may arrive later and among
  // other announcements.
  ASSERT_TRUE(tvtest::waitFor([&] { return heard.posted.contains(QStringLiteral("VKMGPUFORCEUPDATE=")); }));
  EXPECT_EQ(stored(gpu::kPrefSelectedGPU).toString(), QStringLiteral("0000:03:00.0"));

  // Placed again: the stored choice is selected.
  module.controller->preferencesModuleView()->hide();
  // Moves the selection away without calling the action, so the store keeps the second GPU and
  // only showing the pane again can bring index 1 back.
  popup->setCurrentIndex(0);
  module.controller->preferencesModuleView()->show();
  EXPECT_EQ(popup->currentIndex(), 1);

  // The chosen GPU has gone: the pane takes the first one.
  QVariantMap other{{QStringLiteral("0000:05:00.0"), gputest::entry(QStringLiteral("Other"), -1, -1, 5)}};
  // The old choice, 0000:03:00.0, is passed on purpose although the new map lacks it. Publishing
  // alone is not relied on to refill the pop-up; the notification that follows asks for it.
  module.publish(VKMModuleModelGPU::modelDataFor(other, vc->selectedGPUForMenuBar(), 0));
  tv::NotificationCenter::defaultCenter().post(gpu::kNeedToUpdatePopUp);
  EXPECT_EQ(model->selectedGPUForMenuBar(), QStringLiteral("0000:05:00.0"));

  // Establishes that the pop-up is enabled beforehand, so the disabled state checked below comes
  // from the empty list.
  EXPECT_TRUE(popup->isEnabled());

  // No GPU listed: a disabled "-" says there is nothing to choose, and the
  // choice is kept for when they come back.
  module.publish(VKMModuleModelGPU::modelDataFor({}, vc->selectedGPUForMenuBar(), 0));
  tv::NotificationCenter::defaultCenter().post(gpu::kNeedToUpdatePopUp);
  ASSERT_EQ(popup->count(), 1);
  EXPECT_EQ(popup->currentText(), QStringLiteral("-"));
  EXPECT_FALSE(popup->isEnabled());
  EXPECT_EQ(model->selectedGPUForMenuBar(), QStringLiteral("0000:05:00.0"));
  module.publish(VKMModuleModelGPU::modelDataFor(other, vc->selectedGPUForMenuBar(), 0));
  tv::NotificationCenter::defaultCenter().post(gpu::kNeedToUpdatePopUp);
  // A count of 1 means that the real GPU replaced the "-" entry and was not added beside it.
  EXPECT_EQ(popup->count(), 1);
  EXPECT_EQ(popup->currentText(), QStringLiteral("Other"));
  EXPECT_TRUE(popup->isEnabled());
}

// GPUs the PCI database does not name (a new card, no database) read as
// their maker's GPU in the pop-up and in the panel rows alike, numbered when
// several share a title, never as a PCI slot; a named one keeps its name.
TEST_F(GPUSettings, UnnamedGPUsGetReadableTitlesInThePopUpAndTheRows) {
  // With neither a name nor a known vendor there is no maker to mention, so the title expected is
  // plain "GPU".
  QVariantMap unknownMaker = gputest::entry(QString(), -1, -1, 3);
  unknownMaker.insert(QStringLiteral("vendorID"), QStringLiteral("Undefined"));
  const QVariantMap gpus{{QStringLiteral("0000:03:00.0"), gputest::entry(QString(), 8LL << 30, 6LL << 30, 37)},
                         {QStringLiteral("0000:04:00.0"), gputest::entry(QStringLiteral("Navi 21"), -1, -1, 1)},
                         {QStringLiteral("0000:05:00.0"), unknownMaker},
                         {QStringLiteral("0000:0b:00.0"), gputest::entry(QStringLiteral(" "), -1, -1, 2)}};
  // In slot order. The first and last GPUs share the title "AMD GPU" and get numbers, the single
  // "GPU" gets none, and a name of one space counts as no name.
  const QStringList titles{"AMD GPU 1", "Navi 21", "GPU", "AMD GPU 2"};

  QWidget window;  // outlives the module, whose panel it shows
  gputest::Module module;
  VKMViewsControllerGPU* vc = module.views();
  module.publish(VKMModuleModelGPU::modelDataFor(gpus, QString(), 0));
  module.controller->preferencesModuleView()->show();
  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  QStringList items;
  for (int i = 0; i < popup->count(); ++i) items << popup->itemText(i);
  EXPECT_EQ(items, titles);
  EXPECT_EQ(vkm::itemToolTip(popup, 3), QStringLiteral("0000:0b:00.0"));  // the choice is still the slot

  window.resize(270, 400);
  auto* panel = qobject_cast<VKMStatusbarPanelGPU*>(vc->statusbarcompactview());
  ASSERT_TRUE(panel);
  // The panel needs a visible window around it, since a hidden one does not rebuild its rows on
  // each update.
  panel->setParent(&window);
  window.show();
  panel->show();
  panel->updateView();
  QStringList rows;
  for (VKMUnitViewGPU* row : panel->viewsDico()) rows << row->textfieldTitle()->stringValue();
  EXPECT_EQ(rows, titles);
}

TEST_F(GPUSettings, StoredChoiceReachesTheModelAtStart) {
  // Stored before the module exists, so the model can have the slot only from what is read at
  // start.
  store()->setObject(QStringLiteral("0000:03:00.0"), gpu::kPrefSelectedGPU, gpu::kModuleId);
  gputest::Module module;
  EXPECT_EQ(module.model()->selectedGPUForMenuBar(), QStringLiteral("0000:03:00.0"));
  const QVariantMap data =
      VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), module.model()->selectedGPUForMenuBar(), 0);
  EXPECT_EQ(data.value(gpu::kSelectedGpu).toMap().value(gpu::kVendorFullName), QStringLiteral("Navi 21"));
}

TEST_F(GPUSettings, RefreshFeedsTheHistoryWithTheChosenGPUsUtilisation) {
  gputest::Module module;
  VKMViewsControllerGPU* vc = module.views();
  ASSERT_TRUE(vc->grapharrayobj);
  // The second GPU is selected because it publishes a utilisation, 37; the first has none and
  // would give the history no sample.
  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QStringLiteral("0000:03:00.0"), 0));
  module.controller->updateViews();
  const qint64 n = vc->grapharrayobj->seriesLength();
  // Guards the index n - 1 below, which would be out of range for an empty series.
  ASSERT_GT(n, 0);
  // The newest sample sits at the end of the array and may arrive after updateViews() returns,
  // hence the wait.
  ASSERT_TRUE(tvtest::waitFor([&] { return vc->grapharrayobj->arrayToDisplay()[n - 1].y() == 37; }));
}

TEST_F(GPUSettings, UtilityMenu) {
  gputest::Module module;
  tv::Menu* m =
      tvtest::moduleOwnedMenu(module.controller.get(), [&] { return module.controller->moduleMenuPref(); });
  ASSERT_TRUE(m);
  // Stops the test here if the count differs, because the lines below index items 0 to 2 directly.
  ASSERT_EQ(m->numberOfItems(), 3);
  EXPECT_EQ(m->itemAtIndex(2)->action(), QByteArray("actionOpenTerminal:"));
  EXPECT_EQ(m->itemAtIndex(0)->target(), module.controller.get());
  EXPECT_TRUE(m->itemAtIndex(1)->keyEquivalent().isEmpty());
}

}  // namespace
