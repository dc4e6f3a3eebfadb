// The common widget views: colour rules, theme and warning colours, the
// containers' frames and pixels of the gauge, the ring and the title row.
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/PropertyList.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/shared/YRWidgetCommonViews.h"

#include <array>
#include <cmath>
#include <tuple>

namespace {

using namespace tv::ui;

// Checks the shared widget views in three ways: direct calls to the colour functions, frames and
// text lines looked up by tag after a layout pass, and pixels of offscreen renderings. The fixture
// holds the appearance at light and offers two models, one whose module is found and one whose
// module is not. Tests that depend on a theme write its keys to the app's defaults suite before
// they draw. A tag that was not laid out yields an empty rectangle at (-1, -1), so a comparison
// with an expected frame fails instead of reading an empty optional.
QRectF frame(const Layout& l, const char* tag) { return l.frameOf(QLatin1String(tag)).value_or(QRectF(-1, -1, 0, 0)); }

TEST(WidgetTheme, ThemeColorsByIndexWithTheDarkGreyForAnyOther) {
  // 5, 255 and -1 lie outside the known themes and must give the same grey as index 0.
  const std::pair<qint64, QColor> cases[] = {
      {0, QColor(40, 40, 40)},   {1, QColor(255, 255, 255)}, {2, QColor(40, 45, 55)}, {3, QColor(39, 54, 51)},
      {4, QColor(54, 42, 39)},   {5, QColor(40, 40, 40)},    {255, QColor(40, 40, 40)}, {-1, QColor(40, 40, 40)},
  };
  for (const auto& [index, colour] : cases) EXPECT_EQ(themeColor(index), colour) << index;
}

TEST(WidgetTheme, WarningColorsAtTheirBoundaries) {
  const QColor red = tv::systemColors::red(), orange = tv::systemColors::orange(), blue = tv::systemColors::blue();
  // The flag turns the scale round: with true high fractions warn, with false low ones do. Limits
  // belong to the more severe colour, so 0.9 is red while 0.89 is orange, and 0.1 is red while
  // 0.11 is orange.
  const std::tuple<bool, double, QColor> cases[] = {
      {true, 0.95, red},   {true, 0.9, red},    {true, 0.89, orange}, {true, 0.8, orange},
      {true, 0.79, blue},  {true, 0.0, blue},   {false, 0.0, red},    {false, 0.1, red},
      {false, 0.11, orange}, {false, 0.2, orange}, {false, 0.21, blue}, {false, 1.0, blue},
  };
  for (const auto& [inverted, fraction, colour] : cases)
    EXPECT_EQ(warningColor(inverted, fraction), colour) << inverted << " " << fraction;
}

class CommonViews : public tvtest::HomeTest {
 protected:
  // The fixture's members exist before SetUp runs, so this refresh happens with the light setting
  // already in the environment.
  void SetUp() override { tv::Appearance::instance().refresh(); }
  void TearDown() override { tv::Appearance::instance().refresh(); }
  // An invalid value removes the key, which lets a test tell a setting that was never stored from
  // a stored 0.
  void setSuite(const QString& key, const QVariant& value) {
    tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
    if (value.isValid())
      suite.setObject(key, value);
    else
      suite.removeObject(key);
  }
  wt::TestModel memory{wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR))};
  wt::TestModel none{wt::makeBridge(QStringLiteral("vkmNOTHERE"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR))};
  tvtest::ScopedEnv light{"TALLYVANE_APPEARANCE", QStringLiteral("light")};
};

TEST_F(CommonViews, BackgroundAndTextColoursFollowTheThemeOrTheSystem) {
  struct Case {
    // Left invalid, the key is absent; that must act like a stored 0, where the theme index
    // decides.
    QVariant follows;
    qint64 index;
    bool dark;
    QColor background, text;
  };
  const QColor white(255, 255, 255), black(0, 0, 0);
  // Once the system is followed, the index no longer counts: index 4 in dark gives (30, 30, 30),
  // not (54, 42, 39). Without following, dark changes nothing, as index 3 shows.
  const Case cases[] = {
      {{}, 0, false, QColor(40, 40, 40), white},    {{}, 1, false, white, black},
      {{}, 2, false, QColor(40, 45, 55), white},    {{}, 3, true, QColor(39, 54, 51), white},
      {qint64(0), 4, false, QColor(54, 42, 39), white},
      {qint64(1), 1, false, QColor(255, 255, 255), QColor(0, 0, 0, 217)},
      {qint64(1), 1, true, QColor(30, 30, 30), QColor(255, 255, 255, 217)},
      {qint64(1), 4, true, QColor(30, 30, 30), QColor(255, 255, 255, 217)},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop. The refresh has to come after it and before any colour is
    // asked for, or the previous case's appearance could still apply.
    tvtest::ScopedEnv appearance("TALLYVANE_APPEARANCE", c.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    tv::Appearance::instance().refresh();
    setSuite(QStringLiteral("vkmWindowColorAsMenuBar"), c.follows);
    setSuite(QStringLiteral("vkmBackgroundColor"), c.index);
    const YRCommonWidgetObjc& bridge = *none.objcShortcut;  // the colours need no module
    EXPECT_EQ(widgetBackgroundColor(bridge), c.background) << c.index << " " << c.dark;
    EXPECT_EQ(widgetTextColor(bridge), c.text) << c.index << " " << c.dark;
    // And the painted container: background at a corner.
    const QImage image = render(YRCommonWidgetMediumViewModifier{none}.body(View()), {364, 170}, 1);
    EXPECT_EQ(image.pixelColor(2, 2), c.background) << c.index;
  }
}

TEST_F(CommonViews, AThemeWrittenByAnotherProcessShowsAtTheNextRenderWithoutARefresh) {
  setSuite(QStringLiteral("vkmBackgroundColor"), qint64(0));
  const YRCommonWidgetObjc& bridge = *memory.objcShortcut;
  // Drawn once with the old theme first, so a colour kept from this rendering would show up as a
  // failure in the second one.
  EXPECT_EQ(render(ExtendedView{memory}.body(), {50, 50}, 1).pixelColor(25, 25), QColor(40, 40, 40));
  // Another process replaces the suite file; nothing tells this one.
  const QString file = VKMUserDefaults::appUserDefaults().filePath();
  // The whole map is read, changed in one key and written back, so the suite's other keys survive;
  // going through the file bypasses this process's defaults object.
  QVariantMap suite = tv::plist::readFile(file).value.toMap();
  suite.insert(QStringLiteral("vkmBackgroundColor"), qint64(2));
  ASSERT_TRUE(tv::plist::writeFile(file, suite));
  EXPECT_EQ(render(ExtendedView{memory}.body(), {50, 50}, 1).pixelColor(25, 25), QColor(40, 45, 55));
  // The new colour must come from drawing alone, not from a refresh the bridge was asked to make.
  EXPECT_EQ(wt::refreshes(bridge), 0);
}

TEST_F(CommonViews, ContainersFrameTheirContentAndKeepTheIconSlotWithoutAModule) {
  const QSizeF small(170, 170), medium(364, 170);
  const View content = Rectangle().frame(40, 20);
  for (const wt::TestModel* model : {&memory, &none}) {
    const Layout s = layout(YRCommonWidgetSmallViewModifier{*model}.body(content), small);
    EXPECT_EQ(frame(s, "extended"), QRectF(0, 0, 170, 170));
    // Default padding 16; the title row is as wide as the padding leaves.
    EXPECT_EQ(frame(s, "titleRow").x(), 16);
    EXPECT_EQ(frame(s, "titleRow").width(), 138);
    const QRectF icon = frame(s, "icon");
    EXPECT_EQ(icon.size(), QSizeF(18, 18));
    EXPECT_EQ(icon.x(), 16);
    // The content sits centred under the row and its 6 points of padding.
    EXPECT_EQ(frame(s, "content").top(), frame(s, "titleRow").bottom());
    EXPECT_NEAR(frame(s, "content").center().x(), 85, 0.01);
    const Layout m = layout(YRCommonWidgetMediumViewModifier{*model}.body(content), medium);
    EXPECT_FALSE(m.frameOf(QStringLiteral("titleRow")));
    // Centred in the whole container: (364 - 40) / 2 = 162 and (170 - 20) / 2 = 75.
    EXPECT_EQ(frame(m, "content"), QRectF(162, 75, 40, 20));
    const Layout c = layout(YRCommonWidgetSmallCircleViewModifier{*model, model->objcShortcut->icon()}.body(content), small);
    EXPECT_EQ(frame(c, "icon"), QRectF(16, 12, 18, 18));  // 4 points above the padding
    // The icon takes no room from the content, which stays centred: (170 - 40) / 2 = 65.
    EXPECT_EQ(frame(c, "content"), QRectF(65, 75, 40, 20));
  }
  // Without a module the slot stays and the title is empty, so nothing moves.
  const Layout with = layout(YRCommonWidgetSmallViewModifier{memory}.body(content), small);
  const Layout without = layout(YRCommonWidgetSmallViewModifier{none}.body(content), small);
  EXPECT_EQ(frame(with, "content").top(), frame(without, "content").top());
  EXPECT_TRUE(without.linesOf(QStringLiteral("title")).isEmpty());
}

TEST_F(CommonViews, TheTitleRowShowsTheModuleNameInCapitalsInTheTextColour) {
  setSuite(QStringLiteral("vkmBackgroundColor"), qint64(1));  // light theme: black text
  const View v = YRCommonWidgetSmallViewModifier{memory}.body(View());
  EXPECT_EQ(layout(v, {170, 170}).linesOf(QStringLiteral("title")), QStringList{QStringLiteral("MEMORY")});
  const QImage image = render(v, {170, 170}, 2);
  // The template icon in the text colour, on the white theme.
  const QRectF icon = frame(layout(v, {170, 170}), "icon");
  // The image has two pixels to a point, so layout coordinates are doubled before sampling.
  EXPECT_EQ(image.pixelColor(int(icon.center().x() * 2), int(icon.center().y() * 2)), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(4, 4), QColor(255, 255, 255));
}

TEST_F(CommonViews, TheBatteryBarIsRedUpTo15PercentAndFullAt19AndAHalfPoints) {
  const QColor red = tv::systemColors::red(), green = tv::systemColors::green();
  // The width is the share of 19.5 points, so 0.16 gives 3.12; a negative share is held at 0 and
  // stays red.
  const std::tuple<double, QColor, double> cases[] = {{0.15, red, 0.15 * 19.5}, {0.16, green, 0.16 * 19.5},
                                                      {1.0, green, 19.5}, {0.0, red, 0.0}, {-0.5, red, 0.0}};
  for (const auto& [perc, colour, width] : cases) {
    const View v = YRWidgetBattery{perc}.body();
    const Layout l = layout(v, {28, 19});
    const QRectF bar = frame(l, "battery.bar");
    EXPECT_NEAR(bar.width(), width, 1e-9) << perc;
    EXPECT_EQ(bar.height(), 8);
    EXPECT_EQ(bar.x(), 5);
    // (19 - 8) / 2 = 5.5, and the half point down makes 6.
    EXPECT_EQ(bar.y(), 6);  // centred in 19, half a point down
    const QImage image = render(v, {28, 19}, 4);
    // An empty bar has no pixel of its own to sample; the count below covers it by finding no red.
    if (width > 1) {
      EXPECT_EQ(image.pixelColor(int(bar.center().x() * 4), int(bar.center().y() * 4)), colour) << perc;
    }
    // Count the bar's pixels along its middle row.
    int run = 0;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, int(bar.center().y() * 4)) == colour) ++run;
    // Only exact matches are counted, so blended edge pixels drop out. For 0.15 the bar is 11.7
    // pixels long, hence the tolerance of 2.
    EXPECT_NEAR(run, width * 4, 2) << perc;
  }
}

TEST_F(CommonViews, TheRingCoversItsShareFromTwelveOClockOverAFaintTrack) {
  const QSizeF size(100, 100);
  auto sample = [&](double perc) {
    const QImage image = render(YRWidgetProgressCircle{perc, 10, false}.body(), size, 1);
    // Points on the ring in the middle of each quarter.
    const double r = 47;  // the stroke is centred on the outline: 45 to 50 shows
    // Angles run anticlockwise from three o'clock; the sine is subtracted because image rows grow
    // downwards.
    auto p = [&](double degrees) {
      const double a = degrees * M_PI / 180;
      return image.pixelColor(int(50 + r * std::cos(a)), int(50 - r * std::sin(a)));
    };
    return std::array<QColor, 4>{p(45), p(135), p(225), p(315)};  // top right, top left, bottom left, bottom right
  };
  // A quarter clockwise from twelve fills just the top right, and 0.25 is above the 0.2 limit, so
  // it is blue.
  const std::array<QColor, 4> quarter = sample(0.25);
  EXPECT_EQ(quarter[0], tv::systemColors::blue());
  for (int i = 1; i < 4; ++i) EXPECT_LT(quarter[i].alpha(), 80) << i;
  // A share of nothing or less must leave the track bare, without a dot or a full ring.
  for (double perc : {0.0, -0.01}) {
    for (const QColor& c : sample(perc)) {
      EXPECT_GT(c.alpha(), 10) << perc;  // the track is there
      EXPECT_LT(c.alpha(), 80) << perc;  // and nothing over it
    }
  }
  // Three quarters leave only the top-left quarter faint; colours warn low.
  const std::array<QColor, 4> most = sample(0.75);
  EXPECT_LT(most[1].alpha(), 80);
  EXPECT_EQ(most[3], tv::systemColors::blue());
  // A tenth reaches 36 degrees past twelve, in red.
  const QImage tenth = render(YRWidgetProgressCircle{0.1, 10, false}.body(), size, 1);
  // 20 degrees past twelve lies well inside the 36 covered; it samples pixel (66, 5).
  const double a = (90 - 20) * M_PI / 180;
  EXPECT_EQ(tenth.pixelColor(int(50 + 47 * std::cos(a)), int(50 - 47 * std::sin(a))), tv::systemColors::red());
}

TEST_F(CommonViews, TheNoDataMessageIsCentredUnderTheTitleRow) {
  const View v = YRWidgetViewNoData{none, QStringLiteral("No Battery here.")}.body();
  const Layout l = layout(v, {170, 170});
  // Joined with spaces, the lines compare equal wherever the font makes the text break.
  EXPECT_EQ(l.linesOf(QStringLiteral("message")).join(u' '), QStringLiteral("No Battery here."));
  const QRectF message = frame(l, "message");
  EXPECT_NEAR(message.center().x(), 85, 0.5);
  EXPECT_GT(message.top(), frame(l, "titleRow").bottom());
  // A long message wraps inside the padding instead of running out.
  const Layout longer = layout(
      YRWidgetViewNoData{none, QStringLiteral("This is not the widget you are looking for, no battery here.")}.body(),
      {170, 170});
  EXPECT_GT(longer.linesOf(QStringLiteral("message")).size(), 1);
  // 170 less 16 of padding on both sides. A missing message would also pass this with width 0, so
  // the line count above is what proves it was laid out.
  EXPECT_LE(frame(longer, "message").width(), 138);
}

TEST_F(CommonViews, ARowHasItsTitleLeftAndItsValueRight) {
  // The fixed width is wider than both texts need, so the value reaches 138 only if the row
  // spreads them apart.
  const View v = YRWidgetViewRow{QStringLiteral("Wired"), QStringLiteral("512 MB")}.body().frame(138, 20);
  const Layout l = layout(v, {138, 20});
  EXPECT_EQ(frame(l, "row.title").x(), 0);
  EXPECT_NEAR(frame(l, "row.value").right(), 138, 0.01);
  EXPECT_EQ(l.linesOf(QStringLiteral("row.value")), QStringList{QStringLiteral("512 MB")});
}

}  // namespace
