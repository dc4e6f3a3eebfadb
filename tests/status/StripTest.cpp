// The strip window, rendered offscreen: items side by side at their real widths,
// clicks turned into the point under the item.
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QScreen>
#include <QHelpEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include "platform/gui/Appearance.h"
#include "platform/status/StripPresenter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayContrast.h"

namespace {

QImage solid(QSize size, qreal ratio, QColor colour) {
  QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
  img.fill(colour);
  img.setDevicePixelRatio(ratio);
  return img;
}

struct Items {
  tv::StatusItem first{30}, second{50}, third{20};
  Items() {
    first.setRenderer([](qreal r) { return solid(QSize(30, 22), r, Qt::red); });
    second.setRenderer([](qreal r) { return solid(QSize(50, 22), r, Qt::green); });
    third.setRenderer([](qreal r) { return solid(QSize(20, 22), r, Qt::blue); });
  }
};

TEST(StripPresenter, HoldsTheItemsAtTheirWidthsNewestOnTheLeft) {
  Items items;
  tv::StripPresenter strip;
  strip.addItem(&items.first);
  strip.addItem(&items.second);
  strip.addItem(&items.third);
  const int m = tv::StripPresenter::Margin, s = tv::StripPresenter::Spacing;
  EXPECT_EQ(strip.itemRect(&items.third), QRect(m, 0, 20, 22));
  EXPECT_EQ(strip.itemRect(&items.second), QRect(m + 20 + s, 0, 50, 22));
  EXPECT_EQ(strip.itemRect(&items.first), QRect(m + 20 + s + 50 + s, 0, 30, 22));
  QWidget* window = strip.window();
  EXPECT_EQ(window->size(), QSize(m + 20 + s + 50 + s + 30 + m, 22));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  // At the top right of the primary screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window->geometry().top(), screen.top());
  EXPECT_EQ(window->geometry().right(), screen.right());

  const QImage shot = window->grab().toImage();
  EXPECT_EQ(shot.pixelColor(m + 10, 11), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(m + 20 + s + 49, 11), QColor(Qt::green));
  EXPECT_EQ(shot.pixelColor(m + 20 + s + 50 + s + 1, 11), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(m + 20 + 1, 11), tv::StripPresenter::backgroundColor(tv::Appearance::instance().isDark()));

  // A length change or a hidden item lays the strip out again.
  items.second.setLength(10);
  EXPECT_EQ(strip.itemRect(&items.first).left(), m + 20 + s + 10 + s);
  items.third.setVisible(false);
  EXPECT_TRUE(strip.itemRect(&items.third).isEmpty());
  EXPECT_EQ(strip.itemRect(&items.second).left(), m);
  EXPECT_EQ(strip.shownItems(), (QList<tv::StatusItem*>{&items.second, &items.first}));
  // Items stand by their order: one moved before the others goes to the right end.
  items.second.setOrder(-1);
  EXPECT_EQ(strip.shownItems(), (QList<tv::StatusItem*>{&items.first, &items.second}));
  EXPECT_EQ(strip.itemRect(&items.second).left(), m + 30 + s);
}

TEST(StripPresenter, ClicksGiveThePointUnderTheItem) {
  Items items;
  tv::StripPresenter strip;
  strip.addItem(&items.first);
  strip.addItem(&items.second);
  QPoint clicked, menu;
  items.first.setClickHandler([&](const QPoint& p) { clicked = p; });
  items.first.setMenuHandler([&](const QPoint& p) { menu = p; });
  int secondClicks = 0;
  items.second.setClickHandler([&](const QPoint&) { ++secondClicks; });

  QWidget* window = strip.window();
  const QRect r = strip.itemRect(&items.first);
  QTest::mouseClick(window, Qt::LeftButton, {}, r.center());
  const QRect frame = strip.itemFrame(&items.first);
  EXPECT_EQ(frame, QRect(window->mapToGlobal(r.topLeft()), r.size()));
  EXPECT_EQ(clicked, QPoint(frame.center().x(), frame.bottom() + 1));
  EXPECT_EQ(items.first.frame(), frame);
  QTest::mouseClick(window, Qt::RightButton, {}, r.center());
  EXPECT_EQ(menu, QPoint(frame.left(), frame.bottom() + 1));
  EXPECT_EQ(secondClicks, 0);

  // The margin belongs to no item.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, 5));
  EXPECT_EQ(secondClicks, 0);

  // With no item left the strip goes away.
  strip.removeItem(&items.first);
  strip.removeItem(&items.second);
  EXPECT_FALSE(window->isVisible());
}

// A panel opened without a click (a hot key, a second start) hangs under its
// item: the strip tells every item its place as it lays them out, the same a
// click would give, and again when the strip grows.
TEST(StripPresenter, EveryItemKnowsItsPlaceWithoutAClick) {
  Items items;
  tv::StripPresenter strip;
  strip.addItem(&items.first);
  const QRect alone = strip.itemFrame(&items.first);
  EXPECT_EQ(items.first.frame(), alone);
  EXPECT_EQ(items.first.anchorPoint(), QPoint(alone.center().x(), alone.bottom() + 1));
  EXPECT_TRUE(items.first.isFrameExact());

  // A newer item goes left of it; the strip grows to the left and the places follow.
  strip.addItem(&items.second);
  for (tv::StatusItem* item : {&items.first, &items.second}) {
    const QRect frame = strip.itemFrame(item);
    EXPECT_EQ(item->frame(), frame);
    EXPECT_EQ(item->anchorPoint(), QPoint(frame.center().x(), frame.bottom() + 1));
  }
  EXPECT_LT(items.second.frame().right(), items.first.frame().left());

  // Off the strip, the item knows no place.
  strip.removeItem(&items.second);
  EXPECT_TRUE(items.second.anchorPoint().isNull());
}

TEST(StripPresenter, RepaintsOnlyOnARealChange) {
  tv::StatusItem item(20);
  int renders = 0;
  QColor colour = Qt::red;
  item.setRenderer([&](qreal r) {
    ++renders;
    return solid(QSize(20, 22), r, colour);
  });
  tv::StripPresenter strip;
  strip.addItem(&item);
  strip.window()->grab();
  colour = Qt::blue;
  item.setNeedsDisplay();
  tvtest::settle();
  const QImage shot = strip.window()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(tv::StripPresenter::Margin + 5, 5), QColor(Qt::blue));
  // Painting the window again reuses the rendered image.
  const int before = renders;
  strip.window()->grab();
  EXPECT_EQ(renders, before);
}

TEST(StripPresenter, IsADockWindowUnderTopPanelsThatReadsInBothAppearances) {
  tv::StripPresenter strip;
  QWidget* window = strip.window();
  // A dock window (the X11 type is set on the native window before it is mapped).
  EXPECT_TRUE(window->testAttribute(Qt::WA_X11NetWmWindowTypeDock));
  EXPECT_NE(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(window->testAttribute(Qt::WA_WState_Created));
  // The top right corner of the usable area: under a top panel, on any screen.
  EXPECT_EQ(tv::StripPresenter::placeIn(QRect(0, 28, 1280, 772), QSize(100, 22)), QPoint(1180, 28));
  EXPECT_EQ(tv::StripPresenter::placeIn(QRect(-1280, 0, 1280, 1024), QSize(100, 22)), QPoint(-100, 0));

  // Its background follows the appearance, so the glyphs drawn for it read.
  Items items;
  strip.addItem(&items.first);
  const QByteArray saved = qgetenv("TALLYVANE_APPEARANCE");
  for (bool dark : {true, false}) {
    qputenv("TALLYVANE_APPEARANCE", dark ? "dark" : "light");
    tv::Appearance::instance().refresh();
    const QColor background = window->grab().toImage().pixelColor(1, 11);
    EXPECT_EQ(background, tv::StripPresenter::backgroundColor(dark));
    EXPECT_EQ(tv::Appearance::isDarkColor(background), dark);
  }
  if (saved.isNull())
    qunsetenv("TALLYVANE_APPEARANCE");
  else
    qputenv("TALLYVANE_APPEARANCE", saved);
  tv::Appearance::instance().refresh();
}

// What the items draw keeps a contrast of 3 with the strip's background in
// either appearance, as on a tray's panel: a user's colours that do not
// suit it, greyed glyphs, the alert red.
TEST(StripPresenter, WhatTheItemsDrawReadsOnItsBackground) {
  const QByteArray saved = qgetenv("TALLYVANE_APPEARANCE");
  const struct {
    const char* name;
    bool dark;
    QColor ink;
  } cases[] = {{"a chosen white arrow", false, Qt::white},
               {"a chosen yellow arrow", false, QColor(255, 214, 10)},
               {"greyed letters", false, QColor::fromRgbF(0, 0, 0, 0.85f * 0.3f)},
               {"the alert red", false, QColor::fromRgbF(1, 0.23f, 0.19f, 0.9f)},
               {"a chosen black arrow", true, Qt::black},
               {"a chosen deep blue arrow", true, QColor(10, 30, 140)},
               {"greyed letters", true, QColor::fromRgbF(1, 1, 1, 0.9f * 0.3f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.dark ? " on the dark strip" : " on the light strip"));
    qputenv("TALLYVANE_APPEARANCE", c.dark ? "dark" : "light");
    tv::Appearance::instance().refresh();
    // A glyph with room around it for a rim.
    tv::StatusItem item(20);
    item.setRenderer([&](qreal r) {
      QImage img = solid(QSize(20, 22), r, Qt::transparent);
      QPainter p(&img);
      p.fillRect(QRectF(6, 6, 8, 10), c.ink);
      return img;
    });
    tv::StripPresenter strip;
    strip.addItem(&item);
    const QColor background = tv::StripPresenter::backgroundColor(c.dark);
    const QImage shot = strip.window()->grab().toImage().copy(strip.itemRect(&item));
    EXPECT_GE(tvtest::glyphContrast(shot, background), 3.0);
    strip.removeItem(&item);
  }
  if (saved.isNull())
    qunsetenv("TALLYVANE_APPEARANCE");
  else
    qputenv("TALLYVANE_APPEARANCE", saved);
  tv::Appearance::instance().refresh();
}

TEST(StripPresenter, ShowsTheToolTipOfTheViewUnderThePointer) {
  QWidget view;
  view.resize(60, 22);
  auto* left = new QWidget(&view);
  left->setGeometry(0, 0, 30, 22);
  left->setToolTip(QStringLiteral("CPU Usage: 12%"));
  auto* right = new QWidget(&view);
  right->setGeometry(30, 0, 30, 22);
  right->setToolTip(QStringLiteral("GPU 40%"));
  tv::StatusItem item;
  item.setView(&view);
  item.setToolTip(QStringLiteral("CPU Usage: 12%\nGPU 40%"));
  tv::StripPresenter strip;
  strip.addItem(&item);
  const QRect r = strip.itemRect(&item);
  ASSERT_EQ(r.width(), 60);
  auto hover = [&](int x) {
    const QPoint at = r.topLeft() + QPoint(x, 11);
    QHelpEvent event(QEvent::ToolTip, at, strip.window()->mapToGlobal(at));
    QCoreApplication::sendEvent(strip.window(), &event);
    return QToolTip::text();
  };
  EXPECT_EQ(hover(10), "CPU Usage: 12%");
  EXPECT_EQ(hover(45), "GPU 40%");
  // Where no widget has one, the item's own.
  right->setToolTip(QString());
  EXPECT_EQ(hover(45), "CPU Usage: 12%\nGPU 40%");
  strip.removeItem(&item);
  item.setView(nullptr);
}

// The pointer resting on an item shows its tool tip though the strip never
// takes focus: whether another window of ours is active (an open panel) or none.
TEST(StripPresenter, ShowsToolTipsWhileInactive) {
  struct Case {
    const char* name;
    bool otherActive;
  };
  for (const Case& c : {Case{"another window active", true}, Case{"no window active", false}}) {
    SCOPED_TRACE(c.name);
    tv::StatusItem item{40};
    item.setRenderer([](qreal r) { return solid(QSize(40, 22), r, Qt::red); });
    item.setToolTip(QStringLiteral("CPU: 12%"));
    QWidget panel;
    panel.resize(80, 40);
    tv::StripPresenter strip;
    strip.addItem(&item);
    QWindow* stripWindow = strip.window()->windowHandle();
    ASSERT_TRUE(stripWindow && strip.window()->isVisible());
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(tvtest::waitFor([&] { return QApplication::activeWindow() == &panel; }));
    if (!c.otherActive) {
      panel.hide();
      ASSERT_TRUE(tvtest::waitFor([] { return QApplication::activeWindow() == nullptr; }));
    }
    QToolTip::hideText();
    ASSERT_TRUE(tvtest::waitFor([] { return !QToolTip::isVisible(); }));
    const QPoint at = strip.itemRect(&item).center();
    QTest::mouseMove(stripWindow, at - QPoint(2, 0));
    QTest::mouseMove(stripWindow, at);
    EXPECT_TRUE(tvtest::waitFor([] { return QToolTip::isVisible() && QToolTip::text() == "CPU: 12%"; }));
    QToolTip::hideText();
    strip.removeItem(&item);
  }
}

}  // namespace
