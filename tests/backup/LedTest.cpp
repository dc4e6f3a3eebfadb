// The status LED: its colours at the centre, the unlit outline, a colour set
// twice, 3 keeping a lit colour, forcing the colour again, the target rect.
#include "app/services/MHComplicationLed.h"
#include "common/kit/YRView.h"
#include "platform/gui/Color.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

struct Led {
  Led() {
    view.setFrame(QRectF(0, 0, 16, 16));
    // As the backup pane sets it up.
    view.setIsStatic(true);
    view.setLedcolor(3);
    view.resizeSubLayer();
  }
  QImage image() { return tv::renderToImage(&view, 1).convertToFormat(QImage::Format_ARGB32); }
  QColor centre() { return image().pixelColor(8, 8); }
  MHComplicationLed view;
};

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
         std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

TEST(StatusLed, FreshLedIsAnUnlitCircleWithAFaintOutline) {
  Led led;
  ASSERT_NE(led.view.ledLayer(), nullptr);
  EXPECT_EQ(led.view.ledcolor(), 3);
  EXPECT_EQ(led.view.ledLayer()->ledcolor(), 3);
  EXPECT_DOUBLE_EQ(led.view.ledLayer()->lineWidth(), 0.5);
  const QImage image = led.image();
  EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0) << "no fill";
  // The outline: faint black on the circle's edge, nothing outside it.
  int darkest = 0;
  for (int x = 0; x < 16; ++x) darkest = std::max(darkest, image.pixelColor(x, 8).alpha());
  EXPECT_GT(darkest, 0);
  EXPECT_LE(darkest, 40);
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_FLOAT_EQ(float(led.view.ledLayer()->contentsScale()), YRView::layerContentScale());
}

TEST(StatusLed, ColoursFillTheDiscAndThreeKeepsTheLastOne) {
  Led led;
  struct Case {
    qint64 value;
    QColor fill;
  };
  for (const Case& c : {Case{0, tv::systemColors::green()}, Case{1, tv::systemColors::orange()},
                        Case{2, tv::systemColors::red()}}) {
    led.view.setLedcolor(c.value);
    EXPECT_TRUE(near(led.centre(), c.fill)) << c.value << " " << led.centre().name(QColor::HexArgb).toStdString();
  }
  // Unlit changes no fill: red stays red.
  led.view.setLedcolor(3);
  EXPECT_EQ(led.view.ledcolor(), 3);
  EXPECT_TRUE(near(led.centre(), tv::systemColors::red()));
}

TEST(StatusLed, TheSameColourTwiceRepaintsOnceAndForcingAppliesItAgain) {
  Led led;
  MHComplicationLedLayer* layer = led.view.ledLayer();
  led.view.setLedcolor(2);
  const int afterFirst = layer->displayCount();
  EXPECT_GT(afterFirst, 0);
  led.view.setLedcolor(2);
  EXPECT_EQ(layer->displayCount(), afterFirst);
  led.view.forceLedColorChange();
  EXPECT_GT(layer->displayCount(), afterFirst);
  EXPECT_EQ(led.view.ledcolor(), 2);
  EXPECT_TRUE(near(led.centre(), tv::systemColors::red()));
  // An unlit LED has nothing to send again.
  Led unlit;
  const int before = unlit.view.ledLayer()->displayCount();
  unlit.view.forceLedColorChange();
  EXPECT_EQ(unlit.view.ledLayer()->displayCount(), before);
}

TEST(StatusLed, TargetRectAndLayerRemoval) {
  MHComplicationLed view;
  view.setFrame(QRectF(0, 0, 40, 30));
  EXPECT_EQ(view.targetLedLayerRect(), QRectF(0, 16, 40, 9));
  view.resizeSubLayer();
  ASSERT_NE(view.ledLayer(), nullptr);
  view.setLedcolor(0);
  view.removeCustomControlLayer();
  EXPECT_EQ(view.ledLayer(), nullptr);
  EXPECT_EQ(tv::renderToImage(&view, 1).convertToFormat(QImage::Format_ARGB32).pixelColor(20, 15).alpha(), 0)
      << "without a layer nothing is drawn";
  // A new colour sets the view up again, with that colour.
  view.setLedcolor(1);
  ASSERT_NE(view.ledLayer(), nullptr);
  EXPECT_EQ(view.ledLayer()->fillColor(), tv::systemColors::orange());
}

}  // namespace
