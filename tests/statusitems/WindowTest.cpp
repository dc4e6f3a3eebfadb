// Module windows: the three modes, re-showing after a change of native window,
// the closing keys, the open/close toggle and the frame memory.
#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowController.h"
#include "app/core/VKMWindowContentView.h"
#include "common/kit/VKMColor.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/Color.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/View.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/OffscreenScreens.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

namespace {
using VKMWindowPlacement::Screen;

class WindowTest : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    controller = std::make_unique<VKMWindowController>();
    ASSERT_TRUE(controller->initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
    window = controller->window();
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    VKMWindow::setScreenSource(nullptr);
    if (controller) controller->cleanHouse();
  }
  std::unique_ptr<VKMWindowController> controller;
  QPointer<VKMWindow> window;
};

TEST_F(WindowTest, ModesSetStackingWorkspacesAndWindowKind) {
  struct Case {
    qint64 mode;
    bool floating;
    bool allSpaces;
    int level;
    qint64 behaviour;
    qint64 style;
    bool movable;
  };
  const Case cases[] = {
      {0, false, false, 25, 1, 144, false}, {0, true, true, 25, 1, 144, false},
      {1, false, false, 0, 8, 134, true},   {1, true, true, 25, 9, 134, true},
      {2, false, false, 0, 0, 134, true},   {2, true, true, 25, 1, 134, true},
  };
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  for (const Case& c : cases) {
    window->setIsFloating(c.floating);
    window->setIsInAllSpace(c.allSpaces);
    window->setWindowMode(c.mode);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " floating " << c.floating);
    EXPECT_EQ(window->level(), c.level);
    EXPECT_EQ(window->collectionBehavior(), c.behaviour);
    EXPECT_EQ(window->styleMask(), c.style);
    EXPECT_EQ(window->isMovableByWindowBackground(), c.movable);
    // A window of its own in every mode (a panel's kind and taskbar entry
    // are the window manager's hints: WindowsX11Test).
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(bool(flags & Qt::WindowStaysOnTopHint), c.level == 25);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  }
  EXPECT_EQ(window->frameAutosaveName(), "com.x.a");
  // Floating and workspaces follow on their own, too.
  window->setWindowMode(1);
  window->setIsFloating(false);
  window->setIsInAllSpace(true);
  EXPECT_EQ(window->level(), 0);
  EXPECT_EQ(window->collectionBehavior(), 9);
  window->setIsInAllSpace(false);
  EXPECT_EQ(window->collectionBehavior(), 8);
}

TEST_F(WindowTest, AModeChangeReShowsTheNewNativeWindow) {
  window->setWindowMode(0);
  window->openWindow();
  ASSERT_TRUE(window->isVisible());
  JNQTitleBarButtonArea* lights = controller->titleBar->trafficLightArea();
  ASSERT_TRUE(lights);
  EXPECT_FALSE(lights->closeButton->isVisibleTo(window));

  window->setWindowMode(2);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(lights->closeButton->isVisibleTo(window));
  EXPECT_TRUE(lights->zoomButton->isVisibleTo(window));

  window->setWindowMode(1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WindowTest, OpeningTogglesOutsideTheApplicationMode) {
  int opened = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, QStringLiteral("MHWindowDidOpen"),
                                                      [&](const tv::Notification&) { ++opened; });
  for (qint64 mode : {0, 1}) {
    window->setWindowMode(mode);
    window->openWindow();
    EXPECT_TRUE(window->isVisible()) << mode;
    window->openWindow();
    EXPECT_FALSE(window->isVisible()) << mode;
  }
  window->setWindowMode(2);
  window->openWindow();
  window->openWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(opened, 4);
}

TEST_F(WindowTest, EscapeAndControlWClose) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  const Case cases[] = {{Qt::Key_Escape, Qt::NoModifier, true},
                        {Qt::Key_W, Qt::ControlModifier, true},
                        {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, true},
                        {Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, true},
                        {Qt::Key_W, Qt::NoModifier, false},
                        {Qt::Key_W, Qt::AltModifier, false},
                        {Qt::Key_Q, Qt::NoModifier, false}};
  window->setWindowMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << ", modifiers " << c.modifiers.toInt());
    window->openWindow();
    ASSERT_TRUE(window->isVisible());
    const tvtest::KeyStroke stroke = tvtest::strikeKey(window, c.key, c.modifiers);
    EXPECT_TRUE(stroke.shownAfterPress);  // it closes when the keys are let go
    EXPECT_EQ(!window->isVisible(), c.closes);
    if (window->isVisible()) window->closeWindow();
  }
}

// A panel's controls take the panel's own look, whatever the desktop's: the
// pop-up button on a dark panel (the network's interface choice) and its list
// are dark, on a light one light.
TEST_F(WindowTest, ControlsTakeThePanelsLook) {
  auto* popUp = new tv::PopUpButton(window->contentView());
  popUp->addItemsWithTitles({"Automatic", "eth0"});
  popUp->setGeometry(10, 40, 140, 26);
  popUp->show();
  window->setWindowMode(1);
  for (const auto& [colour, dark] : {std::pair{QColor(40, 40, 40), true}, {QColor(255, 255, 255), false}}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    controller->setWindowBackgroundColor(colour);
    window->openWindow();
    ASSERT_TRUE(tvtest::waitFor([&] { return window->isVisible(); }));
    popUp->showPopup();
    QWidget* list = popUp->view()->window();
    ASSERT_TRUE(tvtest::waitFor([&] { return list->isVisible(); }));
    const QImage image = list->grab().toImage();
    EXPECT_EQ(qGray(image.pixel(image.width() - 6, image.height() - 6)) < 100, dark);
    const QImage button = popUp->grab().toImage();
    EXPECT_EQ(qGray(button.pixel(6, button.height() / 2)) < 100, dark);
    popUp->hidePopup();
    window->closeWindow();
  }
}

TEST_F(WindowTest, ClosingTellsAScreenReader) {
  // The application's own strings.
  tv::Bundle* app = tv::Bundle::bundleWithPath(QDir(QStringLiteral(TV_APP_RESOURCES "/../..")).absolutePath());
  ASSERT_TRUE(app);
  tv::setMainBundleLocalizer([app](const QString& key, const QString& table) { return app->localizedString(key, {}, table); });
  // What assistive tools hear of: the role and name of each object that shows.
  std::vector<std::string> shown;
  tv::accessibility::setAnnouncementSink([&](QAccessibleEvent* event) {
    QAccessibleInterface* object = event->accessibleInterface();
    if (event->type() != QAccessible::ObjectShow || !object) return;
    const char* role = object->role() == QAccessible::Notification ? "notification" : "other";
    shown.push_back(role + (": " + object->text(QAccessible::Name).toStdString()));
  });
  const std::vector<std::string> closed{"notification: Window closed"};
  window->setWindowMode(0);
  window->openWindow();
  EXPECT_TRUE(shown.empty());
  window->openWindow();  // the item's second click
  ASSERT_FALSE(window->isVisible());
  EXPECT_EQ(shown, closed);
  shown.clear();
  window->setWindowMode(1);
  window->openWindow();
  window->closeWindow();
  EXPECT_EQ(shown, closed);
  tv::accessibility::setAnnouncementSink(nullptr);
  tv::setMainBundleLocalizer(nullptr);
}

// A see-through panel over any window: over black and over white behind,
// its faintest label reads at 4.5:1 against the tint beside it, and what
// lies behind shows through at no more than 1.1:1 where the compositor does
// not blur it.
TEST(VisualEffect, ThePanelReadsOverAnyWindowBehind) {
  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    VKMColor colours;
    colours.setWindowBackgroundStyle(dark ? 1 : 0);
    const QColor faintest = colours.windowTertiaryLabelColor();
    VKMVisualEffectView tint;
    tint.setAppearance(dark ? VKMVisualEffectView::Appearance::VibrantDark
                            : VKMVisualEffectView::Appearance::VibrantLight);
    tint.setTranslucent(true);
    tint.resize(20, 10);
    QColor under[2], text[2];
    for (int behind : {0, 1}) {
      QImage shot(tint.size(), QImage::Format_RGB32);
      shot.fill(behind ? Qt::white : Qt::black);
      tint.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
      QPainter(&shot).fillRect(QRect(0, 0, 10, 10), faintest);  // a glyph's inked pixels
      text[behind] = shot.pixelColor(5, 5);
      under[behind] = shot.pixelColor(15, 5);
    }
    EXPECT_LE(tv::wcag::contrastRatio(under[0], under[1]), 1.11);
    for (int a : {0, 1})
      for (int b : {0, 1}) EXPECT_GE(tv::wcag::contrastRatio(text[a], under[b]), 4.5) << a << b;
  }
}

TEST_F(WindowTest, ThePreferencesWindowClosesADropDownPanel) {
  window->setWindowMode(0);
  window->openWindow();
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("JNVKMPreferenceWindowDidOpen"));
  EXPECT_FALSE(window->isVisible());
  window->setWindowMode(1);
  window->openWindow();
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("JNVKMPreferenceWindowDidOpen"));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, RestoresASavedFrameAt270Points) {
  tv::UserDefaults::standard().setObject(QStringLiteral("NSWindow Frame com.x.a"), QStringLiteral("{{50, 60}, {400, 500}}"));
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  window->setWindowMode(1);
  controller->restoreWindowPosition();
  EXPECT_EQ(window->frame(), QRectF(50, 60, 270, 500));
  EXPECT_EQ(window->width(), 270);

  // The drop-down panel is never restored.
  auto other = std::make_unique<VKMWindowController>();
  ASSERT_TRUE(other->initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
  other->window()->setBundleIdentifier(QStringLiteral("com.x.a"));
  other->window()->setWindowMode(0);
  other->restoreWindowPosition();
  EXPECT_NE(other->window()->frame().topLeft(), QPointF(50, 60));
  EXPECT_NE(other->window()->height(), 500);
  other->cleanHouse();
}

TEST_F(WindowTest, AFrameBelowTheScreenIsNotAppliedByName) {
  tv::UserDefaults::standard().setObject(QStringLiteral("NSWindow Frame low"), QStringLiteral("{{10, 10}, {200, 100}}"));
  window->setWindowMode(2);
  // Moved below the screen (no frame we apply would be: the on-screen rule holds them).
  window->setGeometry(QRect(QPoint(0, int(VKMWindow::primaryQtGeometry().bottom()) + 500), QSize(200, 100)));
  ASSERT_LT(window->frame().y() + window->frame().height(), 0);
  EXPECT_FALSE(window->setFrameUsingName(QStringLiteral("low")));
  window->setFrame(QRectF(0, 100, 200, 100), false);
  EXPECT_TRUE(window->setFrameUsingName(QStringLiteral("low")));
  EXPECT_EQ(window->frame(), QRectF(10, 10, 200, 100));

  // A frame with a number too large to read is no frame, by name or restored:
  // the window stays where it is.
  tv::UserDefaults::standard().setObject(QStringLiteral("NSWindow Frame huge"),
                                         QStringLiteral("{{10, 1e999}, {200, 100}}"));
  EXPECT_FALSE(window->setFrameUsingName(QStringLiteral("huge")));
  window->setBundleIdentifier(QStringLiteral("huge"));
  window->restoreWindowPosition();
  EXPECT_EQ(window->frame(), QRectF(10, 10, 200, 100));
}

TEST_F(WindowTest, MultiScreenFrameMemory) {
  const QString key = QStringLiteral("mhExtraWindowFrame-com.x.a");
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  window->setWindowMode(1);
  window->setFrame(QRectF(100, 100, 270, 200), false);

  // One screen: never written.
  window->saveWindowPosition();
  EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico(key).isValid());

  // Two screens: written, and read back as the window's remembered frame.
  const QRectF primary = VKMWindow::primaryQtGeometry();
  const Screen first{VKMWindowPlacement::placementRect(primary, primary), VKMWindowPlacement::placementRect(primary, primary)};
  const Screen second{first.frame.translated(first.frame.width(), 0), first.frame.translated(first.frame.width(), 0)};
  QList<Screen> attached{first, second};
  VKMWindow::setScreenSource([&] { return attached; });
  window->saveWindowPosition();
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(key).toString(), "{{100, 100}, {270, 200}}");
  window->setFrame(QRectF(second.frame.x() + 50, 100, 270, 200), false);
  window->saveWindowPosition();
  const QString remembered = window->windowFrameString();

  // The second screen goes; the window system moves the window to the first.
  attached = {first};
  window->setFrame(QRectF(100, 100, 270, 200), false);
  window->screensConfigurationDidChange();
  EXPECT_EQ(window->frame().x(), 100);
  // It comes back: so does the window.
  attached = {first, second};
  window->loadExtraWindowFrame();
  EXPECT_EQ(window->windowFrameString(), remembered);
  EXPECT_EQ(window->frame().topLeft(), QPointF(second.frame.x() + 50, 100));
}

TEST_F(WindowTest, AClickRestoresAMinimisedWindow) {
  // Qt counts a minimised window as visible; the click must not take it for an open one.
  for (qint64 mode : {1, 2}) {
    window->setWindowMode(mode);
    window->openWindow();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized()) << mode;
    window->openWindow();
    EXPECT_TRUE(window->isVisible()) << mode;
    EXPECT_FALSE(window->isMinimized()) << mode;
    window->closeWindow();
  }
}

TEST_F(WindowTest, AnApplicationWindowShowsTheMainMenuBar) {
  tv::Menu main;
  auto* window_ = main.addItem(QStringLiteral("Window"), nullptr, {});
  window_->setSubmenu(new tv::Menu(QStringLiteral("Window")));
  window_->submenu()->addItem(QStringLiteral("Open Combined Window"), nullptr, {});
  auto* help = main.addItem(QStringLiteral("Help"), nullptr, {});
  help->setSubmenu(new tv::Menu(QStringLiteral("Help")));
  help->submenu()->addItem(QStringLiteral("Tally Vane Help"), nullptr, {});
  VKMWindowController::setMainMenu(&main);
  auto* panel = new tv::View(QRectF(0, 0, 270, 100));
  controller->setWindowContentView(panel);
  const int title = int(JNQWindowTitleBar::Height);
  const int top = 22;  // where the shown view starts without a menu bar

  window->setWindowMode(2);
  window->openWindow();
  QMenuBar* bar = controller->mainMenuBar();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(bar->isVisible());
  QStringList menus;
  for (QAction* a : bar->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"Window", "Help"}));
  const int h = bar->height();
  EXPECT_GT(h, 10);
  // Under the title bar, across the window; the panel under it, all of it shown.
  EXPECT_EQ(bar->mapTo(window, QPoint(0, 0)), QPoint(0, title));
  EXPECT_EQ(bar->width(), window->width());
  EXPECT_EQ(panel->mapTo(window, QPoint(0, 0)).y(), title + h);
  EXPECT_EQ(window->height(), 100 + title + h);
  // Its menus are the model's, made at each opening.
  QMenu* helpMenu = bar->actions().at(1)->menu();
  ASSERT_TRUE(helpMenu);
  emit helpMenu->aboutToShow();
  ASSERT_EQ(helpMenu->actions().size(), 1);
  EXPECT_EQ(helpMenu->actions().at(0)->text(), "Tally Vane Help");

  // Other modes have none.
  window->setWindowMode(1);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(panel->mapTo(window, QPoint(0, 0)).y(), top);
  EXPECT_EQ(window->height(), 100 + top);
  window->closeWindow();
  VKMWindowController::setMainMenu(nullptr);
}

TEST_F(WindowTest, OnlyTheUsersMovesAreRememberedForTheScreens) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  const QString key = QStringLiteral("mhExtraWindowFrame-com.x.a");
  const QRectF primary = VKMWindow::primaryQtGeometry();
  const Screen first{VKMWindowPlacement::placementRect(primary, primary), VKMWindowPlacement::placementRect(primary, primary)};
  const Screen second{first.frame.translated(first.frame.width(), 0), first.frame.translated(first.frame.width(), 0)};
  VKMWindow::setScreenSource([&] { return QList<Screen>{first, second}; });
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  window->setWindowMode(1);
  window->openWindow();
  ASSERT_TRUE(window->isVisible());

  // The window manager moves it (a screen went away): not remembered.
  window->move(40, 60);
  clock.advance(1.0);
  EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico(key).isValid());

  // The user drags it: remembered once the moves settle, where they ended.
  window->windowWillMove();
  window->move(50, 70);
  window->move(60, 80);
  EXPECT_EQ(window->windowFrameString(), VKMWindowPlacement::stringFromRect(window->frame()));
  clock.advance(1.0);
  EXPECT_FALSE(window->isWindowBeingManuallyMoved());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(key).toString(),
            VKMWindowPlacement::stringFromRect(window->frame()));
  const QString afterDrag = VKMUserDefaults::getValueFromThePrefDico(key).toString();

  // The drag has ended; a later move of the window manager is not the user's.
  window->move(200, 200);
  clock.advance(1.0);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(key).toString(), afterDrag);
  window->closeWindow();
  controller->cleanHouse();
  controller.reset();
}

// A drag across two screens moves the window in many steps: the settings are
// written once, when the moves settle, not at each step (each step wrote and
// read back the whole settings file on the main thread). What a drag held
// is written when the window goes before they settle, as at a quit; a save
// of the same setting by another meanwhile is newer and stands.
TEST_F(WindowTest, ADragAcrossTwoScreensIsWrittenOnceItSettles) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  const QString screensKey = QStringLiteral("mhExtraWindowFrame-com.x.a");
  const QString frameKey = QStringLiteral("NSWindow Frame com.x.a");
  const QRectF primary = VKMWindow::primaryQtGeometry();
  const Screen first{VKMWindowPlacement::placementRect(primary, primary), VKMWindowPlacement::placementRect(primary, primary)};
  const Screen second{first.frame.translated(first.frame.width(), 0), first.frame.translated(first.frame.width(), 0)};
  VKMWindow::setScreenSource([&] { return QList<Screen>{first, second}; });
  int groupWrites = 0, standardWrites = 0;
  tv::UserDefaults group = VKMUserDefaults::appUserDefaults();
  tv::UserDefaults standard = tv::UserDefaults::standard();
  group.setWriteObserver([&](const tv::UserDefaults::WriteOutcome&) { ++groupWrites; });
  standard.setWriteObserver([&](const tv::UserDefaults::WriteOutcome&) { ++standardWrites; });
  const auto stopCounting = qScopeGuard([&] {
    group.setWriteObserver({});
    standard.setWriteObserver({});
  });
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  window->setWindowMode(1);
  window->openWindow();
  ASSERT_TRUE(window->isVisible());
  clock.advance(1.0);
  groupWrites = standardWrites = 0;

  const auto drag = [&](int steps) {
    window->windowWillMove();
    const int width = int(primary.width());
    for (int i = 1; i <= steps; ++i) window->move(width / 2 + i * width / steps, 100 + i);
  };
  drag(40);
  EXPECT_EQ(groupWrites, 0) << "written during the drag";
  EXPECT_EQ(standardWrites, 0) << "written during the drag";
  EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico(screensKey).isValid());
  clock.advance(1.0);
  EXPECT_EQ(groupWrites, 1);
  EXPECT_EQ(standardWrites, 1);
  const QString settled = VKMWindowPlacement::stringFromRect(window->frame());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(screensKey).toString(), settled);
  EXPECT_EQ(tv::UserDefaults::standard().object(frameKey).toString(), settled);

  // Another saves the setting while a drag is held: the newer save stands.
  drag(10);
  VKMUserDefaults::appUserDefaults().setObject(screensKey, QStringLiteral("{{1, 2}, {270, 200}}"));
  clock.advance(1.0);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(screensKey).toString(), "{{1, 2}, {270, 200}}");

  // The window goes (a quit tears it down) before the moves settled: written.
  drag(10);
  const QString last = VKMWindowPlacement::stringFromRect(window->frame());
  groupWrites = standardWrites = 0;
  controller->cleanHouse();
  EXPECT_EQ(groupWrites, 1);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico(screensKey).toString(), last);
  EXPECT_EQ(tv::UserDefaults::standard().object(frameKey).toString(), last);
  controller.reset();
}

// Every change of the screens runs the restore, not only a screen plugged in
// or out: a window the window manager moved off a screen whose resolution
// dropped, or that moved away, returns to where the user left it once that
// place is on a screen again. (A change of resolution or arrangement was not
// heard.)
TEST_F(WindowTest, AChangeOfTheScreensBringsTheWindowBackToWhereTheUserLeftIt) {
  tvtest::OffscreenScreens display;
  if (!display.whyNot().isEmpty()) GTEST_SKIP() << display.whyNot().toStdString();
  const QList<tvtest::OffscreenScreens::Screen> before = display.screens();
  ASSERT_EQ(before.size(), 1);
  const QRect main = before[0].geometry;
  const QString name = QStringLiteral("second");
  const QRect right(main.right() + 1, main.top(), 1280, 800);
  display.set({before[0], {name, right}});
  ASSERT_TRUE(tvtest::waitFor([] { return QGuiApplication::screens().size() == 2; }));

  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  window->setBundleIdentifier(QStringLiteral("com.x.a"));
  window->setWindowMode(1);
  window->openWindow();
  ASSERT_TRUE(window->isVisible());
  // The user drags it onto the second screen.
  const QPoint left(right.left() + 300, 100);
  window->windowWillMove();
  window->move(left - QPoint(100, 0));
  window->move(left);
  clock.advance(1.0);
  ASSERT_FALSE(window->windowFrameString().isEmpty());

  const struct {
    const char* what;
    QRect away;  // the second screen as the change leaves it, off the window's place
  } changes[] = {
      {"a lower resolution", QRect(right.topLeft(), QSize(200, 150))},
      {"another arrangement", QRect(QPoint(main.left(), main.bottom() + 1), right.size())},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    display.set({before[0], {name, change.away}});
    tvtest::settle();
    // The window manager puts it on a screen it shows on.
    window->move(main.topLeft() + QPoint(20, 20));
    tvtest::settle();
    EXPECT_EQ(window->pos(), main.topLeft() + QPoint(20, 20)) << "the place is on no screen: it stays";
    // The screen comes back as it was: so does the window.
    display.set({before[0], {name, right}});
    EXPECT_TRUE(tvtest::waitFor([&] { return window->pos() == left; })) << "at " << window->pos().x() << ","
                                                                        << window->pos().y();
  }
  window->closeWindow();
}

}  // namespace

// A panel's content grows before the window is first shown: the title bar must
// still sit at the top of the content, not where the first height put it.
TEST_F(WindowTest, TheTitleBarStaysOnTopWhenTheContentGrowsBeforeShowing) {
  QWidget* content = controller->titleBar->parentWidget();
  ASSERT_TRUE(content);
  window->resize(270, 262);
  content->resize(270, 262);
  window->show();
  ASSERT_TRUE(tvtest::waitFor([&] { return controller->titleBar->isVisible(); }));
  EXPECT_EQ(controller->titleBar->geometry().top(), 0);
  content->resize(270, 300);
  EXPECT_EQ(controller->titleBar->geometry().top(), 0);
}
