// The view controller: loading the settings (every value announced), the
// pressure/bytes interlock, the style switch and the six history series.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/memory/VKMGraphArraysMEM.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/core/NotificationCenter.h"
#include "tests/memory/MemSupport.h"
#include "tests/support/PaneFit.h"

namespace {

// Every announcement of the module, in order: "name=value".
class Announcements : public QObject {
 public:
  // The lambdas are registered with the log itself as the observer, and a post reaches them before
  // it returns. A test can therefore tell what is announced at once from what is deferred, by
  // reading the log before and after a drain.
  Announcements() {
    for (const QString& name : {mem::kMenuBarType, mem::kMenuBarText, mem::kMenuBarGaugeType, mem::kShowGraph,
                                mem::kIconSubItemsChanged, mem::kOldSchoolNewSchool})
      tv::NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const tv::Notification& n) {
        // Dropping the first eight characters of the notification name leaves the short form the
        // expectations use, such as "ShowGraph=1".
        seen << QStringLiteral("%1=%2").arg(name.mid(8)).arg(n.object.toLongLong());
      });
  }
  QStringList seen;
};

class ViewsController : public tvtest::HomeTest {
 protected:
  // The base class prepares the home first, since the module reads its settings while it starts.
  // Starting already loads and announces them once, so tests create their log afterwards to see
  // only their own announcements.
  void SetUp() override {
    tvtest::HomeTest::SetUp();
    module = memtest::startModule();
    vc = module->viewsController();
    ASSERT_NE(vc, nullptr);
  }
  QVariant stored(const QString& key) {
    return VKMPreferencesForModules::standardUserDefaults()->objectForKey(key, mem::kModuleId);
  }
  void store(const QString& key, qint64 value) {
    VKMPreferencesForModules::standardUserDefaults()->setObject(value, key, mem::kModuleId);
  }
  // Declared before the module and so destroyed after it: the fake process table outlives the
  // module that was started on it.
  memtest::FakeProc proc;
  std::unique_ptr<VKMModuleControllerMEM> module;
  // Borrowed from the module, so it dangles once the module is reset.
  VKMViewsControllerMEM* vc = nullptr;
};

// The cases share one store and must keep their order, because the text written by the second
// would still be there for the first. IconSubItemsChanged carries bits: 7 by default, and 6 when
// the text is "none", which takes the 1 away.
TEST_F(ViewsController, LoadsDefaultsAndAnnouncesEveryValue) {
  const struct {
    const char* name;
    qint64 text;  // -1: nothing stored
    QStringList expected;
  } cases[] = {
      {"nothing stored", -1,
       {"OldSchoolNewSchool=0", "MenuBarType=0", "MenuBarText=0", "IconSubItemsChanged=7", "ShowGraph=0",
        "MenuBarGaugeType=1"}},
      {"no text", mem::kTextNone,
       {"OldSchoolNewSchool=0", "MenuBarType=0", "MenuBarText=2", "IconSubItemsChanged=6", "ShowGraph=0",
        "MenuBarGaugeType=1"}},
  };
  for (const auto& c : cases) {
    if (c.text >= 0) store(mem::kPrefMenuBarText, c.text);
    Announcements log;
    vc->loadPreferences();
    EXPECT_EQ(log.seen, c.expected) << c.name;
  }
}

// The stored sub-items value 4 is announced as 5: the text is still shown (MenuBarText=0), so its
// bit 1 is added to what was stored.
TEST_F(ViewsController, LoadsStoredChoicesIntoTheMatrixOfTheStoredStyle) {
  store(mem::kPrefOldSchoolNewSchool, 1);
  store(mem::kPrefMenuBarDisplay, 5);
  store(mem::kPrefShowGraph, 1);
  store(mem::kPrefGaugeType, 3);
  store(mem::kPrefSubItemsDisplayed, 4);
  Announcements log;
  vc->loadPreferences();
  // MenuBarType goes out twice here, first 4 and then the stored 5, so a listener has to act on
  // the last value it gets and not on the first.
  EXPECT_EQ(log.seen, QStringList({"OldSchoolNewSchool=1", "MenuBarType=4", "MenuBarType=5", "MenuBarText=0",
                                   "IconSubItemsChanged=5", "ShowGraph=1", "MenuBarGaugeType=3"}));
  EXPECT_TRUE(vc->matrixButtonMenuBarDisplay->isHidden());
  EXPECT_FALSE(vc->matrixButtonMenuBarDisplayOldSchool->isHidden());
  // The matrix not in use shows its first choice.
  EXPECT_EQ(vkm::selectedCellTag(vc->matrixButtonMenuBarDisplay), 0);
  // Both the controller and its graph arrays end on the second announcement, 5, and not on the 4
  // that came before it.
  EXPECT_EQ(vc->graphInfoDisplayed(), 5);
  EXPECT_EQ(vc->grapharrayobj->selectedArrayToDisplay(), 5);
}

TEST_F(ViewsController, PressureIsNeverShownInBytes) {
  // Bytes, then pressure: the text goes back to percentage and both are stored.
  vkm::selectCellWithTag(vc->matrixButtonMenuBarDisplay, 1);
  // Bytes are accepted only because the display cell was moved off 0 first. That cell was selected
  // without running its action, so the interlock goes by what the matrix shows.
  vkm::selectCellWithTag(vc->matrixButtonMenuBarText, mem::kTextBytes);
  vc->actionMatrixButtonMenuBarText();
  EXPECT_EQ(stored(mem::kPrefMenuBarText).toLongLong(), mem::kTextBytes);
  // Empties the queue before the log starts, so that nothing left over from the first step is
  // recorded as part of the second.
  memtest::drain();
  Announcements log;
  vkm::selectCellWithTag(vc->matrixButtonMenuBarDisplay, 0);
  vc->actionMatrixButtonMenuBarDisplay();
  EXPECT_TRUE(log.seen.isEmpty());  // deferred
  memtest::drain();
  // The corrected text is announced before the new type, so a listener never sees pressure
  // together with bytes.
  EXPECT_EQ(log.seen, QStringList({"MenuBarText=0", "MenuBarType=0"}));
  EXPECT_EQ(stored(mem::kPrefMenuBarDisplay).toLongLong(), 0);
  EXPECT_EQ(stored(mem::kPrefMenuBarText).toLongLong(), mem::kTextPercentage);

  // Pressure shown, bytes chosen: refused at once.
  log.seen.clear();
  vkm::selectCellWithTag(vc->matrixButtonMenuBarText, mem::kTextBytes);
  vc->actionMatrixButtonMenuBarText();
  // No drain comes before these checks: unlike the change of display above, a refused text puts
  // the cell back, announces and stores within the action itself.
  EXPECT_EQ(vkm::selectedCellTag(vc->matrixButtonMenuBarText), mem::kTextPercentage);
  EXPECT_EQ(log.seen, QStringList({"IconSubItemsChanged=7", "MenuBarText=0"}));
  EXPECT_EQ(stored(mem::kPrefMenuBarText).toLongLong(), mem::kTextPercentage);
  // In the old style the same cell means something else: bytes are fine.
  vc->popupNewSchoolOldSchool->setCurrentIndex(1);
  // The display cell of the new style still stands at 0 here. Bytes pass because the pop-up now
  // says old style, where that matrix is not the one consulted.
  vkm::selectCellWithTag(vc->matrixButtonMenuBarText, mem::kTextBytes);
  vc->actionMatrixButtonMenuBarText();
  EXPECT_EQ(stored(mem::kPrefMenuBarText).toLongLong(), mem::kTextBytes);
}

// Each matrix keeps its own selection while hidden. Going to the old style announces its 6, and
// coming back announces the 2 that was left in the other one, without either being chosen again.
TEST_F(ViewsController, ASwitchOfStyleAnnouncesTheShownMatrix) {
  vkm::selectCellWithTag(vc->matrixButtonMenuBarDisplay, 2);
  vkm::selectCellWithTag(vc->matrixButtonMenuBarDisplayOldSchool, 6);
  Announcements log;
  vkm::selectItemWithTag(vc->popupNewSchoolOldSchool, 1);
  vc->actionSelectOldSchoolNewSchool();
  EXPECT_EQ(log.seen, QStringList({"OldSchoolNewSchool=1", "MenuBarType=6"}));
  memtest::drain();
  EXPECT_EQ(stored(mem::kPrefOldSchoolNewSchool).toLongLong(), 1);
  vkm::selectItemWithTag(vc->popupNewSchoolOldSchool, 0);
  vc->actionSelectOldSchoolNewSchool();
  // The log still holds the two entries of the first switch, so they are skipped.
  EXPECT_EQ(log.seen.mid(2), QStringList({"OldSchoolNewSchool=0", "MenuBarType=2"}));
  EXPECT_FALSE(vc->matrixButtonMenuBarDisplay->isHidden());
  EXPECT_TRUE(vc->matrixButtonMenuBarDisplayOldSchool->isHidden());
}

TEST_F(ViewsController, CheckboxesAndGaugeWriteTheirSettings) {
  Announcements log;
  vc->showModuleName->setState(0);
  vc->actionSelectShowLabel3Letters();
  vc->buttonShowGraph->setState(1);
  vc->actionButtonShowGraph();
  vkm::selectItemWithTag(vc->popupGaugeType, 2);
  vc->actionSelectGaugeType();
  memtest::drain();
  // The label's action ran first but its announcement comes last, so the order of the log is not
  // the order of the clicks. Switching the label off takes 4 from the default 7, which leaves 3.
  EXPECT_EQ(log.seen, QStringList({"ShowGraph=1", "MenuBarGaugeType=2", "IconSubItemsChanged=3"}));
  EXPECT_EQ(stored(mem::kPrefSubItemsDisplayed).toLongLong(), 3);
  EXPECT_EQ(stored(mem::kPrefShowGraph).toLongLong(), 1);
  EXPECT_EQ(stored(mem::kPrefGaugeType).toLongLong(), 2);
}

TEST_F(ViewsController, FeedsSixSeriesAndDrawsTheOneOfTheChoice) {
  VKMGraphArraysMEM* graphs = vc->grapharrayobj;
  // A length of four keeps the arithmetic small: two refreshes fill the indexes 2 and 3 and leave
  // 0 and 1 at zero.
  graphs->initArraysWithMaxSize(4);
  module->model()->setModelData(memtest::sample());
  vc->updateViews();
  QVariantMap more = memtest::sample();
  more[mem::kPressure] = 60.0;
  module->model()->setModelData(more);
  vc->updateViews();
  // Each series shifted once per refresh; the newest point at x = the length.
  const float expected[6] = {60.0f, 53.125f, 46.875f, 25.0f, 18.75f, 31.25f};
  // Only the pressure differs between the two samples. The others follow from the sample: 8.5 of
  // 16 GiB is 53.125, its remainder 46.875, 1 of 4 GiB of swap 25, 3 of 16 free 18.75, and free
  // plus inactive, 5 of 16, 31.25.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(graphs->pointArray(i)[3].y(), expected[i]) << i;
    EXPECT_EQ(graphs->pointArray(i)[3].x(), 4.0);
    EXPECT_EQ(graphs->pointArray(i)[0].y(), 0.0);
  }
  EXPECT_FLOAT_EQ(graphs->pointArray(0)[2].y(), 40.0f);
  // Choices 6 and 7 draw the series of 1 and 3; anything else the first.
  const struct {
    qint64 choice;
    int series;
  } map[] = {{0, 0}, {3, 3}, {5, 5}, {6, 1}, {7, 3}, {8, 0}, {-2, 0}};
  // The newest values of the six series all differ, so a match can only be the intended series.
  for (const auto& m : map) {
    tv::NotificationCenter::defaultCenter().post(mem::kMenuBarType, QVariant(m.choice));
    EXPECT_EQ(graphs->arrayToDisplay(), graphs->pointArray(m.series)) << m.choice;
  }
  // A width change restarts all six, and lengths are kept within 1..350.
  graphs->initArraysWithMaxSize(1000);
  EXPECT_EQ(graphs->maxSizeVar(), 350);
  // A restarted series has x equal to the index, 3 at index 3, whereas a series that has been fed
  // has 4 there, as checked above.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(graphs->pointArray(i)[3], QPointF(3, 0));
  graphs->initArraysWithMaxSize(0);
  EXPECT_EQ(graphs->maxSizeVar(), 1);
  // The view controller's own rule answers 0 to 5 only.
  EXPECT_FLOAT_EQ(vc->percTodisplayFor(5), 31.25f);
  // mem::percentFor answers 53.125 for choice 6 on this sample; this rule has no old-style cases
  // and gives 0.
  EXPECT_EQ(vc->percTodisplayFor(6), 0.0f);
}

TEST_F(ViewsController, AChangeInThePaneSurvivesARestart) {
  vc->buttonShowGraph->setState(1);
  vc->actionButtonShowGraph();
  // The first module is destroyed before the second starts, so the state can only come from the
  // stored settings. No drain runs between the action and this reset.
  module.reset();
  auto again = memtest::startModule();
  EXPECT_EQ(again->viewsController()->buttonShowGraph->state(), 1);
}

// Every title of the settings pane shows whole (the "Labels" pop-up its
// longest item), at the default font and at a quarter larger.
TEST_F(ViewsController, TheSettingsPaneShowsEveryTitleWhole) {
  tvtest::expectPaneFitsAtBothSizes(module->preferencesModuleView());
}

}  // namespace
