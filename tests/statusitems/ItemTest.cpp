// Status items: the click toggles the panel under the item, the highlight, the
// selection rule between items and the outside-click rule.
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMOutsideClickMonitor.h"
#include "app/core/VKMStatusItemView.h"
#include "app/core/VKMWindow.h"
#include "common/kit/VKMColor.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StripPresenter.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QApplication>
#include <QScreen>
#include <memory>

namespace {

class ItemTest : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    presenter = sitest::useHeadlessBar();
    tv::Clock::setCurrent(&clock);
  }
  void TearDown() override {
    items.clear();
    tvtest::spin(0);
    tv::Clock::setCurrent(nullptr);
  }
  // An item showing a `width`-point view, opening a 200x150 panel.
  VKMMenubarItemController* makeItem(const QString& id, double width = 60) {
    auto item = std::make_unique<VKMMenubarItemController>();
    auto* bar = new tv::View(QRectF(0, 0, width, 22));
    views.emplace_back(bar);
    auto* panel = new tv::View(QRectF(0, 0, 200, 150));
    item->setBundleIdentifier(id);
    item->setWindowBackgroundColor(QColor(40, 40, 40));
    item->setStatusItemContentView(bar);
    item->setWindowContentView(panel);
    items.push_back(std::move(item));
    return items.back().get();
  }
  void click(VKMMenubarItemController* item, QPoint at = QPoint(400, 22)) {
    presenter->click(item->menubarStatusItem(), at);
  }

  tv::ManualClock clock;
  tv::HeadlessPresenter* presenter = nullptr;
  std::vector<std::unique_ptr<tv::View>> views;
  std::vector<std::unique_ptr<VKMMenubarItemController>> items;
};

TEST_F(ItemTest, AClickOpensThePanelUnderThePointAndASecondClosesIt) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  EXPECT_EQ(item->menubarStatusItem()->effectiveLength(), 60);
  click(item, QPoint(300, 22));
  ASSERT_TRUE(item->window());
  EXPECT_TRUE(item->window()->isVisible());
  // Under the point: the headless item's frame is centred on it, the panel's left
  // edge 2 points left of the item's; its top 1 point below the point.
  const QRect g = item->window()->geometry();
  EXPECT_EQ(g.left(), 300 - 30 - 2);
  EXPECT_EQ(g.top(), 23);
  EXPECT_EQ(g.size(), QSize(200, 150 + 22));
  EXPECT_TRUE(item->statusItemView()->statusBarHighlight());

  click(item, QPoint(300, 22));
  EXPECT_FALSE(item->statusItemView()->statusBarHighlight());
  EXPECT_FALSE(item->windowController());
  tvtest::spin(0);
  // The next click builds a new window.
  click(item, QPoint(300, 22));
  EXPECT_TRUE(item->window() && item->window()->isVisible());
}

TEST_F(ItemTest, ThePanelOpensAboveATrayAtTheBottom) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  click(item, QPoint(300, screen.bottom() - 10));
  ASSERT_TRUE(item->window());
  EXPECT_EQ(item->window()->geometry().bottom(), screen.bottom() - 10 - 2);
}

// A panel opened without a click (a global hot key, a second start) hangs
// under its item in the strip, fully on screen, as a click would hang it; it
// used to open at the screen's top left corner.
TEST_F(ItemTest, APanelOpenedWithoutAClickHangsUnderItsStripItem) {
  tv::StatusBar::systemStatusBar()->setPresenter(new tv::StripPresenter);
  VKMMenubarItemController* older = makeItem(QStringLiteral("com.x.a"), 60);
  VKMMenubarItemController* newer = makeItem(QStringLiteral("com.x.b"), 40);
  const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
  for (VKMMenubarItemController* item : {older, newer}) {
    SCOPED_TRACE(item->bundleIdentifier().toStdString());
    item->openWindow();
    ASSERT_TRUE(item->window() && item->window()->isVisible());
    const QRect frame = item->menubarStatusItem()->frame();
    const QRect g = item->window()->geometry();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(g.top(), frame.bottom() + 2);
    EXPECT_TRUE(g.left() == frame.left() - 2 || g.right() == frame.right()) << g.left() << " " << frame.left();
    EXPECT_TRUE(usable.contains(g));
    item->closeWindow();
  }
}

// An open panel goes with its item when the bar places the item anew: the
// tray gone and the strip shown, it hangs under the item in the strip; in
// the strip, under the item where another item's going moved it; and a click
// on the item where it is now closes it. It stayed where the item had been,
// under a square that was gone.
TEST_F(ItemTest, AnOpenPanelFollowsItsItemWhenTheBarPlacesItAnew) {
  VKMMenubarItemController* older = makeItem(QStringLiteral("com.x.a"), 60);
  VKMMenubarItemController* newer = makeItem(QStringLiteral("com.x.b"), 40);
  const auto hangsUnder = [](VKMMenubarItemController* item) {
    const QRect frame = item->menubarStatusItem()->frame();
    const QRect g = item->window()->geometry();
    return g.top() == frame.bottom() + 2 && (g.left() == frame.left() - 2 || g.right() == frame.right());
  };
  const auto where = [](VKMMenubarItemController* item) {
    const QRect frame = item->menubarStatusItem()->frame();
    const QRect g = item->window()->geometry();
    return testing::Message() << "panel " << g.left() << ".." << g.right() << " at " << g.top() << ", item "
                              << frame.left() << ".." << frame.right() << " down to " << frame.bottom();
  };
  click(newer, QPoint(100, 22));
  ASSERT_TRUE(newer->window() && newer->window()->isVisible());
  ASSERT_TRUE(hangsUnder(newer)) << where(newer);

  // The tray goes; the strip shows the items.
  tv::StatusBar::systemStatusBar()->setPresenter(new tv::StripPresenter);
  ASSERT_TRUE(newer->window()->isVisible());
  EXPECT_TRUE(newer->menubarStatusItem()->isFrameExact());
  EXPECT_TRUE(hangsUnder(newer)) << where(newer);

  // The item beside it goes: the strip lays it out anew.
  const QRect before = newer->menubarStatusItem()->frame();
  ASSERT_EQ(items.front().get(), older);
  items.erase(items.begin());
  ASSERT_NE(newer->menubarStatusItem()->frame(), before);
  EXPECT_TRUE(newer->window()->isVisible());
  EXPECT_TRUE(hangsUnder(newer)) << where(newer);

  // A click on the item where it is now is one on its own item: it closes.
  clock.advance(1.0);
  const QRect frame = newer->menubarStatusItem()->frame();
  newer->menubarStatusItem()->click(QPoint(frame.center().x(), frame.bottom() + 1), frame, true);
  EXPECT_FALSE(newer->window() && newer->window()->isVisible());
}

TEST_F(ItemTest, ItemSizeFollowsItsContentExceptAtZero) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"), 0);
  EXPECT_EQ(item->statusItemView()->width(), 40);
  tv::View* bar = views.back().get();
  bar->setFrameSize(QSizeF(75, 22));
  EXPECT_EQ(item->statusItemView()->width(), 75);
  EXPECT_TRUE(tvtest::waitFor([&] { return presenter->lastImage(item->menubarStatusItem()).width() == 75; }));
  bar->setFrameSize(QSizeF(0, 22));
  EXPECT_EQ(item->statusItemView()->width(), 75);
}

TEST_F(ItemTest, TheColourObjectSeesTheHighlightOfTheRealItemView) {
  // The menu-bar views ask by name, from inside the item; their labels dim to
  // 0.95 while the panel is open (background style 1).
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  tv::View* bar = views.back().get();
  VKMColor colors;
  colors.refreshColorForView(bar);
  EXPECT_EQ(colors.statusItemBackgroundStyle(), 0);
  click(item);
  colors.refreshColorForView(bar);
  EXPECT_EQ(colors.statusItemBackgroundStyle(), 1);
  // The window answers for its status item by name too.
  ASSERT_TRUE(item->window());
  EXPECT_EQ(tv::perform(item->window(), "statusItem").value<QObject*>(), item->menubarStatusItem());
  click(item);
  colors.refreshColorForView(bar);
  EXPECT_EQ(colors.statusItemBackgroundStyle(), 0);
}

TEST_F(ItemTest, OpeningOneClosesTheOthersOutsideTheApplicationMode) {
  VKMMenubarItemController* a = makeItem(QStringLiteral("com.x.a"));
  VKMMenubarItemController* b = makeItem(QStringLiteral("com.x.b"));
  click(a);
  click(b);
  EXPECT_FALSE(a->window());
  EXPECT_TRUE(b->window()->isVisible());

  // A floating panel stays.
  click(a);
  a->setIsFloating(true);
  click(b);
  EXPECT_TRUE(a->window() && a->window()->isVisible());
  a->setIsFloating(false);
  a->closeWindow();

  // Application windows are independent.
  a->setWindowMode(2);
  b->setWindowMode(2);
  click(a);
  click(b);
  EXPECT_TRUE(a->window() && a->window()->isVisible());
  EXPECT_TRUE(b->window() && b->window()->isVisible());
  EXPECT_FALSE(a->statusItemView()->statusBarHighlight());
}

TEST_F(ItemTest, LosingActivationWithTheMouseOutsideClosesThePanelOnce) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  click(item);
  VKMWindow* window = item->window();
  ASSERT_TRUE(window && window->isVisible());
  EXPECT_TRUE(item->statusItemView()->isMonitoring());

  // Inside the panel: nothing happens.
  QCursor::setPos(window->geometry().center());
  window->notifyActivationLost();
  EXPECT_TRUE(window->isVisible());

  // Outside: closed, and the watch ends with the panel.
  QCursor::setPos(QPoint(5, 5));
  window->notifyActivationLost();
  EXPECT_FALSE(item->windowController());
  EXPECT_FALSE(item->statusItemView()->isMonitoring());
}

// A press outside the panel closes it, however the press is heard (a press
// on the display, or the panel losing activation with the mouse there). A
// press on the item itself closes it before the tray reports its click: that
// click, and no other, is taken as the close. A click on the item right after
// a press elsewhere closed the panel used to be swallowed too.
TEST_F(ItemTest, OnlyTheTraysClickOfThePressThatClosedThePanelIsTakenAsTheClose) {
  const QPoint onItem(400, 22);
  const QPoint elsewhere(900, 500);
  enum class Heard { Press, ActivationLost };
  const struct {
    const char* what;
    Heard heard;
    QPoint press;
    double clickAfter;
    bool opensAgain;
  } cases[] = {
      {"a press on the item, its click at once", Heard::Press, onItem, 0.1, false},
      {"a press on the item, focus lost, its click at once", Heard::ActivationLost, onItem, 0.1, false},
      {"a press a few pixels off the click", Heard::Press, onItem + QPoint(2, -1), 0.1, false},
      {"a press elsewhere, a click on the item at once", Heard::Press, elsewhere, 0.1, true},
      {"a press elsewhere, focus lost, a click on the item at once", Heard::ActivationLost, elsewhere, 0.1, true},
      {"a press on the item, a click long after", Heard::Press, onItem, 1.0, true},
  };
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock.advance(1.0);
    click(item, onItem);
    ASSERT_TRUE(item->window() && item->window()->isVisible());
    ASSERT_FALSE(item->window()->geometry().contains(c.press));
    clock.advance(1.0);
    if (c.heard == Heard::Press) {
      item->statusItemView()->displayPressed(c.press);
    } else {
      QCursor::setPos(c.press);
      item->window()->notifyActivationLost();
    }
    ASSERT_FALSE(item->windowController()) << "the press closed the panel";
    clock.advance(c.clickAfter);
    click(item, onItem);
    EXPECT_EQ(item->window() && item->window()->isVisible(), c.opensAgain);
    // Only that one click: the next opens or closes the panel as usual.
    const bool open = item->window() && item->window()->isVisible();
    clock.advance(0.1);
    click(item, onItem);
    EXPECT_EQ(item->window() && item->window()->isVisible(), !open);
    if (item->window() && item->window()->isVisible()) click(item, onItem);
    tvtest::spin(0);
  }
}

// Where presses on a tray go unheard (Wayland; offscreen here too), the
// tray's own news stands in for them: its click on the item at another place
// while the panel is open (another of its squares) is first the click
// outside, so the panel opens there; one where it opened from closes it; the
// tray showing an item's menu is a click outside.
TEST_F(ItemTest, WhereTrayPressesGoUnheardTheTraysNewsIsTheClickOutside) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  const auto shown = [item] { return item->window() && item->window()->isVisible(); };
  click(item, QPoint(300, 22));
  ASSERT_TRUE(shown());
  // 2 points left of the item, 60 points wide around the point.
  EXPECT_EQ(item->window()->geometry().left(), 268);

  clock.advance(1.0);
  click(item, QPoint(500, 22));
  ASSERT_TRUE(shown()) << "another square: the panel moves there";
  EXPECT_EQ(item->window()->geometry().left(), 468);
  EXPECT_TRUE(item->statusItemView()->statusBarHighlight());

  clock.advance(1.0);
  click(item, QPoint(510, 22));
  EXPECT_FALSE(shown()) << "where it opened from: closed";

  clock.advance(1.0);
  click(item, QPoint(300, 22));
  ASSERT_TRUE(shown());
  emit item->menubarStatusItem()->menuShown(item->menubarStatusItem());
  EXPECT_FALSE(shown()) << "the tray showed a menu of ours";
}

// A tray shows the combined item as squares side by side, all of one view
// and within the rectangle a click's point gives: a click on another square
// moves the panel there, however the outside press is heard (first, after
// the tray's click, or not at all); only a click on the square the panel
// opened from closes it, and it stays closed. A click on another square
// used to close the panel and open nothing.
TEST_F(ItemTest, AClickOnAnotherSquareMovesThePanelThere) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.combined"), 200);
  VKMStatusItemView* view = item->statusItemView();
  const auto shown = [item] { return item->window() && item->window()->isVisible(); };
  const QPoint first(300, 22), second(330, 22);
  enum class Heard { PressFirst, PressAfter, NotAtAll, FocusLost };
  const struct {
    const char* what;
    Heard heard;
  } ways[] = {
      {"the press heard, then the tray's click (X11)", Heard::PressFirst},
      {"the tray's click, then its press", Heard::PressAfter},
      {"the press unheard (Xwayland, Wayland)", Heard::NotAtAll},
      {"the focus lost, then the tray's click", Heard::FocusLost},
  };
  for (const auto& way : ways) {
    for (const bool another : {true, false}) {
      SCOPED_TRACE(std::string(way.what) + (another ? ", another square" : ", the same square"));
      const QPoint at = another ? second : first;
      const int part = another ? 1 : 0;
      // The tray's click comes with the press's point; the panel's own
      // rectangle on the headless bar lies just above it.
      const QPoint press = way.heard == Heard::PressAfter ? at - QPoint(0, 11) : at;
      clock.advance(1.0);
      presenter->click(item->menubarStatusItem(), first, 0);
      ASSERT_TRUE(shown());
      clock.advance(1.0);
      if (way.heard == Heard::PressFirst) view->displayPressed(press);
      if (way.heard == Heard::FocusLost) {
        QCursor::setPos(press);
        item->window()->notifyActivationLost();
      }
      presenter->click(item->menubarStatusItem(), at, part);
      if (way.heard == Heard::PressAfter) view->displayPressed(press);
      EXPECT_EQ(shown(), another);
      if (another && shown()) {
        EXPECT_EQ(item->window()->geometry().left(), second.x() - 100 - 2) << "under the square clicked";
        EXPECT_TRUE(view->statusBarHighlight());
        clock.advance(1.0);
        presenter->click(item->menubarStatusItem(), second, 1);
        EXPECT_FALSE(shown()) << "a click on the square it moved to closes it";
      }
      tvtest::spin(0);
      EXPECT_FALSE(shown()) << "closed in the end";
    }
  }
}

// Squares come and go while the panel is open (a module switched off or on,
// a square made anew), and the others move up or down the row: the square
// the panel opened from is the one that shows the same module, wherever it
// stands now. A click there closes the panel, a click on any other square
// moves it there. The square's place was kept: after a change, a click on
// the square that took that place closed the panel, and one on the opened
// square moved it.
TEST_F(ItemTest, TheSquareThePanelOpenedFromIsKeptByItsModuleWhenSquaresMove) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.combined"), 200);
  VKMStatusItemView* view = item->statusItemView();
  tv::StatusItem* status = item->menubarStatusItem();
  // What each square shows, by its module; kept by the form, which the item
  // keeps past the test's end.
  auto shows = std::make_shared<QStringList>();
  QStringList& squares = *shows;
  status->setCompactForm(tv::StatusItem::CompactForm{
      [shows] { return int(shows->size()); }, [](int, qreal) { return QImage(); }, {}, {}, {}, {},
      [shows](int part) { return shows->value(part); }});
  const auto shown = [item] { return item->window() && item->window()->isVisible(); };
  // Each square's point in the row as it stands.
  const auto pointOf = [&](int part) { return QPoint(300 + 30 * part, 22); };
  enum class Heard { PressFirst, NotAtAll, FocusLost };
  const struct {
    const char* what;
    Heard heard;
  } ways[] = {
      {"the press heard, then the tray's click", Heard::PressFirst},
      {"the press unheard", Heard::NotAtAll},
      {"the focus lost, then the tray's click", Heard::FocusLost},
  };
  const struct {
    const char* what;
    QStringList after;
  } changes[] = {
      {"a square before it went", {"cpu", "net"}},
      {"a square came before it", {"bat", "mem", "cpu", "net"}},
      {"a square after it went", {"mem", "cpu"}},
      {"its own square went", {"mem", "net"}},
  };
  for (const auto& way : ways) {
    for (const auto& change : changes) {
      for (int target = 0; target < int(change.after.size()); ++target) {
        const QString clicked = change.after[target];
        SCOPED_TRACE(std::string(way.what) + ", " + change.what + ", a click on " + clicked.toStdString());
        squares = {"mem", "cpu", "net"};
        clock.advance(1.0);
        presenter->click(status, pointOf(1), 1);  // the CPU's square
        ASSERT_TRUE(shown());
        squares = change.after;
        clock.advance(1.0);
        const QPoint at = pointOf(target);
        if (way.heard == Heard::PressFirst) view->displayPressed(at);
        if (way.heard == Heard::FocusLost) {
          QCursor::setPos(at);
          item->window()->notifyActivationLost();
        }
        presenter->click(status, at, target);
        const bool another = clicked != QLatin1String("cpu");
        EXPECT_EQ(shown(), another);
        if (another && shown()) {
          EXPECT_EQ(item->window()->geometry().left(), at.x() - 100 - 2) << "under the square clicked";
        }
        if (shown()) item->closeWindow();
        tvtest::spin(0);
      }
    }
  }
}

TEST_F(ItemTest, FloatingAndApplicationWindowsIgnoreOutsideClicks) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  item->setWindowMode(1);
  click(item);
  QCursor::setPos(QPoint(5, 5));
  item->setIsFloating(true);
  EXPECT_FALSE(item->statusItemView()->isMonitoring());
  item->window()->notifyActivationLost();
  EXPECT_TRUE(item->window()->isVisible());
  // Unpinned: watched again.
  item->setIsFloating(false);
  EXPECT_TRUE(item->statusItemView()->isMonitoring());
  item->setWindowMode(2);
  EXPECT_FALSE(item->statusItemView()->isMonitoring());
  item->window()->notifyActivationLost();
  EXPECT_TRUE(item->window()->isVisible());
  // Back to mode 1 with the window open: highlighted and watched.
  item->setWindowMode(1);
  EXPECT_TRUE(item->statusItemView()->statusBarHighlight());
  EXPECT_TRUE(item->statusItemView()->isMonitoring());
}

// On X11 a running monitor hears every press of the whole display: an item
// watches only while its panel is open. It used to watch from its creation,
// after any change of mode or pin, and again after a click that closed it.
TEST_F(ItemTest, AnItemWatchesForOutsideClicksOnlyWhileItsPanelIsOpen) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  VKMStatusItemView* view = item->statusItemView();
  EXPECT_FALSE(view->isMonitoring()) << "a fresh item";
  struct Step {
    qint64 mode;
    bool floating;
  };
  for (const Step& s : {Step{1, false}, Step{0, true}, Step{2, false}, Step{0, false}}) {
    item->setIsFloating(s.floating);
    item->setWindowMode(s.mode);
    EXPECT_FALSE(view->isMonitoring()) << "no panel, mode " << s.mode << " floating " << s.floating;
  }
  click(item);
  ASSERT_TRUE(item->window() && item->window()->isVisible());
  EXPECT_TRUE(view->isMonitoring());
  click(item);
  EXPECT_FALSE(item->window());
  EXPECT_FALSE(view->isMonitoring()) << "after the click that closed the panel";

  // A panel opened without a click is watched too, and its closing ends it.
  clock.advance(1.0);
  EXPECT_TRUE(view->accessibilityPerformPress());
  ASSERT_TRUE(item->window() && item->window()->isVisible());
  EXPECT_TRUE(view->isMonitoring());
  item->closeWindow();
  EXPECT_FALSE(view->isMonitoring());

  // With the panel open, each mode change leaves the new mode's rule.
  click(item);
  for (const Step& s : {Step{2, false}, Step{1, false}, Step{1, true}, Step{2, true}, Step{1, false}}) {
    item->setIsFloating(s.floating);
    item->setWindowMode(s.mode);
    ASSERT_TRUE(item->window() && item->window()->isVisible()) << s.mode;
    EXPECT_EQ(view->isMonitoring(), s.mode != 2 && !s.floating) << "mode " << s.mode << " floating " << s.floating;
  }
}

// A change of window mode shows no window that was not shown, and turns no
// open window into a drop-down panel away from its item (an application
// window opened without a click used to drop down where no item is): it
// closes, and the next click opens the panel under the item.
TEST_F(ItemTest, AModeChangeShowsNoWindowAndDropsNoneDownAwayFromItsItem) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  VKMStatusItemView* view = item->statusItemView();
  auto shown = [&] { return item->window() && item->window()->isVisible() && !item->window()->isMinimized(); };
  for (qint64 mode : {2, 1, 0, 2, 0, 1, 0}) {
    item->setWindowMode(mode);
    EXPECT_FALSE(item->window()) << "no panel open, mode " << mode;
  }

  item->setWindowMode(2);
  item->openWindow();
  ASSERT_TRUE(shown());
  const QRect placed = item->window()->geometry();
  item->setWindowMode(1);
  ASSERT_TRUE(shown()) << "an application window stays as a detached one";
  EXPECT_EQ(item->window()->geometry(), placed);
  item->setWindowMode(2);
  item->setWindowMode(0);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(view->statusBarHighlight());
  EXPECT_FALSE(view->isMonitoring());
  click(item, QPoint(300, 22));
  ASSERT_TRUE(shown());
  EXPECT_EQ(item->window()->geometry().topLeft(), QPoint(300 - 30 - 2, 23));

  // A minimised window is not brought back by a change of mode.
  clock.advance(1.0);
  item->setWindowMode(2);
  ASSERT_TRUE(shown());
  item->window()->showMinimized();
  ASSERT_TRUE(item->window()->isMinimized());
  item->setWindowMode(1);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(view->statusBarHighlight());
  EXPECT_FALSE(view->isMonitoring());
  click(item);
  EXPECT_TRUE(shown()) << "the next click opens it";
}

TEST_F(ItemTest, TheAnchorButtonPinsThePanel) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  item->setWindowMode(1);
  click(item);
  ASSERT_TRUE(item->windowController());
  item->windowController()->titleBarButtonAnchor->click();
  EXPECT_TRUE(item->isFloating());
  EXPECT_TRUE(item->window()->isFloating());
  EXPECT_TRUE(item->statusItemView()->isFloating());
  EXPECT_EQ(item->window()->level(), 25);
}

TEST_F(ItemTest, TheHighlightSettingKeepsTheBarPlain) {
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"), 60);
  // Transparent content: the background shows.
  auto centreAlpha = [&] { return sitest::pixelAt(presenter->lastImage(item->menubarStatusItem()), 30, 11).alpha(); };
  ASSERT_TRUE(tvtest::waitFor([&] { return presenter->lastImage(item->menubarStatusItem()).width() == 60; }));
  EXPECT_EQ(centreAlpha(), 0);
  click(item);
  EXPECT_TRUE(tvtest::waitFor([&] { return centreAlpha() > 0; }));

  VKMUserDefaults::updateThePrefDicoWithObject(qint64(1), QStringLiteral("vkmMenubarHighlightType"));
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMMenubarHighlightMode"));
  EXPECT_TRUE(item->statusItemView()->statusBarHighlight());
  EXPECT_TRUE(tvtest::waitFor([&] { return centreAlpha() == 0; }));
}

// The cover that hears clicks outside a panel (Xwayland's) lies on each
// screen by itself: Qt maps a window by the scale of the screen it is on, so
// a rectangle reaching over two screens of different scales lay elsewhere
// than drawn. (ctest runs this again on two screens at 200 % and 100 %,
// TwoScales.*.) Each screen's rectangles and our windows make up its usable
// area.
TEST_F(ItemTest, TheCoverLiesOnEachScreenByItself) {
  VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::Cover);
  VKMMenubarItemController* item = makeItem(QStringLiteral("com.x.a"));
  click(item, QPoint(300, 22));
  VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::None);
  ASSERT_TRUE(item->window() && item->window()->isVisible());
  const auto covers = [] {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (VKMOutsideClickMonitor::isCover(w) && w->isVisible()) shown << w;
    return shown;
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return !covers().isEmpty(); }));
  QHash<QScreen*, QRegion> covered;
  for (QWidget* w : covers()) {
    QScreen* on = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->geometry().contains(w->geometry())) on = screen;
    ASSERT_TRUE(on) << "a cover window over more than one screen";
    EXPECT_EQ(w->screen(), on);
    EXPECT_FALSE(covered[on].intersects(w->geometry()));
    covered[on] += w->geometry();
  }
  for (QScreen* screen : QGuiApplication::screens()) {
    SCOPED_TRACE(screen->name().toStdString());
    const QRegion own = QRegion(item->window()->frameGeometry()).intersected(screen->geometry());
    EXPECT_FALSE(covered[screen].intersects(own));
    EXPECT_EQ(covered[screen] + own, QRegion(screen->availableGeometry()));
  }
  item->closeWindow();
  EXPECT_TRUE(tvtest::waitFor([&] { return covers().isEmpty(); }));
}

}  // namespace
