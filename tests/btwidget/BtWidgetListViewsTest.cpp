// The Bluetooth list widget drawn offscreen: how many rows each family shows,
// the level text and gauge, the glyph, and names through the string table.
#include "platform/widgetkit/WidgetKit.h"
#include "tests/btwidget/BtWidgetTestSupport.h"
#include "platform/gui/Color.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"

namespace {

using btt::device;

class BtListViews : public btt::BtWidgetTest {
 protected:
  // Makes devices with two-digit addresses and levels counting up from 10. All levels are
  // positive, so a missing row can only come from a limit and not from a lack of charge.
  static QList<QVariantMap> numbered(int count) {
    QList<QVariantMap> out;
    for (int i = 0; i < count; ++i)
      out << device(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), 10 + i, QStringLiteral("Device %1").arg(i));
    return out;
  }
  static tv::ui::Layout laidOut(const tv::ui::View& view, tv::WidgetFamily family) {
    return tv::ui::layout(view, tv::widgetFamilySize(family));
  }
  // The rows that lie wholly inside the widget.
  static int visibleRows(const tv::ui::Layout& layout, tv::WidgetFamily family) {
    // A row cut off by the edge or with an empty frame does not count, so this can be lower than
    // the number of rows built.
    const QRectF bounds(QPointF(), tv::widgetFamilySize(family));
    int n = 0;
    for (const QRectF& r : layout.framesOf("row"))
      if (!r.isEmpty() && bounds.contains(r)) ++n;
    return n;
  }
};

TEST_F(BtListViews, EachFamilyShowsItsLimitOfRowsInsideTheWidget) {
  // Seven devices exceed the limit of five, so both views have to leave some out.
  auto seven = model(numbered(7));
  EXPECT_EQ(visibleRows(laidOut(YRWidgetViewSmall{*seven}.body(), tv::WidgetFamily::Small), tv::WidgetFamily::Small), 5);
  EXPECT_EQ(visibleRows(laidOut(YRWidgetViewMedium{*seven}.body(), tv::WidgetFamily::Medium), tv::WidgetFamily::Medium),
            5);
  auto thirteen = model(numbered(13));
  const tv::ui::Layout large = laidOut(YRWidgetViewLarge{*thirteen}.body(), tv::WidgetFamily::Large);
  // The visible count alone would also pass if a thirteenth row were built and overflowed the
  // edge, so the number of row frames is checked too.
  EXPECT_EQ(visibleRows(large, tv::WidgetFamily::Large), 12);
  EXPECT_EQ(large.framesOf("row").size(), 12u) << "the thirteenth is not built";
}

TEST_F(BtListViews, PositiveLevelsFirstAndADashWithAnEmptyGaugeWithoutOne) {
  // The only device with a positive level is given last, so it must move up to be the first row.
  auto m = model({device("01", 0, "Zero"), device("02", -1, "Minus"), device("03", QVariant(), "Absent"),
                  device("04", 57, "Pad")});
  const tv::ui::View view = YRWidgetViewMedium{*m}.body();
  const tv::ui::Layout layout = laidOut(view, tv::WidgetFamily::Medium);
  const std::vector<QRectF> values = layout.framesOf("row.value");
  const std::vector<QRectF> bars = layout.framesOf("battery.bar");
  // These stop the test if a row is missing, because the lines below index the frames by row.
  ASSERT_EQ(values.size(), 4u);
  ASSERT_EQ(bars.size(), 4u);
  // The first row is the one with a level: a bar of 57 % of the gauge.
  EXPECT_NEAR(bars[0].width(), 0.57 * YRWidgetBattery::kBarFullWidth, 0.01);
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_EQ(bars[i].width(), 0.0) << i;

  // No green of a bar in the three rows without a level.
  const QImage image = tv::ui::render(view, tv::widgetFamilySize(tv::WidgetFamily::Medium), 2.0);
  const QRgb green = tv::systemColors::green().rgb();
  // The image is drawn at twice the layout size, so frame coordinates are doubled. The scan runs
  // from 4 pixels left of the bar to 44 right of its left edge and ignores the bar's width: an
  // empty bar is 0 wide, and a scan of that width would look at nothing.
  const auto greenIn = [&](const QRectF& r) {
    int n = 0;
    for (int y = int(r.top() * 2); y < int(r.bottom() * 2); ++y)
      for (int x = int(r.left() * 2) - 4; x < int(r.left() * 2) + 44; ++x)
        if (image.valid(x, y) && image.pixel(x, y) == green) ++n;
    return n;
  };
  // Shows that the scan does find green where a bar is drawn; without this, zero in the other rows
  // would prove little.
  EXPECT_GT(greenIn(bars[0]), 0);
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_EQ(greenIn(bars[i]), 0) << i;
}

TEST_F(BtListViews, ValueTextsTitlesAndTheStringTable) {
  auto m = model({device("01", 57, "Kitchen Speaker"), device("02", 0, "Unknown Thing"), device("03", -1)});
  const tv::ui::View view = YRWidgetViewMedium{*m}.body();
  const tv::ui::Layout layout = laidOut(view, tv::WidgetFamily::Medium);
  QStringList titles, values;
  // Each row is laid out by itself because linesOf on the whole widget gives the title of the
  // first row only, as the last check shows.
  for (const auto& row : m->devicesForDisplay(5)) {
    const tv::ui::Layout one = tv::ui::layout(YRWidgetViewRowBattery{row.name.value_or("-"), row.batteryText(),
                                                                      row.progress()}
                                                  .body(),
                                              QSizeF(300, 20));
    titles << one.linesOf("row.title");
    values << one.linesOf("row.value");
  }
  // A name found in the string table is translated and one that is not stays as it is. The third
  // device has no name, and its "-" comes from the fallback passed in above.
  EXPECT_EQ(titles, (QStringList{"Haut-parleur de cuisine", "Unknown Thing", "-"}));
  EXPECT_EQ(values, (QStringList{"57%", "-", "-"}));
  EXPECT_EQ(layout.linesOf("row.title"), QStringList{"Haut-parleur de cuisine"});
}

TEST_F(BtListViews, SmallRowsDrawTheDeviceGlyph) {
  // The icon's pixels of a one-device small widget.
  const auto iconPixels = [this](const QVariant& type) {
    // An invalid type removes the key altogether, so a device without an icon identifier can be
    // told apart from one with identifier 0.
    QVariantMap d = device("01", 50);
    if (type.isValid())
      d["iconIdentifier"] = type;
    else
      d.remove("iconIdentifier");
    auto m = model({d});
    const tv::ui::View view = YRWidgetViewSmall{*m}.body();
    const tv::ui::Layout layout = laidOut(view, tv::WidgetFamily::Small);
    const std::optional<QRectF> icon = layout.frameOf("row.icon");
    EXPECT_TRUE(icon);
    // A fatal assertion cannot be used in a lambda that returns a value, so a missing icon is
    // reported and a null image returned.
    if (!icon) return QImage();
    EXPECT_EQ(icon->size(), QSizeF(16, 16));
    const QImage image = tv::ui::render(view, tv::widgetFamilySize(tv::WidgetFamily::Small), 2.0);
    // The 16 by 16 frame becomes a crop of 32 by 32 pixels at the doubled position, which leaves
    // out the name and level of the row.
    return image.copy(QRectF(icon->topLeft() * 2, icon->size() * 2).toRect());
  };
  const QImage laptop = iconPixels(qint64(33));
  const QImage absent = iconPixels(QVariant());
  const QImage generic = iconPixels(qint64(0));
  const QImage keyboard = iconPixels(qint64(4));
  // A missing identifier draws the same glyph as 0, while 33 and 4 must each give a picture of
  // their own.
  EXPECT_EQ(absent, generic);
  EXPECT_NE(laptop, generic);
  EXPECT_NE(keyboard, laptop);
  // Something is drawn in the slot.
  int inked = 0;
  // Counts the pixels of the crop that are not fully transparent; more than 20 of the 1024 are
  // required.
  for (int y = 0; y < laptop.height(); ++y)
    for (int x = 0; x < laptop.width(); ++x) inked += qAlpha(laptop.pixel(x, y)) > 0;
  EXPECT_GT(inked, 20);
}

TEST_F(BtListViews, NoDevicesLeavesTheTitleRowOverEmptySpace) {
  auto m = model(QList<QVariantMap>{});
  const tv::ui::Layout layout = laidOut(YRWidgetViewLarge{*m}.body(), tv::WidgetFamily::Large);
  EXPECT_TRUE(layout.framesOf("row").empty());
  const std::optional<QRectF> title = layout.frameOf("titleRow");
  ASSERT_TRUE(title);
  // The title row has to stay near the top edge and not move to the middle when there are no rows
  // below it.
  EXPECT_LT(title->bottom(), 60);
}

}  // namespace
