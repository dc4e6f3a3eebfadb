// The about panel and its link buttons, the mini-icons they draw, the
// what's-new panels and the welcome tour.
#include "app/core/AppDelegate.h"
#include "app/core/HostBundle.h"
#include "app/core/HostApplication.h"
#include "app/core/VKMMainController.h"
#include "app/services/JNNewQuickTourCtrl.h"
#include "app/services/VKMPreferences.h"
#include "app/services/YRAboutButton.h"
#include "app/services/YRAboutButtonLayer.h"
#include "app/services/YRAboutView.h"
#include "app/services/YRFakeTitleBar.h"
#include "app/services/YRMiniIconsPaths.h"
#include "app/services/YRWebView.h"
#include "app/services/YRWhatNewControl.h"
#include "app/services/YRWhatNewWindow.h"
#include "platform/bundle/Workspace.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/View.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "tests/host/HostSupport.h"
#include "tests/support/TrayContrast.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using hosttest::HostTest;

// Records what the workspace is asked to open (through xdg-open).
class OpenedURLs {
 public:
  OpenedURLs() {
    tv::Workspace::shared().setLauncher([this](const QString&, const QStringList& arguments, const QString&) {
      urls << arguments;
      return true;
    });
  }
  ~OpenedURLs() { tv::Workspace::shared().setLauncher(nullptr); }
  QStringList urls;
};

bool hasXdgOpen() { return !QStandardPaths::findExecutable("xdg-open").isEmpty(); }

// A key stroke: the press, then the release of the key and of Ctrl held with
// it. `accepted`: whether the press was taken; `shownAfterPress`: whether the
// window was still shown between the press and the release.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The desktop's appearance forced dark or light (TALLYVANE_APPEARANCE), the
// palette following it as the application has it; both as they were after.
class ForcedAppearance {
 public:
  ForcedAppearance() : saved_(qgetenv("TALLYVANE_APPEARANCE")) {
    tv::Appearance::instance().setPaletteFollows(true);
  }
  ~ForcedAppearance() {
    tv::Appearance::instance().setPaletteFollows(false);
    if (saved_.isNull())
      qunsetenv("TALLYVANE_APPEARANCE");
    else
      qputenv("TALLYVANE_APPEARANCE", saved_);
    tv::Appearance::instance().refresh();
  }
  void set(bool dark) {
    qputenv("TALLYVANE_APPEARANCE", dark ? "dark" : "light");
    tv::Appearance::instance().refresh();
  }

 private:
  QByteArray saved_;
};

// Mini-icons.

TEST(MiniIcons, IndexesOutsideTheTableGiveNothing) {
  for (int32_t index : {-1, 24, 25, 1000, INT32_MIN, INT32_MAX}) EXPECT_FALSE(YRMiniIconsPaths::bezierPathFor(index)) << index;
  const std::set<int> evenOdd{1, 2, 3, 5, 8, 12, 14, 15, 16, 17, 23};
  for (int32_t index = 0; index < 24; ++index) {
    SCOPED_TRACE(index);
    const std::optional<YRBezierPath> path = YRMiniIconsPaths::bezierPathFor(index);
    ASSERT_TRUE(path);
    EXPECT_GT(path->elementCount(), 2);
    EXPECT_EQ(path->windingRule() == tv::BezierPath::WindingRule::EvenOdd, evenOdd.count(index) == 1);
    const QRectF box = path->bounds();
    EXPECT_GE(box.left(), 0);
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), 24);
    if (index == 11) {
      EXPECT_NEAR(box.right(), 25.96, 1e-9) << "the gear's triangle reaches past the box";
    } else {
      EXPECT_LE(box.right(), 24);
    }
    if (index >= 19 && index <= 22) {
      // Link glyphs sit inside the circle.
      EXPECT_GE(box.left(), 4);
      EXPECT_LE(box.right(), 20);
      EXPECT_GE(box.top(), 5);
      EXPECT_LE(box.bottom(), 19.6);
    }
  }
  EXPECT_EQ(YRMiniIconsPaths::bezierPathFor(0)->elements().front().points[0],
            YRMiniIconsPaths::bezierPathForWinterTime().elements().front().points[0]);
  EXPECT_EQ(YRMiniIconsPaths::bezierPathFor(23)->elementCount(), YRMiniIconsPaths::bezierPathForAnchor().elementCount());
}

TEST(MiniIcons, TheCircleFillsTheBoxAndEveryCallIsANewPath) {
  EXPECT_EQ(YRMiniIconsPaths::bezierPathFor(18)->bounds(), QRectF(0, 0, 24, 24));
  YRBezierPath a = *YRMiniIconsPaths::bezierPathFor(19);
  const YRBezierPath b = *YRMiniIconsPaths::bezierPathFor(19);
  const QRectF before = b.bounds();
  a.transformScaleXBy(2, 2);
  EXPECT_EQ(b.bounds(), before);
  EXPECT_EQ(YRMiniIconsPaths::bezierPathFor(19)->bounds(), before);
  EXPECT_NEAR(a.bounds().width(), 2 * before.width(), 1e-9);
}

// The about panel.

TEST(AboutView, VersionTextHasNoSpaceBeforeTheBuild) {
  EXPECT_EQ(YRAboutView::versionText("2.5", "307"), "version 2.5(307)");
  EXPECT_EQ(YRAboutView::versionText("1.0", "100"), "version 1.0(100)");
  EXPECT_EQ(YRAboutView::actionForTag(200), "actionFacebook:");
  EXPECT_EQ(YRAboutView::actionForTag(201), "actionTwitter:");
  EXPECT_EQ(YRAboutView::actionForTag(202), "actionMoreApps:");
  EXPECT_EQ(YRAboutView::actionForTag(203), "actionRateAppStore:");
  EXPECT_TRUE(YRAboutView::actionForTag(204).isEmpty());
}

TEST(AboutButton, TagsChooseTheGlyphs) {
  for (qint64 tag : {200, 201, 202, 203}) {
    YRAboutButton button(tag);
    EXPECT_TRUE(button.showsGlyph());
    EXPECT_EQ(button.socialLayer()->iconPath(), tag - 181);
    EXPECT_EQ(button.circleLayer()->iconPath(), 18);
  }
  YRAboutButton other(199);
  EXPECT_FALSE(other.showsGlyph());
}

QColor pixel(const QImage& image, double x, double y) {
  return image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
}

void expectColor(const QColor& got, const QColor& want, int alpha = 255) {
  SCOPED_TRACE(got.name(QColor::HexArgb).toStdString());
  EXPECT_NEAR(got.red(), want.red(), 2);
  EXPECT_NEAR(got.green(), want.green(), 2);
  EXPECT_NEAR(got.blue(), want.blue(), 2);
  EXPECT_NEAR(got.alpha(), alpha, 3);
}

TEST(AboutButton, DrawsTheBodyTheUprightWhiteGlyphAndFades) {
  YRAboutButton button(200);  // the f
  button.resize(32, 32);
  button.show();
  QImage image = tv::renderToImage(&button, 1).convertToFormat(QImage::Format_ARGB32);
  expectColor(pixel(image, 4, 16), YRAboutButton::normalColor());
  // The f's stem (units x 10 to 13, y 6 to 12) and its hook at the top right.
  expectColor(pixel(image, 15.5, 20), Qt::white);
  expectColor(pixel(image, 19.5, 7.5), Qt::white);
  expectColor(pixel(image, 19.5, 24.5), YRAboutButton::normalColor());
  EXPECT_EQ(pixel(image, 0.5, 0.5).alpha(), 0) << "outside the circle";

  button.mouseEntered();
  image = tv::renderToImage(&button, 1).convertToFormat(QImage::Format_ARGB32);
  expectColor(pixel(image, 4, 16), YRAboutButton::pointerInsideColor());
  expectColor(pixel(image, 15.5, 20), Qt::white);
  button.mouseExited();

  button.setDown(true);
  EXPECT_DOUBLE_EQ(button.alphaValue(), 0.7);
  image = tv::renderToImage(&button, 1).convertToFormat(QImage::Format_ARGB32);
  expectColor(pixel(image, 4, 16), YRAboutButton::normalColor(), 178);
  expectColor(pixel(image, 15.5, 20), Qt::white, 178);
  button.setDown(false);
  EXPECT_DOUBLE_EQ(button.alphaValue(), 1.0);
}

TEST(AboutButton, ResizingRebuildsFromAFreshPath) {
  YRAboutButton button(201);
  button.show();
  button.resize(32, 32);
  EXPECT_EQ(button.circleLayer()->path().bounds(), QRectF(0, 0, 32, 32));
  const QRectF glyph32 = button.socialLayer()->path().bounds();
  button.resize(48, 48);
  EXPECT_EQ(button.circleLayer()->path().bounds(), QRectF(0, 0, 48, 48));
  const QRectF glyph48 = button.socialLayer()->path().bounds();
  EXPECT_NEAR(glyph48.width(), glyph32.width() * 1.5, 1e-6);
  EXPECT_NEAR(glyph48.left(), glyph32.left() * 1.5, 1e-6);
  button.resize(32, 32);
  EXPECT_NEAR(button.socialLayer()->path().bounds().width(), glyph32.width(), 1e-6);
}

TEST(AboutButtonLayer, TheFlipMapsXToTheOtherEdge) {
  YRAboutButtonLayer layer;
  layer.setBounds(QRectF(0, 0, 48, 48));
  layer.setIconPath(16);  // the triangle: (7, 4), (19, 12), (7, 20)
  EXPECT_EQ(layer.path().elementAt(0).points[0], QPointF(14, 8));
  layer.setIsHorizontalFlipped(true);
  EXPECT_EQ(layer.path().elementAt(0).points[0], QPointF(48 - 14, 8));
  EXPECT_EQ(layer.path().elementAt(1).points[0], QPointF(48 - 38, 24));
  layer.setIconPath(18);  // the circle: x 24 lands on 0, x 0 on 48
  EXPECT_EQ(layer.path().elementAt(0).points[0], QPointF(0, 24));
  EXPECT_EQ(layer.path().elementAt(2).points[2], QPointF(48, 24));
  EXPECT_EQ(layer.path().bounds(), QRectF(0, 0, 48, 48));
  // An index without a glyph keeps the path.
  layer.setIconPath(99);
  EXPECT_EQ(layer.iconPath(), 99);
  EXPECT_EQ(layer.path().bounds(), QRectF(0, 0, 48, 48));
}

class About : public HostTest {
 protected:
  std::unique_ptr<HostApplication> launch() {
    auto app = std::make_unique<HostApplication>();
    app->start({});
    return app;
  }
  void addResources() {
    const QString resources = appContents() + "/Resources";
    QDir().mkpath(resources);
    for (const char* name : {"AppIcon-1016.png", "about_bckg_bs.png", "credits.html", "whatsnew.html", "keyboardshortcuts.html"})
      QFile::copy(tvtest::buildDir() + "/Tally Vane.app/Contents/Resources/" + name, resources + "/" + name);
  }
};

TEST_F(About, ThePanelShowsTheVersionThePicturesAndOpensEachLink) {
  makeAppBundle("307");
  addResources();
  auto app = launch();
  VKMPreferences* preferences = app->preferences();
  auto* about = qobject_cast<YRAboutView*>(preferences->aboutView());
  ASSERT_TRUE(about);
  EXPECT_EQ(about->labelVersion()->text(), "version 3.0.0(307)");
  EXPECT_FALSE(about->icon()->pixmap().isNull());
  EXPECT_FALSE(about->backgroundimage()->pixmap().isNull());
  // Spoken names: the preferences window's labels go to the buttons 200 to 202.
  EXPECT_EQ(about->buttonForTag(200)->accessibleName(), host::localized("AccessPrefFacebookBtn"));
  EXPECT_EQ(about->buttonForTag(201)->accessibleName(), host::localized("AccessPrefTwitterBtn"));
  EXPECT_EQ(about->buttonForTag(202)->accessibleName(), host::localized("AccessPrefMoreAppsBtn"));
  // Shown in a window, the panel draws its buttons in the body colour.
  preferences->showAboutMenu();
  YRAboutButton* like = about->buttonForTag(200);
  const QImage image = tv::renderToImage(about, 1).convertToFormat(QImage::Format_ARGB32);
  expectColor(image.pixelColor(like->geometry().topLeft() + QPoint(4, 16)), YRAboutButton::normalColor());

  if (!hasXdgOpen()) GTEST_SKIP() << "xdg-open is not installed";
  OpenedURLs opened;
  for (qint64 tag : {200, 201, 202, 203}) about->buttonForTag(tag)->click();
  EXPECT_EQ(opened.urls, (QStringList{VKMMainController::addressForAction("actionFacebook:"),
                                      VKMMainController::addressForAction("actionTwitter:"),
                                      VKMMainController::addressForAction("actionMoreApps:"),
                                      VKMMainController::addressForAction("actionRateAppStore:")}));
}

TEST_F(About, MissingPicturesLeaveTheViewsEmpty) {
  makeAppBundle();
  YRAboutView view;
  view.awakeFromNib();
  EXPECT_EQ(view.labelVersion()->text(), "version 3.0.0(30000)");
  EXPECT_TRUE(view.icon()->pixmap().isNull());
  EXPECT_TRUE(view.backgroundimage()->pixmap().isNull());
}

// What's-new panels.

TEST(FakeTitleBar, TheDragStopsWithTheBarAtTheScreensTop) {
  const QRectF screen(0, 0, 1920, 1080);
  struct Case {
    QPointF pointer, offset, origin;
  };
  const Case cases[] = {
      {{500, 700}, {100, 580}, {400, 120}},    // free
      {{500, 1100}, {100, 20}, {400, 1030}},   // the bar's top would leave the screen
      {{500, 1060}, {100, 10}, {400, 1030}},   // exactly at the limit after lowering
      {{500, 1079}, {100, 600}, {400, 479}},   // a low offset keeps the window under
      {{-50, -300}, {10, 10}, {-60, -310}},    // nothing stops it downwards or sideways
  };
  for (const Case& c : cases)
    EXPECT_EQ(YRFakeTitleBar::draggedOrigin(c.pointer, c.offset, 50, screen), c.origin) << c.pointer.x() << "," << c.pointer.y();
  // A screen above the primary one.
  EXPECT_EQ(YRFakeTitleBar::draggedOrigin({0, 2500}, {0, 0}, 50, QRectF(0, 1080, 1920, 1200)), QPointF(0, 2230));
}

TEST_F(About, PanelsOpenOncePerTagAndComeBackCentredAfterClosing) {
  makeAppBundle();
  addResources();
  YRWhatNewControl control;
  struct Case {
    qint64 tag;
    QSize size;
    bool page;
  };
  const Case cases[] = {{300, {400, 600}, true}, {301, {700, 600}, true}, {302, {700, 600}, true}, {400, {400, 600}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    control.openPanelForTag(c.tag);
    YRWhatNewWindow* panel = control.panelForTag(c.tag);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), c.size);
    ASSERT_TRUE(panel->webview());
    EXPECT_EQ(panel->webview()->geometry(), QRect(QPoint(0, 0), c.size));
    EXPECT_EQ(panel->faketitlebar()->geometry(), QRect(0, 0, c.size.width(), 50));
    EXPECT_EQ(panel->webview()->toPlainText().isEmpty(), !c.page);
  }
  for (qint64 tag : {0, 299, 303, 401, -300}) {
    control.openPanelForTag(tag);
    EXPECT_FALSE(control.panelForTag(tag)) << tag;
  }

  // Opening again keeps the panel, with one web view of fresh content.
  YRWhatNewWindow* whatsNew = control.panelForTag(301);
  QPointer<YRWebView> firstView = whatsNew->webview();
  control.openPanelForTag(301);
  flushDeletes();
  EXPECT_EQ(control.panelForTag(301), whatsNew);
  EXPECT_FALSE(firstView);
  EXPECT_EQ(whatsNew->findChildren<YRWebView*>().size(), 1);

  // Closing forgets it; the next one is new and centred again.
  YRWhatNewWindow* shortcuts = control.panelForTag(300);
  QPointer<YRWhatNewWindow> closed(shortcuts);
  shortcuts->move(10, 10);
  shortcuts->close();
  EXPECT_FALSE(control.panelForTag(300));
  flushDeletes();
  EXPECT_FALSE(closed);
  control.openPanelForTag(300);
  YRWhatNewWindow* again = control.panelForTag(300);
  ASSERT_TRUE(again);
  const QRect area = again->screen()->availableGeometry();
  EXPECT_NEAR(again->frameGeometry().center().x(), area.center().x(), 2);
  EXPECT_NEAR(again->frameGeometry().center().y(), area.center().y(), 2);
}

TEST_F(About, LinksGoToTheBrowserAndThePageStays) {
  if (!hasXdgOpen()) GTEST_SKIP() << "xdg-open is not installed";
  makeAppBundle();
  addResources();
  YRWhatNewControl control;
  control.openPanelForTag(302);
  YRWebView* view = control.panelForTag(302)->webview();
  const QUrl page = view->source();
  ASSERT_TRUE(page.isLocalFile());
  OpenedURLs opened;
  emit view->anchorClicked(QUrl("https://www.qt.io/"));
  emit view->anchorClicked(QUrl("whatsnew.html"));  // relative to the page
  EXPECT_EQ(opened.urls, (QStringList{"https://www.qt.io/", QFileInfo(page.toLocalFile()).path() + "/whatsnew.html"}));
  EXPECT_EQ(view->source(), page);
}

TEST_F(About, AMissingPageLeavesThePanelBlank) {
  makeAppBundle();  // no resources
  YRWhatNewControl control;
  control.openPanelForTag(301);
  ASSERT_TRUE(control.panelForTag(301));
  EXPECT_TRUE(control.panelForTag(301)->webview()->toPlainText().isEmpty());
  EXPECT_TRUE(YRWhatNewWindow::pageForTag(301).isEmpty());
}

// A screen reader names a panel and its page by the panel's title, not by
// what kind of thing they are.
TEST_F(About, PanelsAndTheirPagesAreNamedByTheTitle) {
  makeAppBundle();
  addResources();
  YRWhatNewControl control;
  const std::pair<qint64, QString> cases[] = {
      {300, "Keyboard Shortcuts"}, {301, "What's New"}, {302, "Credits"}, {400, "Tally Vane"}};
  for (const auto& [tag, title] : cases) {
    SCOPED_TRACE(tag);
    control.openPanelForTag(tag);
    YRWhatNewWindow* panel = control.panelForTag(tag);
    ASSERT_TRUE(panel && panel->webview());
    EXPECT_EQ(panel->windowTitle(), title);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(panel);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(panel->webview());
    ASSERT_TRUE(window && page);
    EXPECT_EQ(window->text(QAccessible::Name), title);
    EXPECT_EQ(page->text(QAccessible::Name), title);
    EXPECT_EQ(panel->property("accessibilityRole").toString(), "AXGroup");
  }
}

// The welcome tour.

TEST_F(About, TheTourClosesOnEscapeAndCtrlWOnly) {
  makeAppBundle();
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool closes, accepted;
  };
  const Case cases[] = {
      {"W alone is swallowed", Qt::Key_W, Qt::NoModifier, false, true},
      {"another key passes on", Qt::Key_A, Qt::NoModifier, false, false},
      {"Ctrl+Q passes on", Qt::Key_Q, Qt::ControlModifier, false, false},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, true, true},
      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true, true},
      {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, true, true},
      {"Ctrl+Alt+W", Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, true, true},
      {"Shift+W is swallowed", Qt::Key_W, Qt::ShiftModifier, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JNNewQuickTourCtrl tour;
    tour.window()->show();
    const tvtest::KeyStroke stroke = tvtest::strikeKey(tour.window(), c.key, c.modifiers);
    EXPECT_TRUE(stroke.shownAfterPress);  // it closes when the keys are let go
    EXPECT_EQ(tour.window()->isVisible(), !c.closes);
    EXPECT_EQ(stroke.pressAccepted, c.accepted);
  }
}

// The tour is drawn in one appearance, whole: its window, its buttons and
// their texts dark in dark mode and light otherwise, whether it was made so
// (a first start in dark mode) or the desktop switched while it was open.
TEST_F(About, TheTourFollowsTheAppearanceWhole) {
  makeAppBundle();
  ForcedAppearance appearance;
  const auto setDark = [&](bool dark) { appearance.set(dark); };
  struct Look {
    QColor window, button;
    double buttonText;
  };
  const auto look = [](JNNewQuickTourCtrl& tour) {
    const QImage image = tv::renderToImage(tour.window(), 1);
    const QRect r = tour.buttonForAction("actionReleaseNotes:")->geometry();
    // The face left of the centred title, and the title's contrast with it.
    const QColor face = image.pixelColor(r.left() + 5, r.center().y());
    return Look{image.pixelColor(4, 4), face, tvtest::glyphContrast(image.copy(r.adjusted(3, 3, -3, -3)), face)};
  };
  for (const bool first : {true, false}) {
    setDark(first);
    JNNewQuickTourCtrl tour;
    tour.window()->show();
    for (const bool dark : {first, !first}) {
      SCOPED_TRACE(testing::Message() << "made " << (first ? "dark" : "light") << ", now " << (dark ? "dark" : "light"));
      setDark(dark);
      const Look l = look(tour);
      EXPECT_EQ(tv::Appearance::isDarkColor(l.window), dark) << l.window.name().toStdString();
      EXPECT_EQ(tv::Appearance::isDarkColor(l.button), dark) << l.button.name().toStdString();
      if (!dark) {
        EXPECT_EQ(l.window, QColor(Qt::white));
      }
      EXPECT_GE(l.buttonText, 3.0);
    }
  }
}

// Where a page's layout put a run of its text (`length` characters from
// `position`, within one block), in the panel's pixels as it is shown now:
// one rectangle per line it takes.
std::vector<QRect> textInPanel(YRWhatNewWindow* panel, int position, int length) {
  YRWebView* view = panel->webview();
  const QTextBlock block = view->document()->findBlock(position);
  const QTextLayout* layout = block.layout();
  // The block's lines are placed relative to its layout's position in its frame.
  const QPointF origin =
      layout->position() +
      view->document()->documentLayout()->frameBoundingRect(view->document()->frameAt(position)).topLeft();
  const QPoint shown = view->viewport()->mapTo(panel, QPoint(-view->horizontalScrollBar()->value(),
                                                             -view->verticalScrollBar()->value()));
  const QString text = block.text();
  const int from = position - block.position(), to = from + length;
  std::vector<QRect> out;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    int start = std::max(from, line.textStart()), end = std::min(to, line.textStart() + line.textLength());
    // Spaces and line breaks draw nothing: a line of them is no line of text.
    while (start < end && text.at(start).isSpace()) ++start;
    while (end > start && text.at(end - 1).isSpace()) --end;
    if (start >= end) continue;
    const double x1 = line.cursorToX(start), x2 = line.cursorToX(end);
    const QRectF r(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
    out.push_back(r.translated(origin).toAlignedRect().translated(shown));
  }
  return out;
}

// The what's-new panels take the desktop's appearance as the preferences do:
// they stayed white, their text dark, in dark mode. Made in one appearance
// and switched while open, their page is drawn in the other's colours, its
// text, quieter lines and links all readable. Each is read where the page's
// own layout put it, scrolled into view when the fonts make the page long.
TEST_F(About, WhatsNewPanelsFollowTheAppearance) {
  makeAppBundle();
  addResources();
  ForcedAppearance appearance;
  const auto setDark = [&](bool dark) { appearance.set(dark); };
  for (const bool first : {true, false}) {
    setDark(first);
    YRWhatNewControl control;
    control.openPanelForTag(301);
    YRWhatNewWindow* panel = control.panelForTag(301);
    ASSERT_TRUE(panel && panel->webview());
    YRWebView* view = panel->webview();
    for (const bool dark : {first, !first}) {
      SCOPED_TRACE(testing::Message() << "made " << (first ? "dark" : "light") << ", now " << (dark ? "dark" : "light"));
      setDark(dark);
      ASSERT_TRUE(tvtest::waitFor([&] {
        return tv::Appearance::isDarkColor(view->palette().color(QPalette::Base)) == dark;
      }));
      // What to read: the heading, the quieter lead under it, and in the last
      // paragraph its quieter words and each link, found in the document.
      struct Run {
        std::string what;
        int position, length;
      };
      std::vector<Run> runs;
      const QTextDocument* page = view->document();
      for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed().isEmpty()) continue;
        if (block.blockFormat().headingLevel() == 1 && runs.empty()) {
          runs.push_back({"heading", block.position(), block.length() - 1});
        } else if (runs.size() == 1) {
          runs.push_back({"lead", block.position(), block.length() - 1});
        }
      }
      QTextBlock last;
      for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
          if (it.fragment().charFormat().isAnchor()) last = block;
      ASSERT_TRUE(last.isValid()) << "no link on the page";
      for (auto it = last.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text().trimmed().isEmpty()) continue;
        const bool link = f.charFormat().isAnchor();
        if (!link && std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.what == "closing words"; }))
          continue;
        runs.push_back({link ? "link " + f.text().toStdString() : "closing words", f.position(), f.length()});
      }
      ASSERT_EQ(runs.size(), 5u) << "a heading, a lead, closing words and two links";
      for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const QTextBlock block = page->findBlock(run.position);
        const QRectF inPage = page->documentLayout()->blockBoundingRect(block);
        QScrollBar* scroll = view->verticalScrollBar();
        if (inPage.top() < scroll->value() || inPage.bottom() > scroll->value() + view->viewport()->height())
          scroll->setValue(int(inPage.top()) - int(YRFakeTitleBar::kHeight));
        const QImage image = tv::renderToImage(panel, 1);
        // The page's ground: its right margin, beside the run's first line.
        const std::vector<QRect> lines = textInPanel(panel, run.position, run.length);
        ASSERT_FALSE(lines.empty());
        const QRect shown = QRect(view->viewport()->mapTo(panel, QPoint()), view->viewport()->size()) & image.rect();
        const QColor ground = image.pixelColor(shown.right() - 4, lines.front().center().y());
        EXPECT_EQ(tv::Appearance::isDarkColor(ground), dark) << ground.name().toStdString();
        for (const QRect& line : lines) {
          ASSERT_TRUE(shown.contains(line)) << line.x() << "," << line.y() << " " << line.width() << "x" << line.height();
          const double contrast = tvtest::glyphContrast(image.copy(line), ground);
          EXPECT_GE(contrast, 4.5) << line.y();
        }
      }
    }
  }
}

// The tour says what a click on an item does in the tray at hand: on GNOME's
// a click opens the menu, whose first entry opens the panel.
TEST_F(About, TheTourSaysWhatAClickDoesInThisTray) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  makeAppBundle();
  struct Case {
    const char* process;
    const char* says;
    const char* never;
  };
  const Case cases[] = {
      {"gnome-shell", "Click an item for its menu: its first entry opens the item's panel", "Click an item to open"},
      {"lxqt-panel", "Click an item to open its panel", "first entry"},
      {"kded5", "Click an item to open its panel", "first entry"},
      {"", "Click an item to open its panel", "first entry"},  // the strip: its clicks open panels
  };
  tv::StatusBar* bar = tv::StatusBar::systemStatusBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process);
    if (*c.process) {
      auto* sni = new tv::SniPresenter;
      sni->setTrayHost(tv::TrayHost::forProcess(QString::fromLatin1(c.process)));
      bar->setPresenter(sni);
    } else {
      bar->setPresenter(tv::StatusBar::createPresenter(QStringLiteral("strip")));
    }
    JNNewQuickTourCtrl tour;
    auto* text = tour.window()->findChild<QLabel*>(QStringLiteral("welcomeText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(QLatin1String(c.says))) << text->text().toStdString();
    EXPECT_FALSE(text->text().contains(QLatin1String(c.never))) << text->text().toStdString();
  }
  bar->setPresenter(new tv::HeadlessPresenter);
}

TEST_F(About, AFirstLaunchShowsTheTourWhichGoesOnlyWithItsOwnWindow) {
  makeAppBundle();
  auto app = launch();
  QPointer<JNNewQuickTourCtrl> tour = app->delegate()->theWelcomeScreen();
  ASSERT_TRUE(tour);
  EXPECT_TRUE(tour->window()->isVisible());
  EXPECT_FALSE(tour->buttonForAction("actionOpenVideoPanel:")->isVisibleTo(tour->window())) << "no video address";
  EXPECT_TRUE(tour->buttonForAction("actionCustomerSupport:")->isVisibleTo(tour->window()));

  // Its what's-new button opens the panel.
  tour->buttonForAction("actionReleaseNotes:")->click();
  ASSERT_TRUE(app->whatsNew()->panelForTag(301));
  // Closing another window leaves the tour.
  app->whatsNew()->panelForTag(301)->close();
  QWidget other;
  other.show();
  other.close();
  flushDeletes();
  EXPECT_EQ(app->delegate()->theWelcomeScreen(), tour.data());

  if (hasXdgOpen()) {
    OpenedURLs opened;
    tour->buttonForAction("actionCustomerSupport:")->click();
    tour->buttonForAction("actionTwitter:")->click();
    EXPECT_EQ(opened.urls, (QStringList{VKMMainController::addressForAction("actionCustomerSupport:"),
                                        VKMMainController::addressForAction("actionTwitter:")}));
  }

  tvtest::strikeKey(tour->window(), Qt::Key_Escape);
  EXPECT_EQ(app->delegate()->theWelcomeScreen(), nullptr);
  flushDeletes();
  EXPECT_FALSE(tour);
}

}  // namespace
