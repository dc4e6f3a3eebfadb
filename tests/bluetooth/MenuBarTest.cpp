// The Bluetooth menu-bar item: its width from the sub-items mask, the dimming
// while the adapter is off, the device strip's order and drags, the mouse
// routing, the per-device item's parts, and the connection toggle.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCompactForm.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/services/YRProcessExtraManager.h"
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBTMenubarText.h"
#include "modules/bluetooth/VKMBTSpinner.h"
#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"
#include "modules/bluetooth/VKMBlueToothDeviceIconView.h"
#include "modules/bluetooth/VKMBlueToothIconView.h"
#include "modules/bluetooth/VKMBlueToothDeviceView.h"
#include "modules/bluetooth/VKMModuleControllerBT.h"
#include "modules/bluetooth/VKMStatusbarviewBT.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/menu/Menu.h"
#include "platform/status/StatusItem.h"
#include "tests/support/ModuleMenus.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayContrast.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

namespace {

// Called between a change and the checks that depend on it, so that queued work is done by then.
void drain() { tvtest::settle(); }

// Posts on the default centre and drains, so a check may follow at once. The object carries the
// new value where the notification has one, such as the sub-items mask or a 0/1 switch.
void post(const QString& name, const QVariant& object = {}) {
  tv::NotificationCenter::defaultCenter().post(name, object);
  drain();
}

// Holds a Bluetooth controller for the length of a test. The constructor runs init, sets the
// module id, then calls initMainApp and hands over the preferences; the view is shown last, since
// it is reached through the controller.
struct Module {
  std::unique_ptr<VKMModuleControllerBT> controller = std::make_unique<VKMModuleControllerBT>();
  Module() {
    controller->init();
    controller->bundleIdentifier = bt::kModuleId;
    controller->initMainApp();
    controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    // As in a status item: shown (a view never shown counts as hidden).
    view()->setAttribute(Qt::WA_DontShowOnScreen);
    view()->show();
    drain();
  }
  // Drains first, so that whatever is still queued runs while the controller exists.
  ~Module() {
    drain();
    controller.reset();
  }
  // The cast gives null if the status-bar view is of another class; strip() and show() count on it
  // not being null.
  VKMStatusbarviewBT* view() const {
    return qobject_cast<VKMStatusbarviewBT*>(controller->viewsController()->statusbarview());
  }
  VKMBlueToothDeviceContainerView* strip() const { return view()->bluetoothDeviceContainer; }
  // Takes the full map of devices, keyed by address. The data is set before updateView because the
  // update works from it.
  void show(const QVariantMap& devices) {
    view()->setModelData({{bt::kDevices, devices}});
    view()->updateView();
    drain();
  }
};

// One device record as the view reads it: flags and levels are qint64, and -1 in the left, right
// and case levels means there is none. With showIcon 0 the device is kept out of the strip.
QVariantMap rec(const QString& address, qint64 level = 50, bool showIcon = true, qint64 type = 0) {
  return {{"address", address}, {"name", "Dev " + address}, {"batteryLevel", level}, {"isconnected", qint64(1)},
          {"iconIdentifier", qint64(13)}, {"showIcon", qint64(showIcon ? 1 : 0)}, {"showBatteryLevel", qint64(1)},
          {"batteryLevelType", type}, {"batteryLevelLeft", qint64(-1)}, {"batteryLevelRight", qint64(-1)},
          {"batteryLevelCase", qint64(-1)}};
}

// A press, moves and a release as the status item delivers them: to the
// deepest widget under the point, propagating up while ignored. The root
// records what reached it (the status item's own click).
class Root : public QWidget {
 public:
  int reached = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    ++reached;
    e->accept();
  }
};

// Returns whether some widget accepted the press. sendEvent itself passes an ignored mouse press
// on to the parents, so one call covers the whole way up to the root.
bool press(QWidget* root, const QPointF& p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* target = root->childAt(p.toPoint());
  // childAt gives null where no child lies under the point; the root then gets the press directly.
  if (!target) target = root;
  const QPointF local = target->mapFrom(root, p);
  QMouseEvent e(QEvent::MouseButtonPress, local, local, root->mapToGlobal(p), button, button, mods);
  QApplication::sendEvent(target, &e);
  return e.isAccepted();
}

// Sends to w itself, with p in w's own coordinates and no search for a child. Shift is the default
// because a Shift press is what starts a drag in the strip.
void sendTo(QWidget* w, QEvent::Type type, const QPointF& p, Qt::KeyboardModifiers mods = Qt::ShiftModifier) {
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // A move has no button of its own but still reports the left one as held; a release names the
  // left button and reports none held.
  QMouseEvent e(type, p, p, w->mapToGlobal(p), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                mods);
  QApplication::sendEvent(w, &e);
}

// The centre is in the parent's coordinates, as geometry() is, so for a strip item it is a point
// on the strip and fits sendTo(strip, ...).
QPointF centreOf(const QWidget* w) { return QRectF(w->geometry()).center(); }

}  // namespace

TEST(BluetoothMenuBar, WidthFollowsTheMask) {
  // Declared before the module, and so destroyed after it.
  tvtest::TempHome home;
  Module m;
  VKMStatusbarviewBT* v = m.view();
  ASSERT_TRUE(v && m.strip());
  const double name = v->label3LettersContainer->frame().width();
  const double glyph = v->iconView->frame().width();
  // Bit 4 shows the name and bit 16 the glyph. Mask 20 is both, so the width is name + glyph + 3;
  // 21 adds bit 1, which changes nothing while no device is shown; 0 shows neither and leaves a
  // width of 1. In each case the strip starts 2 before the item's right edge, hence -1 for mask 0.
  struct Case {
    qint64 mask;
    double width, stripLeft;
  };
  // No device shown: the strip is 0 wide.
  for (const Case& c : {Case{20, name + glyph + 3, name + glyph + 1}, Case{16, glyph + 2, glyph},
                        Case{0, 1, -1}, Case{21, name + glyph + 3, name + glyph + 1}}) {
    post(bt::kIconSubItemsChanged, c.mask);
    EXPECT_EQ(v->frame().width(), c.width) << c.mask;
    EXPECT_EQ(m.strip()->frame().x(), c.stripLeft) << c.mask;
    EXPECT_EQ(v->label3LettersContainer->isHidden(), !(c.mask & 4)) << c.mask;
    EXPECT_EQ(v->iconView->isHidden(), !(c.mask & 16)) << c.mask;
  }
  // Two devices: their widths and the gap join the item's.
  post(bt::kIconSubItemsChanged, qint64(20));
  m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
  ASSERT_EQ(m.strip()->itemCount(), 2);
  const double strip = m.strip()->frame().width();
  // The two records differ only in address and name, so both items are equally wide; the 8 is the
  // single gap between them.
  EXPECT_EQ(strip, 2 * m.strip()->itemForAddress("aa")->frame().width() + 8);
  // The strip's width is added whole to the 3 of the empty case, with no further margin.
  EXPECT_EQ(v->frame().width(), name + glyph + 3 + strip);
  // A hidden view leaves its strip alone.
  v->hide();
  // An empty map would take both devices away if the hidden view were updated.
  m.show({});
  EXPECT_EQ(m.strip()->itemCount(), 2);
}

TEST(BluetoothMenuBar, NameAndGlyphDimWhileTheAdapterIsOff) {
  tvtest::FakeBlueZ bluez;
  // The mock needs a Python package, so without it the test is skipped and does not fail.
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  ASSERT_TRUE(bluez.addAdapter());
  tv::BlueZClient* shared = tv::BlueZClient::shared();
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 1; }));
  Module m;
  m.show({{"aa", rec("aa")}});
  VKMStatusbarviewBT* v = m.view();
  EXPECT_EQ(v->iconView->alphaValue(), 1.0);
  ASSERT_TRUE(bluez.setPowered(false));
  // The client hears of the change over D-Bus, some time after setPowered returns. Posting before
  // it has arrived would update the view from the old state.
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 0; }));
  post(bt::kAvailabilityDidChange);
  EXPECT_EQ(v->label3LettersContainer->alphaValue(), 0.3);
  EXPECT_EQ(v->iconView->alphaValue(), 0.3);
  EXPECT_EQ(m.strip()->alphaValue(), 1.0);  // the devices show their own state
  ASSERT_TRUE(bluez.setPowered(true));
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 1; }));
  post(bt::kAvailabilityDidChange);
  EXPECT_EQ(v->label3LettersContainer->alphaValue(), 1.0);
  EXPECT_EQ(v->iconView->alphaValue(), 1.0);
}

// Without an adapter the item is greyed; in a tray's square on any panel
// it still reads at 3:1, and stays lighter than a powered one would.
// Each letter of its name counts as a glyph: squeezed into the square at 1x
// their strokes blend fainter than the greyed glyph beside them.
TEST(BluetoothMenuBar, TheGreyedItemWithoutAnAdapterStillReadsOnThePanel) {
  for (const qint64 subItems : {qint64(-1), qint64(16)}) {  // as it comes (the name and the glyph); the glyph alone
    SCOPED_TRACE(subItems);
    tvtest::TempHome home;
    tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
    // Cleared after the resolver is set, so that no colour found through an earlier resolver is
    // used again.
    tv::NamedColors::clearCache();
    Module m;
    // -1 posts nothing, which leaves the default mask in force.
    if (subItems >= 0) post(bt::kIconSubItemsChanged, subItems);
    post(bt::kAvailabilityDidChange);
    // This test starts no fake BlueZ. The check makes sure that the shared client really reports
    // no power before the greyed look is measured.
    ASSERT_EQ(tv::BlueZClient::shared()->powered(), 0);
    ASSERT_EQ(m.view()->iconView->alphaValue(), 0.3);
    tv::StatusItem item(tv::StatusItem::VariableLength);
    // The render callback keeps its own copy of this pointer, which turns null if the view is
    // destroyed. The status item is declared after the module, so it goes first in any case.
    QPointer<QWidget> content = m.view();
    tv::StatusItem::CompactForm form;
    // One square holds the whole item, which is why render ignores its index.
    form.count = [] { return 1; };
    form.render = [content](int, qreal ratio) { return VKMCompactForm::render(content, ratio); };
    item.setCompactForm(form);
    using Look = tv::Appearance::BarLook;
    // Each look gets two bar colours, a lighter and a darker one, so the contrast has to hold over
    // a range of panels and not at a single shade.
    const struct {
      Look look;
      QColor bar;
    } panels[] = {{Look::Light, QColor(0xf6, 0xf5, 0xf4)},
                  {Look::Light, QColor(0xcb, 0xcb, 0xcc)},
                  {Look::Dark, QColor(0x35, 0x35, 0x35)},
                  {Look::Dark, QColor(Qt::black)}};
    for (const auto& panel : panels) {
      tv::Appearance::instance().setStatusBarLook(panel.look, panel.bar);
      // Refreshed after the look is set, so that the square is made for this panel and not for the
      // one before.
      item.refresh();
      for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << panel.bar.name().toStdString() << " at " << ratio);
        const QImage square = item.compactImage(0, ratio);
        EXPECT_GE(tvtest::glyphContrast(tvtest::onBar(square, panel.bar), panel.bar), 3.0);
        // Stricter than the check above when the shapes differ: a single faint letter is enough to
        // fail it.
        EXPECT_GE(tvtest::weakestShapeContrast(square, panel.bar), 3.0) << "every letter and glyph";
        int strongest = 0;
        for (int y = 0; y < square.height(); ++y)
          for (int x = 0; x < square.width(); ++x) strongest = std::max(strongest, square.pixelColor(x, y).alpha());
        // 230 of 255 is an alpha of about 0.9. Without this bound the contrast checks would also
        // pass for an item drawn at full strength.
        EXPECT_LT(strongest, 230) << "still greyed";
      }
    }
    // The appearance is a single shared instance, so the look is put back for whatever runs next.
    tv::Appearance::instance().setStatusBarLook(Look::Desktop);
  }
}

namespace {
// What lies behind a menu-bar view: the item's highlight.
class Backdrop : public QWidget {
 public:
  // One solid, opaque colour, so that an untouched pixel can be found by plain equality.
  static inline const QColor kColour{30, 90, 200};

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kColour); }
};
}  // namespace

TEST(BluetoothMenuBar, GlyphsRecolourOnlyTheirOwnPixels) {
  tvtest::TempHome home;
  tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
  QColor level = tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1"));
  ASSERT_TRUE(level.isValid());
  // Pixels are compared with this colour for equality, so any transparency of the named colour is
  // taken out.
  level.setAlphaF(1.0f);
  Backdrop backdrop;
  backdrop.resize(40, 22);
  // The module's glyph and a device's glyph, each over the highlight.
  VKMBlueToothIconView glyph(&backdrop);
  glyph.setFrame(QRectF(2, 0, VKMStatusbarviewBT::kGlyphWidth, 22));
  glyph.awakeFromNib();
  // Black is what the views are given, and VKLevel1's colour is what their pixels must show.
  glyph.setBtIconColor(Qt::black);
  VKMBlueToothDeviceIconView device(&backdrop);
  device.setFrame(QRectF(20, 0, 18, 22));
  device.setIconIdentifier(13);
  device.setBtIconColor(Qt::black);
  // Rendered at twice the size, so the frames are doubled below. The device's frame, 18 wide from
  // x 20, becomes columns 40 to 75, and the height of 22 becomes 44 rows.
  const QImage image = tv::renderToImage(&backdrop, 2.0);
  for (const QRectF& f : {glyph.frame(), device.frame()}) {
    const QRect px(int(f.x() * 2), 0, int(f.width() * 2), 44);
    int inked = 0, behind = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
      for (int x = px.left(); x <= px.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Each comparison adds 0 or 1. A blended pixel at the glyph's edge equals neither colour
        // and is counted in neither sum.
        inked += c == level;
        behind += c == Backdrop::kColour;
      }
    // The glyph's own pixels take the colour; its view's corners keep the highlight.
    EXPECT_GT(inked, 20) << f.x();
    // For the device's 36 x 44 pixels this asks for more than 528 untouched ones; a view that
    // filled its whole rectangle would leave none.
    EXPECT_GT(behind, px.width() * px.height() / 3) << f.x();
    EXPECT_EQ(image.pixelColor(px.topLeft()), Backdrop::kColour) << f.x();
    EXPECT_EQ(image.pixelColor(px.bottomRight()), Backdrop::kColour) << f.x();
  }
  // The resolver is shared by later tests as well, so it is taken out again.
  tv::NamedColors::setMainResourcesResolver({});
}

TEST(BluetoothMenuBar, TheStripsOrderAndItsDrag) {
  tvtest::TempHome home;
  const QString key = QString::fromLatin1(VKMBlueToothDeviceContainerView::kOrderingKey);
  {
    Module m;
    VKMBlueToothDeviceContainerView* s = m.strip();
    // A first, B on a later refresh: the newest goes to the right.
    m.show({{"aa", rec("aa")}});
    m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
    // viewOrderArray runs from right to left, newest first, while activeViewsOrder runs from left
    // to right as seen. The stored list has the same direction as viewOrderArray.
    EXPECT_EQ(s->viewOrderArray(), (QStringList{"bb", "aa"}));
    EXPECT_EQ(s->activeViewsOrder(), (QStringList{"aa", "bb"}));
    EXPECT_LT(s->itemForAddress("aa")->frame().x(), s->itemForAddress("bb")->frame().x());
    EXPECT_FALSE(VKMUserDefaults::appUserDefaults().object(key).isValid());  // stored only by a drag

    // Dragging A past B: stored [A, B], shown B then A.
    const QPointF start = centreOf(s->itemForAddress("aa"));
    sendTo(s, QEvent::MouseButtonPress, start);
    ASSERT_TRUE(s->isReOrdering());
    // A drag goes by the left edge of the held item. Shifting it by B's slot position plus 1
    // carries that edge past the slot, which is what makes the two change places.
    sendTo(s, QEvent::MouseMove, start + QPointF(s->slotPositions().value("bb") + 1, 0));
    EXPECT_EQ(s->dragOrder(), (QStringList{"bb", "aa"}));
    // The release comes at another point than the last move, and the order stored is the one the
    // move had made.
    sendTo(s, QEvent::MouseButtonRelease, start + QPointF(40, 0));
    EXPECT_EQ(VKMUserDefaults::appUserDefaults().object(key), QVariant(QVariantList{"aa", "bb"}));
    EXPECT_EQ(s->activeViewsOrder(), (QStringList{"bb", "aa"}));

    // A's icon off and on again: it comes back at the right end.
    m.show({{"aa", rec("aa", 50, false)}, {"bb", rec("bb")}});
    m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
    EXPECT_EQ(s->activeViewsOrder(), (QStringList{"bb", "aa"}));
    // A settings change shows at once: the strip takes the item's newest records.
    m.view()->setModelData({{bt::kDevices, QVariantMap{{"aa", rec("aa")}, {"bb", rec("bb")}, {"cc", rec("cc")}}}});
    post(bt::kNeedToUpdateWindowIcons);
    EXPECT_EQ(s->activeViewsOrder(), (QStringList{"bb", "aa", "cc"}));
  }
  // The order survives a restart; a stored address not shown is dropped at the next drag.
  VKMUserDefaults::appUserDefaults().setObject(key, QVariantList{"cc", "aa", "bb"});
  // A second module plays the part of the restart. The first was destroyed at the end of the block
  // above, and the list is written before this one is created so that it finds it.
  Module m;
  VKMBlueToothDeviceContainerView* s = m.strip();
  m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
  // The stored [cc, aa, bb] reads bb, aa, cc from left to right; cc has no device here, which
  // leaves bb, aa.
  EXPECT_EQ(s->activeViewsOrder(), (QStringList{"bb", "aa"}));
  const QPointF start = centreOf(s->itemForAddress("aa"));
  sendTo(s, QEvent::MouseButtonPress, start);
  // One point to the left is too little to reach bb's slot, so the order stays. The drag is stored
  // all the same, now without cc.
  sendTo(s, QEvent::MouseMove, start - QPointF(1, 0));
  sendTo(s, QEvent::MouseButtonRelease, start);
  EXPECT_EQ(VKMUserDefaults::appUserDefaults().object(key), QVariant(QVariantList{"aa", "bb"}));
}

TEST(BluetoothMenuBar, ADragMovesOnePlacePerEventPastASlotsEdge) {
  tvtest::TempHome home;
  Module m;
  VKMBlueToothDeviceContainerView* s = m.strip();
  // The devices come one per refresh because each new one goes to the right end; that fixes the
  // starting order as aa, bb, cc.
  m.show({{"aa", rec("aa")}});
  m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
  m.show({{"aa", rec("aa")}, {"bb", rec("bb")}, {"cc", rec("cc")}});
  ASSERT_EQ(s->activeViewsOrder(), (QStringList{"aa", "bb", "cc"}));
  const QPointF start = centreOf(s->itemForAddress("aa"));
  // Kept before the press, since aa's frame changes during the drag while the offsets below are
  // all counted from where it started.
  const double left = s->itemForAddress("aa")->frame().x();
  sendTo(s, QEvent::MouseButtonPress, start);
  const double slotB = s->slotPositions().value("bb");
  const double slotC = s->slotPositions().value("cc");
  // Its left edge exactly at B's slot: no move; beyond even C's: one place only.
  sendTo(s, QEvent::MouseMove, start + QPointF(slotB - left, 0));
  EXPECT_EQ(s->dragOrder(), (QStringList{"aa", "bb", "cc"}));
  sendTo(s, QEvent::MouseMove, start + QPointF(slotC + 5 - left, 0));
  EXPECT_EQ(s->dragOrder(), (QStringList{"bb", "aa", "cc"}));
  // slotC + 5 was already beyond cc's slot, but that event only took aa past bb. It takes this
  // further event, one point on, to pass cc.
  sendTo(s, QEvent::MouseMove, start + QPointF(slotC + 6 - left, 0));
  EXPECT_EQ(s->dragOrder(), (QStringList{"bb", "cc", "aa"}));
  // Back to the left: at or before the slot on its left.
  const double slotCNow = s->slotPositions().value("cc");
  // Half a point to the right of cc's new slot is not enough to go back.
  sendTo(s, QEvent::MouseMove, start + QPointF(slotCNow + 0.5 - left, 0));
  EXPECT_EQ(s->dragOrder(), (QStringList{"bb", "cc", "aa"}));
  // Exactly at the slot is enough on the way left, whereas on the way right the edge had to go
  // beyond it.
  sendTo(s, QEvent::MouseMove, start + QPointF(slotCNow - left, 0));
  EXPECT_EQ(s->dragOrder(), (QStringList{"bb", "aa", "cc"}));
  sendTo(s, QEvent::MouseButtonRelease, start);
}

TEST(BluetoothMenuBar, ClicksAreRoutedAsTheItemAndStripDecide) {
  tvtest::TempHome home;
  Module m;
  // Stands where the status item would be, so its counter tells a press the view let through from
  // one it kept.
  Root root;
  root.resize(200, 22);
  m.view()->setParent(&root);
  // Qt hides a widget when its parent changes, and a hidden view does not update its strip, so it
  // must be shown again before devices are set.
  m.view()->show();
  m.show({{"aa", rec("aa")}});
  VKMBlueToothDeviceContainerView* s = m.strip();
  VKMBlueToothDeviceView* a = s->itemForAddress("aa");
  ASSERT_TRUE(a);
  const QPointF onA = a->mapTo(&root, QRectF(a->rect()).center().toPoint());
  a->toggle()->setClient(nullptr);
  struct Case {
    const char* what;
    QPointF point;
    Qt::KeyboardModifiers mods;
    Qt::MouseButton button;
    int reachesItem;  // the status item's click
  };
  // Fewer than two devices: a Shift press starts no drag and is not a click.
  const QPointF between = s->mapTo(&root, QPoint(int(s->frame().width()) + 0, 11)) + QPointF(-0.5, 0);
  // Control and the right button pass through to the item even over a device. Shift is kept by the
  // strip, so the root counts 0.
  for (const Case& c : {Case{"control", onA, Qt::ControlModifier, Qt::LeftButton, 1},
                        Case{"right", onA, {}, Qt::RightButton, 1}, Case{"shift", onA, Qt::ShiftModifier, Qt::LeftButton, 0}}) {
    root.reached = 0;
    press(&root, c.point, c.mods, c.button);
    EXPECT_EQ(root.reached, c.reachesItem) << c.what;
    EXPECT_FALSE(a->isBusy()) << c.what;
  }
  // The Shift press did put the strip into reordering, but with one device there is no order to
  // drag and the list stays empty.
  EXPECT_TRUE(s->isReOrdering());
  EXPECT_TRUE(s->dragOrder().isEmpty());
  Q_UNUSED(between);

  // The connection switched off in the menu bar: a plain click is the status item's.
  post(bt::kDisableMenuBarConnection, qint64(1));
  root.reached = 0;
  press(&root, onA);
  // The same point and button as a connecting click, but with the switch at 1 the device lets the
  // press through to the root.
  EXPECT_EQ(root.reached, 1);
  EXPECT_FALSE(a->isBusy());
  // A plain click between items is swallowed; one on an item toggles it.
  m.show({{"aa", rec("aa")}, {"bb", rec("bb")}});
  post(bt::kDisableMenuBarConnection, qint64(0));
  // bb was created while the switch was still 1, so this shows that posting 0 reaches the existing
  // items.
  EXPECT_FALSE(s->itemForAddress("bb")->disableconnectionbyclick);
  VKMBlueToothDeviceView* b = s->itemForAddress("bb");
  // bb is to the right of aa with a gap of 8 between them, so 4 to the left of bb is the middle of
  // the gap.
  const QPointF gap = s->mapTo(&root, QPoint(int(b->frame().x()) - 4, 11));
  root.reached = 0;
  // Accepted, yet never seen by the root: that is how a swallowed press differs from one that
  // passes through.
  EXPECT_TRUE(press(&root, gap));
  EXPECT_EQ(root.reached, 0);
  tv::AlertPresenter::setRecording(true);
  press(&root, a->mapTo(&root, QRectF(a->rect()).center().toPoint()));
  EXPECT_EQ(root.reached, 0);
  // Either outcome proves that the click toggled the device: the attempt is still running, or it
  // has already failed and left an alert.
  EXPECT_TRUE(a->isBusy() || !tv::AlertPresenter::recorded().isEmpty());
  drain();
  tv::AlertPresenter::setRecording(false);
}

TEST(BluetoothDeviceItem, PartsFollowTheRecord) {
  VKMColor colors;
  colors.setStatusLabelColor(QColor(10, 20, 30));
  VKMBlueToothDeviceView item(&colors);
  item.setIsConnected(true);
  item.isShowBatteryLevel = true;
  item.batteryLevel = 50;
  // Visibility by the switch and the type.
  struct Vis {
    bool show;
    qint64 type;
    bool gauge, text;
  };
  for (const Vis& c : {Vis{false, 1, false, false}, Vis{true, 0, true, false}, Vis{true, 1, true, true},
                       Vis{true, 2, false, true}, Vis{true, 3, false, false}}) {
    item.isShowBatteryLevel = c.show;
    item.batteryLevelType = c.type;
    item.updateView();
    EXPECT_EQ(item.isGaugeShown(), c.gauge) << c.show << c.type;
    EXPECT_EQ(item.isTextShown(), c.text) << c.show << c.type;
    EXPECT_EQ(item.gaugeView()->frame().width(), c.gauge ? 6.0 : 0.0) << c.show << c.type;
  }
  // Gauge width and colour by level and connection.
  item.isShowBatteryLevel = true;
  item.batteryLevelType = 0;
  // The warning colours are expected at 0.8 opacity, while the label colour in the last case is
  // used as it is.
  QColor red = tv::systemColors::red(), orange = tv::systemColors::orange();
  red.setAlphaF(0.8f);
  orange.setAlphaF(0.8f);
  // A level of -1 is an unknown one: the gauge is 6 wide only while the device is connected, and
  // red. 10 is still red and 20 still orange, while 20.5 already has the label colour, so 20
  // itself belongs to orange.
  struct Level {
    float level;
    bool connected;
    double width;
    QColor inner;
  };
  for (const Level& c : {Level{-1, false, 0, red}, Level{-1, true, 6, red}, Level{10, true, 6, red},
                         Level{20, true, 6, orange}, Level{20.5f, true, 6, QColor(10, 20, 30)}}) {
    item.batteryLevel = c.level;
    item.setIsConnected(c.connected);
    item.updateView();
    EXPECT_EQ(item.gaugeView()->frame().width(), c.width) << c.level << c.connected;
    EXPECT_EQ(item.gaugeView()->innerColor(), c.inner) << c.level;
    EXPECT_EQ(item.alphaValue(), c.connected ? 1.0 : 0.3);
  }
  // Text widths; the item is 2, text, 2, glyph 18, 1, gauge.
  item.batteryLevelType = 2;
  item.setIsConnected(true);
  // The widths go by the number of digits, 22 for one, 28 for two and 34 for three. An unknown
  // level has no text and takes no width.
  struct Text {
    float level;
    QString text;
    double width;
  };
  for (const Text& c : {Text{100, "100%", 34}, Text{45, "45%", 28}, Text{5, "5%", 22}, Text{-1, "", 0}}) {
    item.batteryLevel = c.level;
    item.updateView();
    EXPECT_EQ(item.textView()->textString(), c.text);
    EXPECT_EQ(item.textView()->frame().width(), c.width) << c.text.toStdString();
    // For 45% this is 2 + 28 + 2 + 18 + 1 = 51. Type 2 has no gauge, so nothing follows the last
    // 1.
    EXPECT_EQ(item.frame().width(), 2 + c.width + 2 + 18 + 1) << c.text.toStdString();
  }
  // An unchanged refresh changes no width.
  EXPECT_FALSE(item.updateView());
}

TEST(BluetoothDeviceItem, GaugeIsDrawnInItsColour) {
  VKMColor colors;
  colors.setStatusLabelColor(QColor(0, 0, 255));
  VKMBlueToothDeviceView item(&colors);
  item.setIsConnected(true);
  item.isShowBatteryLevel = true;
  item.batteryLevelType = 0;
  item.batteryLevel = 100;
  item.updateView();
  const QImage full = tv::renderToImage(&item, 1.0);
  // Type 0 has no text, so the parts add up to 29. The gauge takes the last 6 columns, 23 to 28,
  // and the column read below, 26, lies inside it.
  ASSERT_EQ(full.size(), QSize(2 + 2 + 18 + 1 + 6, 22));
  // The gauge's column: full and in the label colour at 100 %...
  EXPECT_EQ(full.pixelColor(26, 10), QColor(0, 0, 255));
  // ...two points of red at its foot at 10 %, nothing of it higher up.
  item.batteryLevel = 10;
  item.updateView();
  const QImage low = tv::renderToImage(&item, 1.0);
  const QColor foot = low.pixelColor(26, 17);
  // Ranges and not an exact colour, because the red is only 0.8 opaque and its pixels can be
  // blended.
  EXPECT_GT(foot.red(), 150);
  EXPECT_LT(foot.blue(), 100);
  // Row 10 was blue at 100 %. Now it must be neither blue nor red, since the fill stays at the
  // foot.
  EXPECT_NE(low.pixelColor(26, 10), QColor(0, 0, 255));
  EXPECT_LT(low.pixelColor(26, 10).red(), 150);
}

TEST(BluetoothDeviceItem, Tooltips) {
  // With 80 and 75 and no case level, the tip gives the overall 60%. With the right at 0 and the
  // case at 40, it lists the left and the case and leaves the right out; with all three at 0 it
  // falls back to the overall level. The mouse has no level but keeps the line break after its
  // name, while an empty name adds no line at all.
  struct Case {
    const char* name;
    float level, left, right, caseLevel;
    QString tip;
  };
  for (const Case& c : {
           Case{"Buds", 60, 80, 75, -1, "Buds\nBattery Level: 60%"},
           Case{"Buds", 60, 80, 0, 40, "Buds\nLeft Battery Level: 80%\nCase Battery Level: 40%"},
           Case{"Buds", 60, 0, 0, 0, "Buds\nBattery Level: 60%"},
           Case{"Mouse", -1, -1, -1, -1, "Mouse\n"},
           Case{"", 30, -1, -1, -1, "Battery Level: 30%"},
       }) {
    EXPECT_EQ(VKMBlueToothDeviceView::tooltipFor(QString::fromUtf8(c.name), c.level, c.left, c.right, c.caseLevel, nullptr),
              c.tip)
        << c.name << c.left << c.right << c.caseLevel;
  }
  // Shown text: no tooltip.
  VKMBlueToothDeviceView item;
  item.devicename = "Mouse";
  item.batteryLevel = 50;
  item.isShowBatteryLevel = true;
  item.batteryLevelType = 1;
  item.updateView();
  drain();
  EXPECT_TRUE(item.toolTip().isEmpty());
  // Type 1 showed the percentage, which made the tip needless; type 0 has only the gauge, so the
  // tip has to come back.
  item.batteryLevelType = 0;
  item.updateView();
  drain();
  EXPECT_EQ(item.toolTip(), QStringLiteral("Mouse\nBattery Level: 50%"));
}

namespace {

// The private module's switch of Bluetooth, as the toggle finds it by name.
class FakeSwitch : public QObject {
  Q_OBJECT
 public:
  // Q_INVOKABLE makes the two methods callable by name through the meta-object. That needs
  // Q_OBJECT, and for a class in a .cpp file also the .moc include at the end.
  Q_INVOKABLE int systemBlueToothState() { return state; }
  Q_INVOKABLE void systemBlueToothSetState(bool on) {
    state = on ? 1 : 0;
    ++sets;
  }
  int state = 0;
  // Counts the calls, which state alone cannot show: switching on twice leaves it at 1.
  int sets = 0;
};

}  // namespace

TEST(BluetoothToggle, BusyStateCompletionAndFailures) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:01", "Keyboard"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:01", 0x002540));
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:02", "My Headphones"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:02", 0x240418));
  ASSERT_TRUE(bluez.connectDevice("11:22:33:44:55:02"));
  // A client of its own and not the shared one, so each item below has to be given it through its
  // toggle.
  tv::BlueZClient client(QDBusConnection::systemBus());
  ASSERT_TRUE(bttest::loaded(client));
  tv::AlertPresenter::setRecording(true);

  VKMBlueToothDeviceView item;
  // The app writes addresses with dashes, where the fake BlueZ takes colons.
  item.deviceAddress = "11-22-33-44-55-01";
  item.toggle()->setClient(&client);
  // A click connects the device; a second click meanwhile is ignored.
  item.toggleIOBlueToothDeviceWithAddress(item.deviceAddress);
  EXPECT_TRUE(item.isBusy());
  // The item itself is never shown, so isVisible() would be false in any case; isVisibleTo asks
  // only whether the spinner is hidden inside the item.
  EXPECT_TRUE(item.spinner()->isVisibleTo(&item));
  EXPECT_EQ(item.iconView()->alphaValue(), 0.0);
  // If this click were taken, it could undo the connection or raise an alert; the checks below
  // rule out both.
  item.toggleIOBlueToothDeviceWithAddress(item.deviceAddress);
  ASSERT_TRUE(tvtest::waitFor([&] { return !item.isBusy(); }));
  EXPECT_TRUE(client.device("11-22-33-44-55-01")->connected);
  EXPECT_FALSE(item.spinner()->isVisibleTo(&item));
  EXPECT_EQ(item.iconView()->alphaValue(), 1.0);
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());

  tv::AlertPresenter::setRecording(true);

  // Failures: each text.
  ASSERT_TRUE(bluez.addDeviceMethod("11:22:33:44:55:02", "Disconnect",
                                    "raise dbus.exceptions.DBusException('busy', name='org.bluez.Error.Failed')"));
  // The headphones are connected, so a click on them disconnects, and the fake now answers that
  // call with an error.
  VKMBlueToothDeviceView phones;
  phones.deviceAddress = "11-22-33-44-55-02";
  phones.toggle()->setClient(&client);
  phones.toggleIOBlueToothDeviceWithAddress(phones.deviceAddress);
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  EXPECT_EQ(tv::AlertPresenter::recorded().first().messageText, QStringLiteral("Deconnection Unsuccessful"));
  EXPECT_TRUE(tv::AlertPresenter::recorded().first().informativeText.isEmpty());
  EXPECT_FALSE(phones.isBusy());
  // Starting the recording again empties the list, so first() further down is the connection's
  // alert and not the one just read.
  tv::AlertPresenter::setRecording(true);

  ASSERT_TRUE(bluez.disconnectDevice("11:22:33:44:55:02"));
  // A click connects or disconnects by the state the client knows, so the client must have seen
  // the disconnection before the next click.
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.device("11-22-33-44-55-02")->connected; }));
  ASSERT_TRUE(bluez.addDeviceMethod("11:22:33:44:55:02", "Connect",
                                    "raise dbus.exceptions.DBusException('out of range', name='org.bluez.Error.Failed')"));
  phones.toggleIOBlueToothDeviceWithAddress(phones.deviceAddress);
  // Its own address's connect ends the spinner at once, without an alert...
  tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidConnect, phones.deviceAddress);
  drain();
  EXPECT_FALSE(phones.isBusy());
  // ...and the failing call, when it answers, still alerts.
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  EXPECT_EQ(tv::AlertPresenter::recorded().first().messageText, QStringLiteral("Connection Unsuccessful"));
  // Unlike a failed disconnection, this alert has a second text. The item was given only an
  // address, so the name in it comes from elsewhere, not from devicename.
  EXPECT_EQ(tv::AlertPresenter::recorded().first().informativeText,
            QStringLiteral("Make sure \"My Headphones\" is turned on and in range."));
  tv::AlertPresenter::setRecording(false);
}

TEST(BluetoothToggle, BluetoothOffIsSwitchedOnAndTheDeviceCalledASecondLater) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:01", "Keyboard"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:01", 0x002540));
  tv::BlueZClient client(QDBusConnection::systemBus());
  ASSERT_TRUE(bttest::loaded(client));
  tv::ManualClock clock;
  // From here on delayed work waits for clock.advance(), so the second before the connection
  // passes only when the test says so.
  tvtest::ScopedClock useClock(clock);
  FakeSwitch extra;
  // Answers with the fake for this one class name and with null for others. The lambda holds a
  // reference to the local extra.
  YRProcessExtraManager::setClassLookup([&extra](const QByteArray& name) -> QObject* {
    return name == "YRProcessExtra" ? &extra : nullptr;
  });
  VKMBlueToothDeviceView item;
  item.deviceAddress = "11-22-33-44-55-01";
  item.toggle()->setClient(&client);
  tv::AlertPresenter::setRecording(true);
  item.toggleIOBlueToothDeviceWithAddress(item.deviceAddress);
  // Checked with no wait: the switch is thrown within the click itself, and only the connection is
  // put off.
  EXPECT_EQ(extra.sets, 1);
  EXPECT_EQ(extra.state, 1);
  // A second click while busy is ignored.
  extra.state = 0;
  item.toggleIOBlueToothDeviceWithAddress(item.deviceAddress);
  EXPECT_EQ(extra.sets, 1);
  // Another device's connection leaves the item busy; its own ends it, without an alert.
  tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidConnect, QStringLiteral("11-22-33-44-55-09"));
  drain();
  EXPECT_TRUE(item.isBusy());
  // This ends only the busy state. The connection that was put off is still pending and comes once
  // the clock moves.
  tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidConnect, item.deviceAddress);
  drain();
  EXPECT_FALSE(item.isBusy());
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
  // Real time passes here while the manual clock stands still, so a delay that ran on real time
  // would have a chance to show.
  tvtest::spin(200);
  EXPECT_FALSE(client.device("11-22-33-44-55-01")->connected);  // not yet
  clock.advance(1.0);
  EXPECT_TRUE(tvtest::waitFor([&] { return client.device("11-22-33-44-55-01")->connected; }));
  tv::AlertPresenter::setRecording(false);
  // The lookup refers to the local extra, so it is replaced before extra goes out of scope.
  YRProcessExtraManager::setClassLookup([](const QByteArray&) -> QObject* { return nullptr; });
}

TEST(BluetoothToggle, WithoutThePrivateModuleTheAdaptersPowerIsTheSwitch) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  // A null answer for each class name is how a missing private module looks to the manager.
  YRProcessExtraManager::setClassLookup([](const QByteArray&) -> QObject* { return nullptr; });
  tv::BlueZClient* shared = tv::BlueZClient::shared();
  // The shared client outlives a single test and may still know an earlier adapter, so it loads
  // again before the check that there is none.
  shared->reload();
  VKMModuleControllerBT controller;
  // No adapter: nothing to switch and no "Toggle Bluetooth".
  ASSERT_FALSE(shared->hasAdapter());
  // -1 means there is nothing to switch, as opposed to 0 for off and 1 for on, both seen further
  // down.
  EXPECT_EQ(YRProcessExtraManager::systemBlueToothState(), -1);
  EXPECT_EQ(controller.moduleMenuOption(), nullptr);

  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->hasAdapter(); }));
  EXPECT_EQ(YRProcessExtraManager::systemBlueToothState(), 1);
  tv::Menu* menu = tvtest::moduleOwnedMenu(&controller, [&] { return controller.moduleMenuOption(); });
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->numberOfItems(), 1);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("Toggle Bluetooth"));
  // The item switches BlueZ's adapter off and on again.
  menu->itemAtIndex(0)->trigger();
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 0; }));
  EXPECT_EQ(YRProcessExtraManager::systemBlueToothState(), 0);
  // Triggered only after powered() was seen as 0, because the item goes by the present state to
  // choose between on and off.
  menu->itemAtIndex(0)->trigger();
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 1; }));

  // Clicking a device while the adapter is off powers it on, then connects a second later.
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:01", "Keyboard"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:01", 0x002540));
  // Switched off through the manager and not through the fake, so its way of setting the adapter's
  // power is tested too.
  YRProcessExtraManager::systemBlueToothSetState(false);
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->powered() == 0; }));
  // The click looks the device up in the shared client, so the client must have heard of it first.
  ASSERT_TRUE(tvtest::waitFor([&] { return shared->device("11-22-33-44-55-01").has_value(); }));
  tv::ManualClock clock;
  // Put in place just before the click, so that the earlier steps ran on the normal clock.
  tvtest::ScopedClock useClock(clock);
  VKMBlueToothDeviceView item;
  item.deviceAddress = "11-22-33-44-55-01";
  // No client was set on the toggle, so the item works with the shared one, whose state is checked
  // below.
  item.toggleIOBlueToothDeviceWithAddress(item.deviceAddress);
  EXPECT_TRUE(tvtest::waitFor([&] { return shared->powered() == 1; }));
  // Power is back, but the manual clock has not moved, so the connection must still be waiting.
  tvtest::spin(100);
  EXPECT_FALSE(shared->device("11-22-33-44-55-01")->connected);  // not yet
  clock.advance(1.0);
  EXPECT_TRUE(tvtest::waitFor([&] { return shared->device("11-22-33-44-55-01")->connected; }));
  EXPECT_TRUE(tvtest::waitFor([&] { return !item.isBusy(); }));
  // Takes out the lookup set at the top, so that its null answers do not reach later tests.
  YRProcessExtraManager::setClassLookup({});
}

#include "MenuBarTest.moc"
