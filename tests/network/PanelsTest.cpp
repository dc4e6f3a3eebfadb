// The network panels: fields, the interface pop-up, the graph's room.
#include "modules/network/VKMModuleControllerNET.h"
#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNETKeys.h"
#include "modules/network/VKMStatusbarPanelNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "common/kit/VKMGraphArrays.h"
#include "platform/gui/View.h"
#include "platform/gui/WheelScrolls.h"
#include "tests/network/NetworkTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace {

using NetworkPanels = nettest::ClockTest;

void settle() { tvtest::settle(); }

struct Shown {
  Shown() {
    for (VKMStatusbarPanelNET* p : {compact(), expanded()}) {
      auto* window = new QWidget;
      windows.emplace_back(window);
      p->setParent(window);
      p->show();
      window->resize(p->size());
      window->show();
    }
  }
  void refresh() {
    m.controller->updateModel();
    m.controller->updateViews();
    settle();
  }
  VKMViewsControllerNET* vc() const { return m.controller->viewsController(); }
  VKMStatusbarPanelNET* compact() const { return qobject_cast<VKMStatusbarPanelNET*>(vc()->statusbarcompactview()); }
  VKMStatusbarPanelNET* expanded() const { return qobject_cast<VKMStatusbarPanelNET*>(vc()->statusbarExpandedview()); }
  nettest::Tree tree;
  nettest::Addresses addresses;
  nettest::Module m{tree, addresses};
  std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(NetworkPanels, TheFieldsOfTheRecord) {
  Shown s;
  s.addresses.table.insert(QStringLiteral("eth0"), {{QStringLiteral("192.168.1.20")}, {QStringLiteral("255.255.255.0")}});
  s.tree.setCounters(QStringLiteral("eth0"), 899ULL << 20, 900ULL << 20);  // totals switch to GB at 900 MB
  s.refresh();
  VKMStatusbarPanelNET* p = s.expanded();
  EXPECT_EQ(p->localIPLabel->stringValue(), QStringLiteral("192.168.1.20"));
  EXPECT_EQ(p->localIPLabel->toolTip(), QStringLiteral("192.168.1.20"));
  EXPECT_EQ(p->publicIPLabel->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(p->submaskValue->stringValue(), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(p->routerValue->stringValue(), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(p->macaddressValue->stringValue(), QStringLiteral("52:54:00:AB:CD:EF"));
  EXPECT_EQ(p->dns1Value->stringValue(), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(p->dns2Value->toolTip(), QStringLiteral("1.1.1.1"));
  EXPECT_EQ(p->totalDownLabel->stringValue(), QStringLiteral("899 MB"));
  EXPECT_EQ(p->totalUpLabel->stringValue(), QStringLiteral("0.9 GB"));
  EXPECT_EQ(p->downLabel->stringValue(), QStringLiteral("0 B/s"));
  EXPECT_EQ(s.compact()->totalUpLabel->stringValue(), QStringLiteral("0.9 GB"));
  EXPECT_EQ(s.compact()->submaskValue, nullptr);
  EXPECT_EQ(p->interfaceLabel->stringValue(), QStringLiteral("eth0"));  // "Automatic" shows the device
}

TEST_F(NetworkPanels, ThePlaceholderShowsDashesAndZeros) {
  Shown s;
  s.refresh();
  VKMStatusbarPanelNET* p = s.expanded();
  // The service picked has gone since.
  p->interfacePopUpButton->setCurrentIndex(3);
  p->actionChangeTitle(p->interfacePopUpButton);
  s.tree.remove(QStringLiteral("wlan0"));
  s.refresh();
  ASSERT_EQ(s.m.controller->model()->modelData().value(net::kDeviceName), QStringLiteral("Office Wi-Fi"));
  for (tv::TextField* f : {p->publicIPLabel.data(), p->localIPLabel.data(), p->submaskValue.data(), p->routerValue.data(),
                           p->macaddressValue.data(), p->dns1Value.data(), p->dns2Value.data()})
    EXPECT_EQ(f->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(p->downLabel->stringValue(), QStringLiteral("0 B/s"));
  EXPECT_EQ(p->upLabel->stringValue(), QStringLiteral("0 B/s"));
  EXPECT_EQ(p->totalDownLabel->stringValue(), QStringLiteral("0 MB"));
  EXPECT_EQ(p->totalUpLabel->stringValue(), QStringLiteral("0 MB"));
}

TEST_F(NetworkPanels, APopUpChoiceReachesTheModelAndSurvivesRefills) {
  Shown s;
  // Only the compact panel is on screen, as in the combined window.
  s.windows[1]->hide();
  s.refresh();
  tv::PopUpButton* popup = s.compact()->interfacePopUpButton;
  ASSERT_EQ(popup->count(), 5);
  EXPECT_EQ(popup->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(popup->itemText(3), QStringLiteral("Office Wi-Fi"));
  popup->setCurrentIndex(3);
  s.compact()->actionChangeTitle(popup);
  EXPECT_EQ(s.m.controller->model()->selectedInterface(), QStringLiteral("Office Wi-Fi"));
  EXPECT_EQ(s.compact()->interfaceLabel->stringValue(), QStringLiteral("Office Wi-Fi"));
  clock.advance(1);
  s.tree.setCounters(QStringLiteral("wlan0"), 1'000'000, 1'000'000);
  s.refresh();
  const QVariantMap record = s.m.controller->model()->modelData();
  EXPECT_EQ(record.value(net::kDeviceName), QStringLiteral("Office Wi-Fi"));
  EXPECT_EQ(record.value(net::kDeltaIn).toDouble(), 0.0);
  // Refills keep the choice.
  for (int i = 0; i < 3; ++i) s.refresh();
  EXPECT_EQ(popup->currentText(), QStringLiteral("Office Wi-Fi"));
  EXPECT_EQ(s.m.controller->model()->selectedInterface(), QStringLiteral("Office Wi-Fi"));
}

// A panel draws the sample it holds as it comes on screen. Drawn by the
// module's refreshes alone, a panel whose window opened after the last
// refresh stayed blank until the next one reached it: the combined window's
// network section showed no interface, an empty pop-up and a dash for every
// figure (once for at least 25 s). A sample older than a refresh and a
// half is not shown as current.
TEST_F(NetworkPanels, APanelShowsItsSampleAsItComesOnScreen) {
  Shown s;
  for (const auto& window : s.windows) window->hide();
  s.addresses.table.insert(QStringLiteral("eth0"), {{QStringLiteral("192.168.1.20")}, {QStringLiteral("255.255.255.0")}});
  s.refresh();  // while no window shows: the panels draw nothing
  VKMStatusbarPanelNET* p = s.compact();
  ASSERT_EQ(p->localIPLabel->stringValue(), QStringLiteral("-"));
  ASSERT_EQ(p->interfacePopUpButton->count(), 0);
  // The window opens; no refresh follows it here.
  s.windows[0]->show();
  EXPECT_EQ(p->localIPLabel->stringValue(), QStringLiteral("192.168.1.20"));
  EXPECT_EQ(p->interfaceLabel->stringValue(), QStringLiteral("eth0"));
  EXPECT_EQ(p->interfacePopUpButton->currentText(), QStringLiteral("Automatic"));
  // Closed, and opened again long after the last refresh: no old figure
  // passes for current until the refresh the opening asks for.
  s.windows[0]->hide();
  clock.advance(30);
  s.windows[0]->show();
  EXPECT_EQ(p->localIPLabel->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(p->totalDownLabel->stringValue(), QStringLiteral("-"));
  s.refresh();
  EXPECT_EQ(p->localIPLabel->stringValue(), QStringLiteral("192.168.1.20"));
}

// The panel shown as its own item does not scroll: a wheel notch over the
// interface pop-up switched to the next interface and blanked every figure.
// It changes nothing until a click picked the pop-up.
TEST_F(NetworkPanels, TheWheelOverTheInterfacePopUpChangesNothingUntilAClickPickedIt) {
  tv::WheelScrolls::install();  // as every program's start-up does
  Shown s;
  s.refresh();
  VKMStatusbarPanelNET* p = s.expanded();
  QWidget* window = p->window();
  window->activateWindow();
  ASSERT_TRUE(tvtest::waitFor([&] { return window->isActiveWindow(); }));
  tv::PopUpButton* popup = p->interfacePopUpButton;
  ASSERT_EQ(popup->currentText(), QStringLiteral("Automatic"));
  const QString chosen = s.m.controller->model()->selectedInterface();
  // Down, as the window system delivers it: to the widget under the pointer.
  const auto wheel = [&] { ASSERT_EQ(tvtest::wheelNotchOver(popup), popup); };
  // Focused or not as the window showed (its first control takes the focus).
  wheel();
  EXPECT_EQ(popup->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(s.m.controller->model()->selectedInterface(), chosen);
  QTest::mouseClick(popup, Qt::LeftButton);
  popup->hidePopup();  // the click opens the list; the user closes it
  ASSERT_TRUE(popup->hasFocus());
  wheel();
  EXPECT_NE(popup->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(s.m.controller->model()->selectedInterface(), popup->currentText());
}

// A refresh that began before the user picked another interface publishes
// the previous one's record; the panel shows nothing of it under the new name
// (nor in the new one's history), and shows the new one's from its first reading.
TEST_F(NetworkPanels, APickedInterfaceShowsNothingOfThePreviousOne) {
  Shown s;
  s.windows[1]->hide();  // the combined window's panel alone
  s.addresses.table.insert(QStringLiteral("eth0"), {{QStringLiteral("192.168.1.20")}, {QStringLiteral("255.255.255.0")}});
  s.addresses.table.insert(QStringLiteral("wlan0"), {{QStringLiteral("10.0.0.7")}, {QStringLiteral("255.0.0.0")}});
  s.tree.setCounters(QStringLiteral("eth0"), 5ULL << 20, 6ULL << 20);
  s.tree.setCounters(QStringLiteral("wlan0"), 7ULL << 20, 8ULL << 20);
  s.refresh();
  VKMStatusbarPanelNET* p = s.compact();
  VKMGraphArrays* history = s.vc()->grapharrayobj;
  ASSERT_TRUE(history);
  ASSERT_EQ(p->localIPLabel->stringValue(), QStringLiteral("192.168.1.20"));
  ASSERT_EQ(history->sampleCount(), 1);
  const auto figures = [&] {
    return QStringList{p->publicIPLabel->stringValue(), p->localIPLabel->stringValue(), p->downLabel->stringValue(),
                       p->upLabel->stringValue(), p->totalDownLabel->stringValue(), p->totalUpLabel->stringValue()};
  };
  const QStringList dashes(6, QStringLiteral("-"));

  const struct {
    int item;
    const char* label;       // the interface label once picked, and once read
    const char* labelRead;
    const char* localIP;     // the new interface's, from its first reading
    const char* totalDown;
  } picks[] = {
      {3, "Office Wi-Fi", "Office Wi-Fi", "10.0.0.7", "7 MB"},
      {0, "-", "eth0", "192.168.1.20", "5 MB"},  // back to the primary interface
  };
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.labelRead);
    clock.advance(1);
    s.m.controller->updateModel();  // begun before the pick: the previous interface's record
    p->interfacePopUpButton->setCurrentIndex(pick.item);
    p->actionChangeTitle(p->interfacePopUpButton);
    EXPECT_EQ(figures(), dashes) << "at once";
    EXPECT_EQ(p->interfaceLabel->stringValue(), QString::fromLatin1(pick.label));
    EXPECT_EQ(history->sampleCount(), 0) << "the history starts over";
    s.m.controller->updateViews();
    settle();
    EXPECT_EQ(figures(), dashes) << "the record read before the pick";
    EXPECT_EQ(p->interfaceLabel->stringValue(), QString::fromLatin1(pick.label));
    EXPECT_EQ(history->sampleCount(), 0);
    clock.advance(1);
    s.refresh();
    EXPECT_EQ(p->localIPLabel->stringValue(), QString::fromLatin1(pick.localIP));
    EXPECT_EQ(p->totalDownLabel->stringValue(), QString::fromLatin1(pick.totalDown));
    EXPECT_EQ(p->interfaceLabel->stringValue(), QString::fromLatin1(pick.labelRead));
    EXPECT_EQ(history->sampleCount(), 1);
  }
}

TEST_F(NetworkPanels, TheGraphTakesItsRoomAndThePanelsHeightFollows) {
  Shown s;
  const double compactRows = s.compact()->height() - 6, expandedRows = s.expanded()->height() - 12;
  const struct {
    qint64 shown;
    double compact, expanded;
  } cases[] = {{1, 45, 45}, {0, 6, 12}};
  for (const auto& c : cases) {
    tv::NotificationCenter::defaultCenter().post(net::kShowGraph, c.shown);
    EXPECT_EQ(s.compact()->labelBottomConstraint(), c.compact);
    EXPECT_EQ(s.expanded()->labelBottomConstraint(), c.expanded);
    EXPECT_EQ(s.compact()->height(), compactRows + c.compact);
    EXPECT_EQ(s.expanded()->height(), expandedRows + c.expanded);
    EXPECT_EQ(s.compact()->netGraph->isHidden(), c.shown == 0);
    // The last row keeps its distance from the bottom.
    EXPECT_EQ(tv::View::frameOf(s.compact()->totalUpLabel).y(), c.compact);
  }
}

}  // namespace
