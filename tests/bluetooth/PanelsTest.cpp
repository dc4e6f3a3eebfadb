// The Bluetooth panels (the device list, its rows and battery glyphs) and the
// alerts pane.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCompactForm.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/bluetooth/VKMBTCombinedView.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBTSpinner.h"
#include "modules/bluetooth/VKMBTUnitView.h"
#include "modules/bluetooth/VKMBatteryBarBT.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMModuleControllerBT.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMPreferenceNotificationviewBT.h"
#include "modules/bluetooth/VKMStatusbarCompactviewBT.h"
#include "modules/bluetooth/VKMStatusbarviewBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "platform/gui/Color.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QThreadPool>

namespace {

void drain() { tvtest::settle(); }

// Owns a whole Bluetooth module for one test. The constructor finishes the start-up and lets
// pending work settle before the test touches a view. The destructor settles again before it
// releases the controller, so work that is still queued finds the controller alive. The views
// returned by panel() and alerts() are reached through the controller and must not be used after
// the Module is gone.
struct Module {
  std::unique_ptr<VKMModuleControllerBT> controller = std::make_unique<VKMModuleControllerBT>();
  Module() {
    controller->init();
    // The identifier is assigned before initMainApp, so it is already in place when that step
    // runs.
    controller->bundleIdentifier = bt::kModuleId;
    controller->initMainApp();
    controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    drain();
  }
  ~Module() {
    drain();
    controller.reset();
  }
  VKMStatusbarCompactviewBT* panel() const {
    // The cast gives null if the controller holds a view of another class, so a test that wants a
    // clear failure has to assert the result.
    return qobject_cast<VKMStatusbarCompactviewBT*>(controller->viewsController()->statusbarcompactview());
  }
  VKMPreferenceNotificationviewBT* alerts() const {
    return qobject_cast<VKMPreferenceNotificationviewBT*>(controller->viewsController()->preferenceNotificationview());
  }
};

// Builds a device record as the panels and the alerts read it. The name comes from the first two
// characters of the address, so aa-00-00-00-00-01 becomes "Dev aa", the text the alert tests
// expect. The three part levels are -1, so only the main level counts.
QVariantMap rec(const QString& address, double level = 50, qint64 connected = 1, qint64 hide = 0) {
  return {{"address", address}, {"name", "Dev " + address.left(2)}, {"batteryLevel", level}, {"isconnected", connected},
          {"iconIdentifier", qint64(13)}, {"hideInWindow", hide}, {"batteryLevelLeft", qint64(-1)},
          {"batteryLevelRight", qint64(-1)}, {"batteryLevelCase", qint64(-1)}};
}

// This address stands for the machine's own battery: the tests below expect it to ignore clicks
// and to raise no alert.
const QString kZZ = QStringLiteral("zz-zz-zz-zz-zz");
const QString kAA = QStringLiteral("aa-00-00-00-00-01");
const QString k0C = QStringLiteral("0c-00-00-00-00-02");

// Gives a widget's rectangle in the coordinates of an enclosing widget, so that widgets with
// different parents can be compared. The second argument must be a parent of the first, directly
// or further up, as mapTo requires.
QRectF frameIn(const QWidget* w, const QWidget* ancestor) {
  return QRectF(w->mapTo(ancestor, QPoint(0, 0)), QSizeF(w->size()));
}

}  // namespace

TEST(BluetoothPanels, FirstUpdateAlwaysLaterOnlyWhileVisible) {
  tvtest::TempHome home;
  Module m;
  VKMStatusbarCompactviewBT* panel = m.panel();
  // The lines below dereference the panel and its list, so the test has to stop here if either is
  // null.
  ASSERT_TRUE(panel && panel->btCombinedView);
  ASSERT_TRUE(qobject_cast<VKMStatusbarExpandedviewBT*>(m.controller->viewsController()->statusbarExpandedview()));
  panel->setModelData({{bt::kDevices, QVariantMap{{kAA, rec(kAA)}}}});
  panel->updateView();  // closed, first: runs
  EXPECT_EQ(panel->btCombinedView->rowCount(), 1);
  panel->setModelData({{bt::kDevices, QVariantMap{{kAA, rec(kAA)}, {k0C, rec(k0C)}}}});
  panel->updateView();  // closed: nothing
  // Still one row although the data now has two devices: the new data was taken, but the update of
  // a closed panel did nothing after the first.
  EXPECT_EQ(panel->btCombinedView->rowCount(), 1);
  // With this attribute show() makes Qt treat the widget as visible without putting a window on
  // the screen, which is enough for the updates to run.
  panel->setAttribute(Qt::WA_DontShowOnScreen);
  panel->show();
  panel->updateView();
  EXPECT_EQ(panel->btCombinedView->rowCount(), 2);
}

TEST(BluetoothPanels, RowOrderHidingAndHeight) {
  tvtest::TempHome home;
  Module m;
  VKMStatusbarCompactviewBT* panel = m.panel();
  VKMBTCombinedView* list = panel->btCombinedView;
  // The map itself sorts its keys as 0c, aa, zz. The expected order starts with zz, so the list
  // must place the internal battery first by its own rule and cannot simply follow the map.
  QVariantMap devices{{kAA, rec(kAA)}, {k0C, rec(k0C)}, {kZZ, rec(kZZ, 90)}};
  panel->setModelData({{bt::kDevices, devices}});
  panel->updateView();
  EXPECT_EQ(list->activeViewsOrder(), (QStringList{kZZ, k0C, kAA}));
  // Stacked from the top without gaps.
  EXPECT_EQ(frameIn(list->rowFor(kZZ), list).top(), 0);
  // Each row is 22 points high, so three rows start at 0, 22 and 44 and make a list of 66. The
  // panel adds 4 points of its own.
  EXPECT_EQ(frameIn(list->rowFor(k0C), list).top(), 22);
  EXPECT_EQ(frameIn(list->rowFor(kAA), list).top(), 44);
  EXPECT_EQ(list->scrollViewHeight(), 66);
  EXPECT_EQ(panel->frame().height(), 66 + 4);

  // Hidden from the window: the row goes and the panel shrinks by one row.
  panel->setAttribute(Qt::WA_DontShowOnScreen);
  // The first update has been used up, so from here the panel must be visible for an update to
  // have any effect.
  panel->show();
  // The last argument sets hideInWindow to 1. The device stays in the data and stays connected;
  // only its row has to go.
  devices.insert(k0C, rec(k0C, 50, 1, 1));
  panel->setModelData({{bt::kDevices, devices}});
  panel->updateView();
  EXPECT_EQ(list->rowFor(k0C), nullptr);
  EXPECT_EQ(list->activeViewsOrder(), (QStringList{kZZ, kAA}));
  EXPECT_EQ(panel->frame().height(), 44 + 4);
  // kAA moved up from 44 to 22, into the place of the hidden row, so no gap is left.
  EXPECT_EQ(frameIn(list->rowFor(kAA), list).top(), 22);
  // Gone from the devices: likewise.
  devices.remove(kAA);
  panel->setModelData({{bt::kDevices, devices}});
  panel->updateView();
  EXPECT_EQ(list->rowCount(), 1);
}

// A device's "hideInWindow" reads as every boolean setting does, as the
// preferences' box shows it: a stored "YES" hides the device (it was read as
// 0 and the device stayed).
TEST(BluetoothPanels, HiddenFromTheWindowReadsAsTheSettingsRule) {
  tvtest::TempHome home;
  Module m;
  VKMStatusbarCompactviewBT* panel = m.panel();
  panel->setAttribute(Qt::WA_DontShowOnScreen);
  panel->show();
  // One panel serves all the forms, so a form that reads as off must also bring back a row that an
  // earlier form removed.
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    QVariantMap record = rec(kAA);
    record.insert("hideInWindow", form.stored);
    panel->setModelData({{bt::kDevices, QVariantMap{{kAA, record}, {k0C, rec(k0C)}}}});
    panel->updateView();
    // The row must be missing exactly when the stored form reads as on.
    EXPECT_EQ(panel->btCombinedView->rowFor(kAA) == nullptr, form.on);
    // The second device is never hidden. Its row shows that the list was really filled, so the
    // first row is not missing just because nothing was drawn.
    EXPECT_NE(panel->btCombinedView->rowFor(k0C), nullptr);
  }
}

TEST(BluetoothPanels, WithoutAnAdapterALineSaysSo) {
  tvtest::TempHome home;
  Module m;
  VKMStatusbarCompactviewBT* panel = m.panel();
  VKMBTCombinedView* list = panel->btCombinedView;
  panel->setAttribute(Qt::WA_DontShowOnScreen);
  panel->show();
  tv::TextField* line = list->noAdapterLabel();
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->stringValue().isEmpty());
  // An invalid noAdapter value means that the key is left out of the data, which must look the
  // same as false. The heights add up from 22 for the line, 22 for a row and 4 for the panel: line
  // and battery together make 48, and neither leaves 4.
  struct Case {
    QVariant noAdapter;
    QVariantMap devices;
    bool shown;
    double height;
  };
  // Only the data's word counts: a laptop without an adapter still lists its own battery.
  for (const Case& c : {Case{true, {}, true, 22 + 4}, Case{true, {{kZZ, rec(kZZ, 90)}}, true, 22 + 22 + 4},
                        Case{false, {{kZZ, rec(kZZ, 90)}}, false, 22 + 4}, Case{{}, {}, false, 4}}) {
    QVariantMap data{{bt::kDevices, c.devices}};
    if (c.noAdapter.isValid()) data.insert(bt::kNoAdapter, c.noAdapter);
    panel->setModelData(data);
    panel->updateView();
    // isVisibleTo asks whether the line would show if the panel did, so the result depends on the
    // line's own state and not on the window.
    EXPECT_EQ(line->isVisibleTo(panel), c.shown) << c.noAdapter.toBool() << c.devices.size();
    EXPECT_EQ(panel->frame().height(), c.height) << c.noAdapter.toBool() << c.devices.size();
  }
  // The menu-bar item says so too, in the tray's tooltip, where it said only "Bluetooth".
  auto* item = qobject_cast<VKMStatusbarviewBT*>(m.controller->viewsController()->statusbarview());
  ASSERT_TRUE(item);
  item->setAttribute(Qt::WA_DontShowOnScreen);
  item->show();
  for (const bool none : {true, false}) {
    item->setModelData({{bt::kDevices, QVariantMap{}}, {bt::kNoAdapter, none}});
    item->updateView();
    // Compares two truth values: with no adapter the description must equal the line's text, and
    // with an adapter it must differ.
    EXPECT_EQ(VKMCompactForm::describe(item, "Bluetooth") == line->stringValue(), none) << none;
  }
  // Shown, the line sits above the rows and is drawn.
  panel->setModelData({{bt::kDevices, QVariantMap{{kZZ, rec(kZZ, 90)}}}, {bt::kNoAdapter, true}});
  panel->updateView();
  // Both rectangles are taken relative to the panel, which makes them comparable and also lets
  // them index the image. That works because the image is rendered at scale 1.0, one pixel to a
  // point.
  const QRectF lineFrame = frameIn(line, panel);
  EXPECT_LE(lineFrame.bottom(), frameIn(list->rowFor(kZZ), panel).top());
  const QImage image = tv::renderToImage(panel, 1.0);
  // Counts the pixels within the line's frame whose alpha is above 100, so faint edges of the
  // letters do not add to the total.
  int inked = 0;
  for (int y = int(lineFrame.top()); y < int(lineFrame.bottom()); ++y)
    for (int x = int(lineFrame.left()); x < int(lineFrame.right()); ++x) inked += qAlpha(image.pixel(x, y)) > 100;
  EXPECT_GT(inked, 40);
}

TEST(BluetoothPanels, RowStatesAndTheirTexts) {
  // The rows keep a pointer to the colours, so these are declared first and outlive every row
  // below.
  VKMColor colors;
  struct Case {
    float level;
    bool connected;
    bool rightShown;
    double alpha;
    QString text;
  };
  // The level and the connection act separately. The right side is hidden only when the level is
  // unknown and the device is disconnected. The dimming to 0.5 follows the connection alone, and
  // the text follows the level alone: 42.4 is shown as "42%" and -1 as "-".
  for (const Case& c : {Case{-1, false, false, 0.5, "-"}, Case{-1, true, true, 1.0, "-"}, Case{42.4f, false, true, 0.5, "42%"},
                        Case{100, true, true, 1.0, "100%"}}) {
    VKMBTUnitView row(&colors);
    row.deviceName = "Keyboard";
    row.setBatteryPerc(c.level);
    row.setIsConnected(c.connected);
    row.updateView();
    EXPECT_EQ(!row.rightContainer()->isHidden(), c.rightShown) << c.level << c.connected;
    EXPECT_EQ(row.alphaValue(), c.alpha) << c.level << c.connected;
    EXPECT_EQ(row.percentageField()->stringValue(), c.text) << c.level;
    // -1 has an exact float value, so comparing with == is reliable here.
    if (c.level == -1) {  // an empty glyph
      EXPECT_LE(row.batteryBar()->levelWidth(), 0.0f);
    }
  }
  // A long name is cut in the middle within its 170 points.
  VKMBTUnitView row(&colors);
  // Sixty wide letters run far past 170 points, and the END marker shows where the cut falls: it
  // survives only if the middle is removed and not the tail.
  row.deviceName = QString(60, QLatin1Char('W')) + "END";
  row.updateView();
  EXPECT_EQ(row.titleField()->stringValue(), row.deviceName);  // the whole name stays the field's
  const QString shown = row.titleField()->displayedString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_TRUE(shown.endsWith("END"));
  EXPECT_LE(row.titleField()->fontMetrics().horizontalAdvance(shown), 170);
  // Tooltips: no name line.
  struct Tip {
    float level, left, right, caseLevel;
    QString tip;
  };
  // Part lines replace the main line when the parts are usable, and a part at 0 is left out: 80, 0
  // and 40 give a left and a case line. All parts at 0 fall back to the main level. So does a
  // right part of -1, even though left is 80 and case is 40. A main level of 0 with no parts gives
  // an empty tip.
  for (const Tip& t : {Tip{60, -1, -1, -1, "Battery Level: 60%"}, Tip{0, -1, -1, -1, ""},
                       Tip{60, 80, 0, 40, "Left Battery Level: 80%\nCase Battery Level: 40%"},
                       Tip{60, 0, 0, 0, "Battery Level: 60%"}, Tip{60, 80, -1, 40, "Battery Level: 60%"}})
    EXPECT_EQ(VKMBTUnitView::tooltipFor(t.level, t.left, t.right, t.caseLevel, nullptr), t.tip) << t.left << t.caseLevel;
}

TEST(BluetoothPanels, BatteryGlyphFills) {
  // The fill's columns in the glyph's middle row, rendered at 4 pixels a point.
  auto fill = [](float value, int* red, int* green) {
    VKMBatteryBarBT bar;
    bar.setFrame(QRectF(0, 0, 20, 10));
    bar.setBorderColor(Qt::black);
    bar.setInnerColor(QColor(0, 0, 255));  // replaced by the system green
    bar.setProgressValue(value);
    // The glyph is 20 by 10 points, so the image is 80 by 40 pixels and row 20 is its middle.
    const QImage image = tv::renderToImage(&bar, 4.0);
    *red = *green = 0;
    // Scans from point 2 up to point 16, which leaves out both ends of the glyph.
    for (int x = 2 * 4; x < 16 * 4; ++x) {
      // Nearly clear pixels are skipped. The two tests cannot both hold for one pixel, and black
      // from the border passes neither, so only the fill is counted.
      const QColor c = image.pixelColor(x, 5 * 4);
      if (c.alpha() < 100) continue;
      if (c.red() > 150 && c.green() < 120) ++*red;
      else if (c.green() > 120 && c.red() < 150) ++*green;
    }
  };
  struct Case {
    float value;
    int redPoints, greenPoints;
  };
  // Red still applies at 10.5 and green starts by 11. The width is not simply proportional at the
  // low end: a full bar is about 13 points, of which 5 per cent would be 0.65, yet 2 points are
  // expected. At 50 the fill is about half of 13, so 7. Levels of 0 and -1 draw no fill.
  for (const Case& c : {Case{5, 2, 0}, Case{10.5f, 2, 0}, Case{0, 0, 0}, Case{-1, 0, 0}, Case{100, 0, 13}, Case{11, 0, 2},
                        Case{50, 0, 7}}) {
    int red = 0, green = 0;
    fill(c.value, &red, &green);
    // Rounded corners soften the ends: within a point of the width.
    EXPECT_NEAR(red / 4.0, c.redPoints, 1.0) << c.value;
    // Four pixels make one point, so the count is divided by 4 before it is compared.
    EXPECT_NEAR(green / 4.0, c.greenPoints, 1.0) << c.value;
  }
}

TEST(BluetoothPanels, ClicksToggleExceptOnTheInternalBattery) {
  tvtest::TempHome home;
  // Recording keeps the alerts in a list that the test can read. The list is shared by the whole
  // process, so recording is switched off again at the end.
  tv::AlertPresenter::setRecording(true);
  VKMColor colors;
  // The internal battery has to come first. Its check expects an empty alert list, and the click
  // on the second address leaves an alert there.
  for (const QString& address : {kZZ, kAA}) {
    VKMBTUnitView row(&colors);
    row.deviceAddress = address;
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 11), QPointF(100, 11), QPointF(100, 11), Qt::LeftButton,
                      Qt::LeftButton, {});
    // sendEvent delivers the press before it returns, so the row's state can be checked on the
    // next line.
    QApplication::sendEvent(&row, &press);
    EXPECT_TRUE(press.isAccepted());
    if (address == kZZ) {
      EXPECT_FALSE(row.isBusy());
      EXPECT_TRUE(row.spinner()->isHidden());
      // An alert could also arrive late, so pending work is settled before the list is taken as
      // empty.
      drain();
      EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
    } else {
      // No such device on the bus: the call fails at once, with its alert.
      ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
      EXPECT_FALSE(row.isBusy());
    }
  }
  // A row dropped while its toggle waits for the power-on delay is safe.
  {
    VKMBTCombinedView list;
    list.setModelData({{bt::kDevices, QVariantMap{{kAA, rec(kAA)}}}});
    list.updateCombinedView();
    // Puts the row into its busy state directly, without a click, so that it is waiting when its
    // device disappears.
    list.rowFor(kAA)->showBusy(true);
    list.setModelData({{bt::kDevices, QVariantMap{}}});
    list.updateCombinedView();
    drain();
    // The post names the address of the row that has just been removed. Settling before and after
    // it gives both the removal and any delayed work the chance to run, and a leftover use of the
    // dead row would show up here.
    tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidConnect, kAA);
    drain();
  }
  tv::AlertPresenter::setRecording(false);
}

namespace {

// Drives the alerts pane one tick at a time. The pane compares each tick with what it saw before,
// so the order of the ticks is part of every test. The delivered alerts are read back from the
// notification center, which all tests share.
class BluetoothAlerts : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    // The center outlives the test, so titles left by an earlier test have to be cleared before
    // this one reads them.
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    pane.awakeFromNib();
  }
  QStringList shown() const {
    QStringList titles;
    for (const auto& n : tv::UserNotificationCenter::defaultCenter().deliveredNotifications()) titles << n.title;
    return titles;
  }
  // The data has to be set before the update, which then compares it with the previous tick.
  void tick(const QVariantMap& devices) {
    pane.setModelData({{bt::kDevices, devices}});
    pane.updateNotificationStatus();
  }
  // Puts a small script into the shortcuts folder under the name a device setting will use. Every
  // run appends the line "run" to the log, so the log's contents tell how often the shortcut ran.
  void install(const QString& name, const QString& log) {
    const QString path = tv::shortcuts::folder() + "/" + name;
    tvtest::writeFile(path, "#!/bin/sh\necho run >> '" + log.toUtf8() + "'\n");
    // The script must be marked as executable, since a file that was merely written normally is
    // not.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  VKMPreferenceNotificationviewBT pane;
};

// Lets the tests write numbers and texts side by side in one map. If a key is given twice, the
// later value wins.
QVariantMap settings(std::initializer_list<std::pair<QString, QVariant>> values) {
  QVariantMap s;
  for (const auto& [k, v] : values) s.insert(k, v);
  return s;
}

}  // namespace

TEST_F(BluetoothAlerts, LevelSequences) {
  struct Case {
    const char* what;
    QVariantMap settings;
    QList<double> levels;
    QStringList alerts;
  };
  const QVariantMap more = settings({{bt::kNotifyMoreThan, 1}, {bt::kNotifyMoreThanValue, 20}});
  const QVariantMap less = settings({{bt::kNotifyLessThan, 1}, {bt::kNotifyLessThanValue, 15}});
  // Only a crossing alerts, and the first tick serves as the starting point. With the limit at 20,
  // going from 18 to 21 alerts and 23 stays silent. Falling from 23 to 21 is still above the limit
  // but re-arms the alert, so 22 alerts again. With the limit at 15, going from 15 to 12 alerts
  // and 10 does not. A level of 0 counts as unknown, so a jump from 0 to 30 is no rise.
  for (const Case& c : {
           Case{"rise above", more, {18, 21, 23}, {"Dev aa battery reached 21%"}},
           Case{"re-armed by a fall", more, {18, 21, 23, 21, 22}, {"Dev aa battery reached 21%", "Dev aa battery reached 22%"}},
           Case{"fall below", less, {15, 12, 10}, {"Dev aa dropped below 12%"}},
           Case{"no direction", more, {25, 25}, {}},
           Case{"from unknown", more, {0, 30}, {}},
           Case{"first tick silent", more, {30}, {}},
           Case{"no settings", QVariantMap(), {18, 21, 10}, {}},
       }) {
    // Each case needs a pane of its own, because a pane remembers the levels of its last tick and
    // the next case would be compared with them.
    VKMPreferenceNotificationviewBT p;
    p.awakeFromNib();
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    // The internal battery gets the rising alert's settings and the same levels, so its silence
    // comes from its address and not from missing settings.
    if (!c.settings.isEmpty()) p.updatePreferences(QVariantMap{{kAA, c.settings}, {kZZ, more}});
    for (double level : c.levels) {
      p.setModelData({{bt::kDevices, QVariantMap{{kAA, rec(kAA, level)}, {kZZ, rec(kZZ, level)}}}});
      p.updateNotificationStatus();
    }
    EXPECT_EQ(shown(), c.alerts) << c.what;  // the internal battery never alerts
  }
}

TEST_F(BluetoothAlerts, ConnectionsAndShortcuts) {
  const QString log = home.path() + "/runs.txt";
  install("Headphones Left", log);
  pane.updatePreferences(QVariantMap{
      {kAA, settings({{bt::kNotifyConnect, 1}, {bt::kNotifyDisconnect, 1}, {bt::kNotifyWithShortcut, 1},
                      {bt::kNotifyShortcutName, "Headphones Left"}})},
      {k0C, settings({{bt::kNotifyDisconnect, 1}, {bt::kNotifyWithShortcut, 1}, {bt::kNotifyShortcutName, ""}})}});
  // Connected at start: no "connected" alert.
  tick({{kAA, rec(kAA)}, {k0C, rec(k0C)}});
  EXPECT_TRUE(shown().isEmpty());
  // This tick differs from the last only in the connection: the level stays at 50, so no level
  // alert can mix in. The expected titles come in the order of the map's keys, 0c before aa.
  tick({{kAA, rec(kAA, 50, 0)}, {k0C, rec(k0C, 50, 0)}});
  EXPECT_EQ(shown(), (QStringList{"Dev 0c disconnected", "Dev aa disconnected"}));
  // The script runs as a separate process, so the test waits for its output. Both devices ask for
  // a shortcut, but only one line may appear.
  ASSERT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(log) == "run\n"; }));  // 0c: empty name, no run
  tick({{kAA, rec(kAA, 50, 1)}, {k0C, rec(k0C, 50, 1)}});
  // Only kAA has the connect switch on. Were an alert raised for 0c as well, it would have to be
  // delivered before this one to go unnoticed by last().
  EXPECT_EQ(shown().last(), "Dev aa connected");
  ASSERT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(log) == "run\nrun\n"; }));
  // The test button runs the device's shortcut whatever its switches say.
  pane.updatePreferences(QVariantMap{
      {kAA, settings({{bt::kNotifyWithShortcut, 1}, {bt::kNotifyShortcutName, "Headphones Left"}})}});
  // The new settings have no connect or disconnect switch, so the third run can only come from
  // this post, whose object is the device's address.
  tv::NotificationCenter::defaultCenter().post(bt::kRunTestWithName, kAA);
  ASSERT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(log) == "run\nrun\nrun\n"; }));
  // A name is never a format.
  pane.updatePreferences(QVariantMap{{kAA, settings({{bt::kNotifyDisconnect, 1}})}});
  // The last tick left the device connected, so a record with the connection at 0 gives exactly
  // the disconnect alert that the new settings allow.
  QVariantMap odd = rec(kAA, 50, 0);
  odd.insert("name", "100%@ %d");
  tick({{kAA, odd}});
  // The percent signs must arrive unchanged. If the name were used as a format string, "%@" and
  // "%d" would be replaced or would read arguments that do not exist.
  EXPECT_EQ(shown().last(), "100%@ %d disconnected");
}

TEST_F(BluetoothAlerts, ReachTheNotificationServerAndAnnounceThePlacing) {
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  pane.updatePreferences(QVariantMap{{kAA, settings({{bt::kNotifyDisconnect, 1}})}});
  // The first tick only records the device as connected. Without it the second would have no
  // change to report.
  tick({{kAA, rec(kAA)}});
  tick({{kAA, rec(kAA, 50, 0)}});
  // The alert travels over the bus to the fake server, so it arrives some time after tick() has
  // returned.
  ASSERT_TRUE(tvtest::waitFor([&] { return bus.server.calls.size() == 1; }));
  EXPECT_EQ(bus.server.calls[0].summary, "Dev aa disconnected");

  int posts = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, bt::kNeedToUpdatePopUp,
                                                      [&](const tv::Notification&) { ++posts; });
  // The window is declared after the fixture's pane and is destroyed before it. Giving the pane
  // this parent is what must announce the placing, once.
  QWidget window;
  pane.setParent(&window);
  EXPECT_EQ(posts, 1);
  // Takes the pane back before the window goes out of scope. A QWidget deletes its children, and
  // the pane is a member of the fixture, so it would otherwise be destroyed twice.
  pane.setParent(nullptr);
}

