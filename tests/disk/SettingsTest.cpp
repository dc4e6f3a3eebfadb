// The disk settings: what a load announces, the controls' tables, the arrow
// colours, the volume pop-up and the folder grant.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDiskPermissions.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMPreferenceNotificationviewDISK.h"
#include "modules/disk/VKMPreferencesModuleviewDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/gui/Color.h"
#include "tests/disk/DiskTestSupport.h"
#include "tests/support/PaneFit.h"
#include "tests/support/StoredBooleans.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

using disktest::FakeStat;
using disktest::Module;
using disktest::Recorder;
using disktest::Tree;

namespace {

// Used both to listen for announcements and as the list of names a load has to post at least once.
const QStringList kAll = {disk::kMaxNumberOfDisk,  disk::kMenuBarType,      disk::kMenuBarText,
                          disk::kMenuBarGaugeType, disk::kIconSubItemsChanged, disk::kActivityIndStyle,
                          disk::kActivityIndColoringStyle, disk::kArrowColorRead, disk::kArrowColorWrite,
                          disk::kEjectAllOneShot, disk::kShowGraph,        disk::kGraphType,
                          disk::kDataType};

VKMPreferencesForModules* store() { return VKMPreferencesForModules::standardUserDefaults(); }
void setStored(const QString& key, const QVariant& value) { store()->setObject(value, key, disk::kModuleId); }
QVariant stored(const QString& key) { return store()->objectForKey(key, disk::kModuleId); }

// An empty `uuid` leaves the key out altogether, which is how a volume without a UUID appears in
// the model's data.
QVariantMap volume(const QString& name, const QString& path, const QString& uuid) {
  QVariantMap r{{disk::kName, name}, {disk::kPath, path}, {disk::kDevice, "/dev/" + name}};
  if (!uuid.isEmpty()) r.insert(disk::kVolumeUUID, uuid);
  return r;
}

// The tree and the figures belong to the fixture, so they outlive each Module a test starts, and a
// second Module in the same test finds the same disks.
class DiskSettings : public tvtest::HomeTest {
 protected:
  Tree tree;
  FakeStat stat;
};

TEST_F(DiskSettings, FirstStartAnnouncesEverySetting) {
  // The recorder has to exist before the module, because the announcements checked here are posted
  // while the module loads.
  Recorder seen(kAll);
  Module m(stat, tree);
  VKMViewsControllerDISK* vc = m.views();
  EXPECT_EQ(seen.last(disk::kMaxNumberOfDisk).toLongLong(), 2);
  EXPECT_EQ(seen.last(disk::kActivityIndStyle).toLongLong(), 3);
  EXPECT_EQ(seen.last(disk::kDataType).toLongLong(), 0);
  EXPECT_EQ(seen.last(disk::kIconSubItemsChanged).toLongLong(), 7);  // gauge, name, text; no arrows
  EXPECT_EQ(seen.last(disk::kShowGraph).toLongLong(), 0);
  EXPECT_EQ(seen.last(disk::kArrowColorRead).value<QColor>(), VKMViewsControllerDISK::defaultReadColor());
  EXPECT_EQ(seen.last(disk::kArrowColorWrite).value<QColor>(), VKMViewsControllerDISK::defaultWriteColor());
  // 7/9 of the colour circle is 280 degrees and 7/12 is 210 degrees. The tolerance covers the
  // rounding of the stored colour components.
  EXPECT_NEAR(VKMViewsControllerDISK::defaultReadColor().hsvHueF(), 7.0 / 9.0, 1e-3);
  EXPECT_NEAR(VKMViewsControllerDISK::defaultWriteColor().hsvHueF(), 7.0 / 12.0, 1e-3);
  // Every setting the views need was announced.
  for (const QString& name : kAll) EXPECT_GE(seen.count(name), 1) << qPrintable(name);
  // Style 3 shows no arrows, and the graph can't be switched on with it, so the button starts
  // disabled.
  EXPECT_FALSE(vc->btnShowGraph->isEnabled());
  EXPECT_EQ(vc->btnShowGraph->state(), 0);
  EXPECT_EQ(stored(disk::kPrefShowGraph).toLongLong(), 0);
  // Loading wrote nothing else back.
  EXPECT_FALSE(stored(disk::kPrefArrowReadColor).isValid());
  // An invalid value means the key was never written, which a stored default would not give. A
  // load that wrote its defaults back would turn them into choices of the user.
  EXPECT_FALSE(stored(disk::kPrefSubItemsDisplayed).isValid());
}

// On/off settings read by the settings' rule, in the settings pane and in
// the alerts pane alike.
TEST_F(DiskSettings, OnOffSettingsReadByTheSettingsRule) {
  // Each form is written before a fresh Module starts, since the settings pane takes its button
  // states from the store at load.
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    setStored(disk::kPrefEjectOneClick, form.stored);
    setStored(QStringLiteral("isRemindEvery5"), form.stored);
    Module m(stat, tree);
    EXPECT_EQ(m.views()->btnEjectAllInOneShot->state(), form.on ? 1 : 0);
    auto* alerts = qobject_cast<VKMPreferenceNotificationviewDISK*>(m.views()->preferenceNotificationview());
    ASSERT_NE(alerts, nullptr);
    // The alerts pane gets its store here, so this call has to come before its button is read.
    alerts->setVkmPreferencesDefault(store());
    EXPECT_EQ(alerts->btnRemindEvery5->state(), form.on ? 1 : 0);
  }
}

// Text tag 2 hides the text, so its bit, 1, drops out of the first start's 7 and leaves gauge 2
// and name 4.
TEST_F(DiskSettings, NoTextGivesMaskSix) {
  setStored(disk::kPrefMenuBarText, qint64(2));
  Recorder seen({disk::kIconSubItemsChanged});
  Module m(stat, tree);
  EXPECT_EQ(seen.last(disk::kIconSubItemsChanged).toLongLong(), 6);
}

// The stored value is the tag of a menu item, not a number of rows: tag 3 gives 4 rows and tag 5
// gives 8. Tag 6 gives 1000, which is in effect no limit, and so do values that match no item,
// such as 0 and 42.
TEST_F(DiskSettings, StoredMaximumGivesRows) {
  const struct {
    qint64 tag;
    qint64 rows;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 8}, {6, 1000}, {0, 1000}, {42, 1000}};
  for (const auto& c : cases) {
    setStored(disk::kPrefMaxNumberOfDisks, c.tag);
    Recorder seen({disk::kMaxNumberOfDisk});
    Module m(stat, tree);
    EXPECT_EQ(seen.last(disk::kMaxNumberOfDisk).toLongLong(), c.rows) << c.tag;
  }
}

// The mask adds 1 for the text, 2 for the gauge, 4 for the module name and 8 for the activity
// arrows. Text tags 0 and 1 both set the text bit and tag 2 clears it; style 3 clears the arrow
// bit. The fourth case has no gauge, so it gives 1 + 4 + 8 = 13; the fifth has no text and gives 2
// + 4 + 8 = 14.
TEST_F(DiskSettings, TheMaskFollowsTheControls) {
  Module m(stat, tree);
  VKMViewsControllerDISK* vc = m.views();
  const struct {
    bool gauge, name;
    qint64 text, style, mask;
  } cases[] = {
      {true, true, 0, 3, 7},  {false, false, 0, 3, 1}, {true, false, 2, 3, 2},
      {false, true, 1, 0, 13}, {true, true, 2, 1, 14}, {false, false, 2, 3, 0},
  };
  for (const auto& c : cases) {
    vc->showGauge->setState(c.gauge);
    vc->showModuleName->setState(c.name);
    vkm::selectCellWithTag(vc->matrixButtonMenuBarText, c.text);
    vkm::selectItemWithTag(vc->popBtnDiskActivityStyle, c.style);
    // A new recorder for each case, made after the controls are set, so the last mask it saw can't
    // be left over from the case before.
    Recorder seen({disk::kIconSubItemsChanged});
    // The call reads the controls as they stand, and both returns the mask and announces it; the
    // two have to agree.
    EXPECT_EQ(vc->selectSubItemsDisplayed(), c.mask);
    EXPECT_EQ(seen.last(disk::kIconSubItemsChanged).toLongLong(), c.mask);
  }
}

TEST_F(DiskSettings, ActivityStyleNoneTurnsTheGraphOff) {
  Module m(stat, tree);
  VKMViewsControllerDISK* vc = m.views();
  vkm::selectItemWithTag(vc->popBtnDiskActivityStyle, 0);
  // Setting the item from code is followed by an explicit call of the action, which does the work
  // a user's choice would start.
  vc->actionSelectDiskActivityStyle(vc->popBtnDiskActivityStyle);
  EXPECT_TRUE(vc->btnShowGraph->isEnabled());
  EXPECT_EQ(vc->btnShowGraph->state(), 0);  // enabled, not switched on
  vc->btnShowGraph->setState(1);
  vc->actionSelectShowGraph(vc->btnShowGraph);
  disktest::drain();
  EXPECT_EQ(stored(disk::kPrefShowGraph).toLongLong(), 1);

  // Recording starts only now, with the graph on, so the 0 seen below comes from the change of
  // style and not from the load.
  Recorder seen({disk::kIconSubItemsChanged, disk::kShowGraph});
  vkm::selectItemWithTag(vc->popBtnDiskActivityStyle, 3);
  vc->actionSelectDiskActivityStyle(vc->popBtnDiskActivityStyle);
  disktest::drain();
  EXPECT_FALSE(vc->btnShowGraph->isEnabled());
  EXPECT_EQ(vc->btnShowGraph->state(), 0);
  EXPECT_EQ(seen.last(disk::kShowGraph).toLongLong(), 0);
  EXPECT_EQ(seen.last(disk::kIconSubItemsChanged).toLongLong() & disk::kSubItemActivity, 0);
  // The 1 stored above is replaced as well. If only the button went off, the next load would find
  // the graph switched on with a style that doesn't allow it.
  EXPECT_EQ(stored(disk::kPrefShowGraph).toLongLong(), 0);
  EXPECT_EQ(stored(disk::kPrefActivityStyle).toLongLong(), 3);
}

// The inner block is the first run of the module and its end is the shutdown. What the second
// Module shows can then come only from the store, not from controls still in memory.
TEST_F(DiskSettings, ControlChangesSurviveARestart) {
  const QColor chosen = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1.0f);
  {
    Module m(stat, tree);
    VKMViewsControllerDISK* vc = m.views();
    // As a user does it: the control changes, then its action runs.
    vc->colorWellRead->setColor(chosen);
    vkm::selectItemWithTag(vc->popBtnMaxOfNumberDisks, 4);
    vc->actionChangeMaxNumberOfDisks(vc->popBtnMaxOfNumberDisks);
    vkm::selectCellWithTag(vc->matrixButtonMenuBarDisplay, 1);
    vc->actionMatrixButtonMenuBarDisplay(vc->matrixButtonMenuBarDisplay);
    vc->btnEjectAllInOneShot->setState(1);
    vc->actionButtonEjectOneShot(vc->btnEjectAllInOneShot);
    vkm::selectItemWithTag(vc->popupDataType, 1);
    vc->actionSelectDataType(vc->popupDataType);
    // Drained while the first module still exists, so that work its actions left pending is done
    // before it goes.
    disktest::drain();
  }
  Recorder seen(kAll);
  Module m(stat, tree);
  VKMViewsControllerDISK* vc = m.views();
  EXPECT_EQ(vc->colorWellRead->color().toRgb(), chosen);
  EXPECT_EQ(seen.last(disk::kArrowColorRead).value<QColor>(), chosen);
  // Tag 4 was chosen, and what is announced is its number of rows, 6.
  EXPECT_EQ(seen.last(disk::kMaxNumberOfDisk).toLongLong(), 6);
  EXPECT_EQ(seen.last(disk::kMenuBarType).toLongLong(), 1);
  EXPECT_EQ(seen.last(disk::kEjectAllOneShot).toLongLong(), 1);
  EXPECT_EQ(seen.last(disk::kDataType).toLongLong(), 1);
}

TEST_F(DiskSettings, UndecodableColourDataGivesNoColour) {
  // The length is given so that the same 13 bytes can be looked for in the store after the load.
  setStored(disk::kPrefArrowWriteColor, QByteArray("\x04\x0bstreamtyped", 13));  // an archive of another system
  Recorder seen({disk::kArrowColorWrite});
  Module m(stat, tree);
  // The well keeps its own colour; nothing is stored over the setting.
  EXPECT_NE(m.views()->colorWellWrite->color().toRgb(), VKMViewsControllerDISK::defaultWriteColor());
  // The announcement still comes, with the colour the well shows, so the views and the pane agree.
  EXPECT_EQ(seen.last(disk::kArrowColorWrite).value<QColor>(), m.views()->colorWellWrite->color().toRgb());
  EXPECT_EQ(stored(disk::kPrefArrowWriteColor).toByteArray().size(), 13);
}

TEST_F(DiskSettings, TheVolumePopUp) {
  Module m(stat, tree);
  VKMViewsControllerDISK* vc = m.views();
  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  const QVariantMap root = volume("Unknown", "/", "R-1");
  const QVariantMap stick = volume("Stick", "/media/u/Stick", "S-2");
  const QVariantMap share = volume("share", "/media/share", "");
  setStored(disk::kPrefSelectedDiskForMenuBar, QStringLiteral("S-2"));
  // The module has already loaded, so writing the store alone would not reach the controller; the
  // choice is set in both places.
  vc->setSelectedVolumeForMenuBar(QStringLiteral("S-2"));

  // The pop-up is built from the model's data, so the data has to be published before the update
  // is asked for.
  m.model()->setModelData({{disk::kDisks, QVariantList{root, stick, share}}});
  vc->updatePopUpSelectedDisks();
  ASSERT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->currentText(), QStringLiteral("Stick"));
  // Each item's tool tip carries the UUID of its volume. The share at index 2 has none, so its
  // tool tip is empty.
  EXPECT_EQ(vkm::itemToolTip(popup, 0), QStringLiteral("R-1"));
  EXPECT_TRUE(vkm::itemToolTip(popup, 2).isEmpty());

  // The stick is unplugged: "/" is shown, the setting keeps the stick.
  m.model()->setModelData({{disk::kDisks, QVariantList{root, share}}});
  vc->updatePopUpSelectedDisks();
  // The fallback changes the choice in memory only. Because the store still says S-2, the user's
  // stick can be chosen again when it comes back.
  EXPECT_EQ(vc->selectedVolumeForMenuBar(), QStringLiteral("R-1"));
  EXPECT_EQ(popup->currentText(), QStringLiteral("Unknown"));
  EXPECT_EQ(stored(disk::kPrefSelectedDiskForMenuBar).toString(), QStringLiteral("S-2"));

  // A volume without a UUID empties the choice and stores nothing.
  Recorder forced({disk::kForceUpdate});
  // With the stick gone the share has moved up from index 2 to index 1.
  popup->setCurrentIndex(1);
  vc->actionChangeVolumeForMenuBar(popup);
  disktest::drain();
  // The controller and the model both drop their choice, while the store keeps S-2, since there is
  // no UUID that could be saved in its place.
  EXPECT_TRUE(vc->selectedVolumeForMenuBar().isEmpty());
  EXPECT_TRUE(m.model()->selectedVolumeForMenuBar().isEmpty());
  EXPECT_EQ(stored(disk::kPrefSelectedDiskForMenuBar).toString(), QStringLiteral("S-2"));
  EXPECT_EQ(forced.count(disk::kForceUpdate), 1);

  // Showing the page (placing the pane, showing it again) rebuilds the list each time.
  m.model()->setModelData({{disk::kDisks, QVariantList{root}}});
  Recorder asked({disk::kNeedToUpdatePopUp});
  QWidget window;
  auto* pane = vc->preferencesview();
  pane->setParent(&window);
  window.show();
  disktest::drain();
  // Placing the pane and showing it may each ask for an update, so the count is only held to at
  // least one and serves as the base for the next showing.
  const int first = asked.count(disk::kNeedToUpdatePopUp);
  EXPECT_GE(first, 1);
  EXPECT_EQ(popup->count(), 1);
  window.hide();
  // Published while the window is hidden; the second item can appear only if showing the page
  // again rebuilds the list.
  m.model()->setModelData({{disk::kDisks, QVariantList{root, stick}}});
  window.show();
  disktest::drain();
  EXPECT_GT(asked.count(disk::kNeedToUpdatePopUp), first);
  EXPECT_EQ(popup->count(), 2);
  // The window is a local and a Qt parent deletes its children, so the pane is taken out before
  // the window goes; otherwise it would be destroyed under the controller that handed it out.
  pane->setParent(nullptr);
}

// The settings pane shows its controls whole: the read and write wells with
// the buttons that open the colour panel, every title at two font sizes.
TEST_F(DiskSettings, ThePaneShowsItsControlsWhole) {
  Module m(stat, tree);
  QWidget* pane = m.views()->preferencesview();
  // The 2 is the number of wells expected, one for the read colour and one for the write colour.
  tvtest::expectWellsHoldTheirButtons(pane, 2);
  tvtest::expectPaneFitsAtBothSizes(pane);
}

// The panel opens where removable media mount: the user's folder under
// /run/media where the system mounts them there, else /media.
TEST(DiskGrantPanel, OpensWhereRemovableMediaMount) {
  QTemporaryDir runMedia;
  // The user's folder doesn't exist yet, so the answer is /media; once "u" is created the same
  // call gives that folder.
  EXPECT_EQ(VKMDiskPermissions::grantPanelFolder(runMedia.path(), "u"), "/media");
  QDir(runMedia.path()).mkpath("u");
  EXPECT_EQ(VKMDiskPermissions::grantPanelFolder(runMedia.path(), "u"), runMedia.path() + "/u");
  EXPECT_EQ(VKMDiskPermissions::grantPanelFolder(runMedia.path(), "other"), "/media");
  // ".." does exist as a directory entry, so a bare test for existence would accept it and lead
  // out of the tree. It has to be refused as a user name.
  EXPECT_EQ(VKMDiskPermissions::grantPanelFolder(runMedia.path(), ".."), "/media");
}

TEST_F(DiskSettings, TheFolderGrant) {
  QTemporaryDir folder;
  // The shared instance lives as long as the process, so a grant left by another test is cleared
  // first.
  VKMDiskPermissions::sharedInstance().setBookmarkData({});
  {
    Module m(stat, tree);
    VKMViewsControllerDISK* vc = m.views();
    vc->actionGrantPermissions();
    QFileDialog* panel = vc->grantPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Grant Access"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    // A panel that is not modal lets the call return, and the test can go on to drive it.
    EXPECT_FALSE(panel->isModal());
    panel->selectFile(folder.path());
    // accept() is protected in QFileDialog but public in QDialog. The cast only gets past the
    // access rule; the call is virtual, so QFileDialog's own version still runs.
    static_cast<QDialog*>(panel)->accept();
    disktest::drain();
    EXPECT_EQ(stored(disk::kPrefDiskPermission).toByteArray(), folder.path().toUtf8());
    EXPECT_EQ(VKMDiskPermissions::sharedInstance().authorizedURL(), QUrl::fromLocalFile(folder.path()));

    // Asked from the settings window, the panel is that window's: a
    // dialog of nobody's named a window the window manager never saw.
    QWidget window;
    vc->preferencesview()->setParent(&window);
    window.show();
    // A cancel keeps the grant there was.
    vc->actionGrantPermissions();
    ASSERT_NE(vc->grantPanel(), nullptr);
    EXPECT_EQ(vc->grantPanel()->parentWidget(), &window);
    vc->grantPanel()->reject();
    // Unparented before the window leaves its scope, so the window doesn't delete the pane.
    vc->preferencesview()->setParent(nullptr);
    disktest::drain();
    EXPECT_EQ(stored(disk::kPrefDiskPermission).toByteArray(), folder.path().toUtf8());
  }
  // The grant comes back with the settings after a restart.
  VKMDiskPermissions::sharedInstance().setBookmarkData({});
  // The shared grant has just been emptied, so the URL below can come only from the setting this
  // load reads.
  Module m(stat, tree);
  EXPECT_EQ(VKMDiskPermissions::sharedInstance().authorizedURL(), QUrl::fromLocalFile(folder.path()));
  // A folder that is gone grants nothing.
  const QString path = folder.path();
  folder.remove();
  // The stored path has not changed, only the folder is gone, so the folder's existence is checked
  // when the URL is asked for and not just when the grant is set.
  EXPECT_TRUE(VKMDiskPermissions::sharedInstance().authorizedURL().isEmpty());
  // Leaves the shared instance without a grant for the tests that run after this one.
  VKMDiskPermissions::sharedInstance().setBookmarkData({});
  EXPECT_FALSE(QDir(path).exists());
}

}  // namespace
