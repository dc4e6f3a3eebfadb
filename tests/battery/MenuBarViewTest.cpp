// The battery menu-bar view: texts, widths per display, the tooltip and the
// glyph's highlight, on the module as the nib builds it.
#include "common/kit/VKMCompactForm.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/battery/VKMStatusbarviewBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "tests/battery/BatterySupport.h"

#include <gtest/gtest.h>

namespace {

using battest::drain;

// Exercises the status-bar view of a complete battery module: a dictionary goes into the model,
// the view is redrawn, and texts, frames and images are read back. publish() hands over the data
// and leaves the redraw to the test, while announce() posts a setting as a notification, drains
// the queue and redraws. Announced settings stay in force for the rest of a test, so the steps of
// the longer tests build on each other and cannot be reordered freely.
struct MenuBar : tvtest::HomeTest {
  MenuBar() {
    view = qobject_cast<VKMStatusbarviewBATTERY*>(m.views()->statusbarview());
    view->show();  // as the status item shows it
    drain();
  }
  void publish(const QVariantMap& data) { m.model()->setModelData(data); }
  void announce(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, QVariant(value));
    drain();
    view->updateView();
  }
  double width() const { return tv::View::frameOf(view).width(); }
  battest::Module m;
  VKMStatusbarviewBATTERY* view = nullptr;
};

TEST_F(MenuBar, RemainingTimeTexts) {
  ASSERT_NE(view, nullptr);
  struct Case {
    QVariantMap data;
    const char* text;
  };
  // Times are in minutes: 125 is 2 h 5 min, and 3725 is 62 * 60 + 5, so hours run on past a day.
  // Time to full stands in brackets, and -1, no estimate, gives an empty text. The last case has
  // no adapter key and reads as running on battery.
  const Case cases[] = {
      {{{bat::kExternalConnected, false}, {bat::kTimeToEmpty, 125}}, "2:05"},
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, 95}}, "(1:35)"},
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, 95}, {bat::kFullyCharged, true}}, ""},
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, -1}}, ""},
      {{{bat::kExternalConnected, false}, {bat::kTimeToEmpty, -1}}, ""},
      {{{bat::kTimeToEmpty, 3725}}, "62:05"},
  };
  for (const Case& c : cases) {
    publish(c.data);
    EXPECT_EQ(view->remainingTimeString(), c.text);
  }
  publish({{bat::kCurrentCapacity2, -1}});
  EXPECT_EQ(view->percentageString(), "-1%");  // no power source
}

TEST_F(MenuBar, AFreshInstallShowsThePercentageAndTheGlyph) {
  publish({{bat::kCurrentCapacity2, 85}, {bat::kExternalConnected, false}, {bat::kTimeToEmpty, 125}});
  // No setting is announced in this test, so what shows comes from the defaults.
  m.views()->updateViews();
  EXPECT_EQ(view->percentageTextField->stringValue(), "85%");
  EXPECT_FALSE(view->percentageTextField->isHidden());
  EXPECT_TRUE(view->isIconShown());  // showIcon is always announced
  const double text = tv::View::frameOf(view->percentageTextField).width();
  EXPECT_GT(text, 10);
  EXPECT_EQ(width(), text + 28);
  EXPECT_FALSE(view->batteryIcon->image().isNull());
  // The glyph follows the data: 85 % on battery is the normal state.
  EXPECT_EQ(view->batteryIconObject()->iconStatus(), VKMBatteryIcon::Normal);
}

TEST_F(MenuBar, GlyphAndDisplays) {
  publish({{bat::kCurrentCapacity2, 85}, {bat::kExternalConnected, false}, {bat::kTimeToEmpty, 125}});
  announce(bat::kShowIconChanged, 1);
  // The text's width depends on the font, so it is measured and the checks add just the glyph's
  // share: 28 points here, 16 with icon type 1.
  const double text = tv::View::frameOf(view->percentageTextField).width();
  EXPECT_EQ(width(), text + 28);
  EXPECT_EQ(tv::View::frameOf(view->batteryIcon).x(), text);  // the glyph follows the text
  EXPECT_TRUE(view->toolTip().isEmpty());
  announce(bat::kIconType, 1);
  EXPECT_EQ(width(), text + 16);
  // Display 2 drops the texts from the bar, which leaves the glyph's 16 points, and moves them
  // into the tooltip.
  announce(bat::kIconStatusChanged, 2);
  EXPECT_EQ(width(), 16);
  EXPECT_EQ(view->toolTip(), "Battery: 85%\n2:05");
  announce(bat::kShowIconChanged, 0);
  EXPECT_EQ(width(), 0);
  // Display 3 puts percentage and time on two lines in the second pair of fields. It is chosen
  // while the icon is hidden and must hold once the icon returns.
  announce(bat::kIconStatusChanged, 3);
  announce(bat::kShowIconChanged, 1);
  EXPECT_EQ(view->percentageTextFieldSecond->stringValue(), "85%");
  EXPECT_EQ(view->timeRemainingTextFieldSecond->stringValue(), "2:05");
  EXPECT_EQ(tv::View::frameOf(view->percentageTextFieldSecond).y(), 9);
  EXPECT_TRUE(view->toolTip().isEmpty());
  // On the adapter with a time to full of 0 the percentage sits at 5 instead of 9, so its place
  // depends on the data as well as on the display.
  publish({{bat::kCurrentCapacity2, 85}, {bat::kExternalConnected, true}, {bat::kTimeToFull, 0}});
  view->updateView();
  EXPECT_EQ(tv::View::frameOf(view->percentageTextFieldSecond).y(), 5);
}

TEST_F(MenuBar, AHighlightToggleResetsTheGlyph) {
  // The label colour the application resolves, so the texts' dimming is seen.
  struct AppColours {
    AppColours() {
      tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
    }
    // The resolver is set through a static call and would reach later tests; the destructor clears
    // it even when an assertion leaves the test early.
    ~AppColours() { tv::NamedColors::setMainResourcesResolver({}); }
  } colours;
  publish({{bat::kCurrentCapacity2, 85}, {bat::kExternalConnected, false}});
  announce(bat::kShowIconChanged, 1);
  // A cache key identifies an image's content, so a changed key shows a newly made image without
  // comparing pixels. A null image has key 0.
  const qint64 normal = view->batteryIcon->image().bitmap(2).cacheKey();
  ASSERT_NE(normal, 0);
  view->colorObject->setStatusItemBackgroundStyle(1);
  view->updateView();
  EXPECT_EQ(view->batteryIconObject()->image().dichange, 0);
  EXPECT_NE(view->batteryIcon->image().bitmap(2).cacheKey(), normal);  // tinted anew
  EXPECT_DOUBLE_EQ(view->batteryIcon->alphaValue(), 1.0);
  const QColor label = view->colorObject->statusLabelColor();
  ASSERT_TRUE(label.isValid());
  // The highlight scales the label colour's own alpha by 0.95, so an opaque label gives 0.95. The
  // tolerance absorbs the rounding of stored alpha.
  EXPECT_NEAR(view->percentageTextField->textColor().alphaF(), label.alphaF() * 0.95, 0.01);
  EXPECT_EQ(view->percentageTextField->textColor(), VKMGenericStatusbarview::statusTextColor(view->colorObject))
      << "the texts' colour every menu-bar row uses";
  view->colorObject->setStatusItemBackgroundStyle(0);
  view->updateView();
  EXPECT_NEAR(view->percentageTextField->textColor().alphaF(), view->colorObject->statusLabelColor().alphaF(), 0.01);
}

TEST_F(MenuBar, ATraysSquareShowsTheGlyphTheLabelTheTexts) {
  publish({{bat::kCurrentCapacity2, 15}, {bat::kExternalConnected, false}, {bat::kTimeToEmpty, 40}});
  announce(bat::kShowIconChanged, 1);
  EXPECT_EQ(VKMCompactForm::compactPart(view), view->batteryIcon);
  EXPECT_EQ(VKMCompactForm::texts(view), "15%");
  // The glyph fills the square's width (23 x 14 points scaled to 22 wide), not "15%" and the glyph squeezed.
  const QImage square = VKMCompactForm::render(view, 2);
  ASSERT_EQ(square.size(), QSize(44, 44));
  // The bounds start inside out, so the first drawn pixel sets all four. With nothing drawn the
  // width comes to -1 - 44 + 1 = -44 and the checks fail.
  int left = 44, right = -1, top = 44, bottom = -1;
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 44; ++x)
      if (qAlpha(square.pixel(x, y)) > 40) {  // the low state draws its outline at half alpha
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // At scale 2 the 22 points are 44 pixels wide, and 14 * 22 / 23 is about 13.4 points or 27
  // pixels high; the limits leave room for faint edges.
  EXPECT_GE(right - left + 1, 40);
  EXPECT_GE(bottom - top + 1, 20);  // "15%" and the glyph fitted together would be about 12 high
  // Two lines: both texts as the label. Without the glyph the text is the square.
  announce(bat::kIconStatusChanged, 3);
  EXPECT_EQ(VKMCompactForm::texts(view), "15% 0:40");
  // Going back to display 0 first leaves the missing glyph as the reason for the text taking the
  // square.
  announce(bat::kIconStatusChanged, 0);
  announce(bat::kShowIconChanged, 0);
  EXPECT_EQ(VKMCompactForm::compactPart(view), view->percentageTextField);
}

}  // namespace
