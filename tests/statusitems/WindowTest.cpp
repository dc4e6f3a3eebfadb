// Module windows: the three modes, re-showing after a change of native window,
// the closing keys, the open/close toggle and the frame memory.
#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowController.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QKeyEvent>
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
    bool taskbarEntry;
  };
  const Case cases[] = {
      {0, false, false, 25, 1, 144, false, false}, {0, true, true, 25, 1, 144, false, false},
      {1, false, false, 0, 8, 134, true, false},   {1, true, true, 25, 9, 134, true, false},
      {2, false, false, 0, 0, 134, true, true},    {2, true, true, 25, 1, 134, true, true},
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
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ((flags & Qt::WindowType_Mask) == Qt::Window, c.taskbarEntry);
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
  EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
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
                        {Qt::Key_W, Qt::NoModifier, false},
                        {Qt::Key_Q, Qt::NoModifier, false}};
  window->setWindowMode(1);
  for (const Case& c : cases) {
    window->openWindow();
    ASSERT_TRUE(window->isVisible());
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QCoreApplication::sendEvent(window, &press);
    EXPECT_EQ(!window->isVisible(), c.closes) << c.key;
    if (window->isVisible()) window->closeWindow();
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
  window->setWindowMode(2);  // no constraint moves it back
  window->setFrame(QRectF(0, -500, 200, 100), false);
  EXPECT_FALSE(window->setFrameUsingName(QStringLiteral("low")));
  window->setFrame(QRectF(0, 100, 200, 100), false);
  EXPECT_TRUE(window->setFrameUsingName(QStringLiteral("low")));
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
  const Screen first{VKMWindowPlacement::designRect(primary, primary), VKMWindowPlacement::designRect(primary, primary)};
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
