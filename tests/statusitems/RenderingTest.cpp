// What module windows draw, rendered offscreen: the rounded outline of each
// mode, the opacity, the opaque drawing without a compositor, the colour style,
// the traffic lights.
#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMBackgroundColor.h"
#include "app/core/VKMWindowContentView.h"
#include "common/kit/VKMColor.h"
#include "platform/core/NotificationCenter.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QMouseEvent>

namespace {
using sitest::pixelAt;

bool near(const QColor& a, const QColor& b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class RenderingTest : public tvtest::HomeTest {
 protected:
  void TearDown() override { VKMWindowContentView::setCompositingOverride(-1); }
  std::unique_ptr<VKMWindowContentView> contentView(qint64 mode, const QColor& colour, qint64 opacity) {
    auto view = std::make_unique<VKMWindowContentView>();
    view->awakeFromNib();
    view->setFrame(QRectF(0, 0, 100, 80));
    view->setIsWindowTransparency(false);
    view->setWindowMode(mode);
    view->setWindowBackgroundColor(colour);
    view->setBackgroundOpacity(opacity);
    return view;
  }
};

// The first opaque column along the top row's diagonal approach to the corner:
// how far in from the corner the outline starts.
int cornerInset(const QImage& image) {
  for (int i = 0; i < 20; ++i)
    if (image.pixelColor(i, i).alpha() > 128) return i;
  return -1;
}

TEST_F(RenderingTest, CornersAreRoundedPerMode) {
  VKMWindowContentView::setCompositingOverride(1);
  // A radius r cuts the diagonal at about r (1 - 1/sqrt 2).
  const struct {
    qint64 mode;
    int inset;
  } cases[] = {{0, 2}, {1, 3}, {2, 3}};
  for (const auto& c : cases) {
    auto view = contentView(c.mode, QColor(40, 40, 40), 100);
    const QImage image = tv::renderToImage(view.get(), 1.0);
    EXPECT_EQ(cornerInset(image), c.inset) << c.mode;
    // Every corner, top and bottom.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(99, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 79).alpha(), 0);
    EXPECT_EQ(image.pixelColor(99, 79).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 40), QColor(40, 40, 40));
  }
}

// The window draws the opacity the preferences' slider shows for a value:
// a rule of its own drew 10 % where the slider showed 30 %, and nothing at
// all for a negative value.
TEST_F(RenderingTest, OpacityAndTheOpaqueFallback) {
  VKMWindowContentView::setCompositingOverride(1);
  const struct {
    qint64 opacity;
    int alpha;
  } cases[] = {{50, 128}, {100, 255}, {0, 255}, {-5, 255}, {10, 77}, {30, 77}, {250, 255}};
  for (const auto& c : cases) {
    EXPECT_NEAR(tv::renderToImage(contentView(1, Qt::white, c.opacity).get(), 1.0).pixelColor(50, 40).alpha(), c.alpha, 1)
        << c.opacity;
  }
  // No compositor: nothing see-through, whatever the opacity.
  VKMWindowContentView::setCompositingOverride(0);
  EXPECT_EQ(tv::renderToImage(contentView(1, Qt::white, 50).get(), 1.0).pixelColor(50, 40).alpha(), 255);
}

TEST_F(RenderingTest, TransparentWindowsShowTheTintedLayerInsideTheOutline) {
  VKMWindowContentView::setCompositingOverride(1);
  auto view = contentView(1, QColor(255, 0, 0), 100);
  view->setIsWindowTransparency(true);
  view->updateVibrancyImageMask();
  const QImage image = tv::renderToImage(view.get(), 1.0);
  // Not the colour: the layer's tint, cut to the rounded outline.
  EXPECT_NE(image.pixelColor(50, 40).red(), 255);
  EXPECT_GT(image.pixelColor(50, 40).alpha(), 0);
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  view->setIsWindowTransparency(false);
  EXPECT_FALSE(view->vibrancyView()->isVisibleTo(view.get()));
}

TEST_F(RenderingTest, ColourStylesAnnounceLightOrDark) {
  QStringList posted;
  QObject anchor;
  for (const QString& name : {QStringLiteral("VKMWindowBackgroundStyleDark"), QStringLiteral("VKMWindowBackgroundStyleLight")})
    tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [&](const tv::Notification& n) { posted << n.name; });
  VKMWindowContentView view;
  view.awakeFromNib();
  for (qint64 index = 0; index <= 4; ++index) view.setWindowBackgroundColor(VKMBackgroundColor::backgroundColor(index));
  EXPECT_EQ(posted, (QStringList{"VKMWindowBackgroundStyleDark", "VKMWindowBackgroundStyleLight",
                                 "VKMWindowBackgroundStyleDark", "VKMWindowBackgroundStyleDark",
                                 "VKMWindowBackgroundStyleDark"}));
  EXPECT_EQ(VKMWindowContentView::styleForColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 1);
  EXPECT_EQ(VKMWindowContentView::styleForColor(QColor()), 1);
  EXPECT_FALSE(VKMBackgroundColor::backgroundColor(5).isValid());
  EXPECT_TRUE(VKMBackgroundColor::accessibilityColorLabel(5).isNull());
  EXPECT_EQ(VKMBackgroundColor::backgroundColor(2), QColor(40, 45, 55));
}

TEST_F(RenderingTest, TrafficLights) {
  tv::View bar(QRectF(0, 0, 60, 14));
  JNQTitleBarButtonArea area(&bar);
  area.setFrame(QRectF(0, 0, 60, 14));
  JNQWindowButton close(&area), minimise(&area), zoom(&area);
  int x = 0;
  for (JNQWindowButton* b : {&close, &minimise, &zoom}) {
    tv::View::setFrameOf(b, QRectF(x, 0, 14, 14));
    x += 20;
  }
  area.closeButton = &close;
  area.minimizeButton = &minimise;
  area.zoomButton = &zoom;
  area.awakeFromNib();

  // Key window: coloured discs, no glyph; the zoom button always looks inactive.
  area.updateTitleBarStatus(1);
  QImage image = tv::renderToImage(&close, 1.0);
  EXPECT_TRUE(near(image.pixelColor(4, 7), QColor::fromRgbF(0.986f, 0.273f, 0.274f)));
  EXPECT_TRUE(near(image.pixelColor(7, 7), QColor::fromRgbF(0.986f, 0.273f, 0.274f)));
  const QColor minimiseColour = QColor::fromRgbF(0.992f, 0.693f, 0.143f);
  EXPECT_TRUE(near(tv::renderToImage(&minimise, 1.0).pixelColor(7, 4), minimiseColour));
  const QColor inactive = zoom.colorObject()->windowTrafficLightInactiveColor();
  EXPECT_TRUE(near(tv::renderToImage(&zoom, 1.0).pixelColor(7, 7), inactive));
  EXPECT_EQ(close.status(), 1);

  // Hover: the glyphs show on close and minimise.
  area.mouseEntered();
  image = tv::renderToImage(&close, 1.0);
  EXPECT_LT(image.pixelColor(7, 7).red(), 200);  // the cross's centre
  EXPECT_FALSE(near(tv::renderToImage(&minimise, 1.0).pixelColor(7, 7), minimiseColour, 20));  // the bar
  EXPECT_TRUE(near(tv::renderToImage(&zoom, 1.0).pixelColor(7, 7), inactive));
  EXPECT_EQ(zoom.status(), 0);

  // Leaving a window that is not key: grey.
  area.updateTitleBarStatus(0);
  area.mouseExited();
  EXPECT_EQ(close.status(), 0);
  EXPECT_TRUE(near(tv::renderToImage(&close, 1.0).pixelColor(7, 7), inactive));

  // Pressed: darkened by the black overlay, and dragging out and in.
  area.mouseEntered();
  const QColor plain = tv::renderToImage(&minimise, 1.0).pixelColor(7, 4);
  minimise.setDown(true);
  const QColor pressed = tv::renderToImage(&minimise, 1.0).pixelColor(7, 4);
  EXPECT_LT(pressed.red(), plain.red());
  EXPECT_NEAR(pressed.red(), plain.red() * (1 - 0.197), 2);
  minimise.setDown(false);

  // Mode 0 hides them, 1 shows them.
  area.setWindowMode(0);
  EXPECT_FALSE(close.isVisibleTo(&bar));
  area.setWindowMode(1);
  EXPECT_TRUE(close.isVisibleTo(&bar) && minimise.isVisibleTo(&bar) && zoom.isVisibleTo(&bar));
}

TEST_F(RenderingTest, ButtonsDoNothingUnderAnInvisibleBar) {
  tv::View window(QRectF(0, 0, 200, 100));
  window.show();
  tv::View content(QRectF(0, 0, 200, 100), &window);
  JNQWindowTitleBar bar(&content);
  JNQTitleBarButtonArea area(&bar);
  JNQWindowButton close(&area);
  close.setType(0);
  content.setAlphaValue(0);
  close.closing();
  EXPECT_TRUE(window.isVisible());
  content.setAlphaValue(1);
  close.closing();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
