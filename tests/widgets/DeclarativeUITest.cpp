// The declarative view engine the widgets draw with: frames from the layout
// pass and pixels of offscreen renderings.
#include "platform/gui/DeclarativeUI.h"
#include "tests/support/TestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

using namespace tv::ui;

QRectF frame(const Layout& l, const char* tag) { return l.frameOf(QLatin1String(tag)).value_or(QRectF(-1, -1, 0, 0)); }

TEST(DeclarativeLayout, StacksGiveTheLeastFlexibleChildrenTheirSizeAndSpacersTheRest) {
  const View row = HStack({Rectangle().frame(20, 10).tag("a"), Spacer().tag("s"), Rectangle().frame(30, 10).tag("b")});
  const Layout l = layout(row, {200, 50});
  // Side by side the default spacing is 8.
  EXPECT_EQ(frame(l, "a"), QRectF(0, 20, 20, 10));
  EXPECT_EQ(frame(l, "s").width(), 200 - 20 - 30 - 2 * kDefaultHorizontalSpacing);
  EXPECT_EQ(frame(l, "b"), QRectF(170, 20, 30, 10));

  // Stacked the default spacing is 2; a spacer pushes up; the alignment lines
  // children up with each other in a stack as wide as the widest (centred).
  const View column = VStack({Rectangle().frame(40, 10).tag("a"), Rectangle().frame(20, 10).tag("b"), Spacer()},
                             HAlign::Leading)
                          .padding();
  const Layout c = layout(column, {100, 100});
  EXPECT_EQ(frame(c, "a"), QRectF(30, 16, 40, 10));
  EXPECT_EQ(frame(c, "b"), QRectF(30, 28, 20, 10));

  // Shapes share what is left equally; a spacer keeps its minimum length.
  const View shared = HStack({Rectangle().tag("a"), Spacer(30).tag("s"), Rectangle().tag("b")}, VAlign::Center, 0);
  const Layout s = layout(shared, {100, 10});
  EXPECT_EQ(frame(s, "s").width(), 30);
  EXPECT_EQ(frame(s, "a").width(), 35);
  EXPECT_EQ(frame(s, "b"), QRectF(65, 0, 35, 10));
}

TEST(DeclarativeLayout, FramesAlignPadOffsetAndOverlay) {
  // A fixed frame places its child by alignment; the offset moves the drawing
  // and the frame, never the neighbours.
  const View z = ZStack({Rectangle().frame(10, 10).tag("box").offset(3, -4), Rectangle().frame(50, 40).tag("big")},
                        kTopLeading);
  const Layout l = layout(z, {50, 40});
  EXPECT_EQ(frame(l, "box"), QRectF(3, -4, 10, 10));
  EXPECT_EQ(frame(l, "big"), QRectF(0, 0, 50, 40));

  // An overlay takes its base's size; the flexible frame fills the width offered.
  const View o = Text(QStringLiteral("x"))
                     .frame(std::nullopt, std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt, kLeading)
                     .tag("wide")
                     .overlay(Circle().tag("over"), kTrailing);
  const Layout ol = layout(o, {120, 60});
  EXPECT_EQ(frame(ol, "wide").width(), 120);
  EXPECT_EQ(frame(ol, "over"), frame(ol, "wide"));

  // A relative width is its share of the width offered, whatever that is;
  // shares outside 0..1 are clamped.
  for (const auto& [share, width] : {std::pair{0.25, 30.0}, {1.5, 120.0}, {-0.2, 0.0}}) {
    const View bar = ZStack({Rectangle().tag("track"), Rectangle().relativeWidth(share).tag("fill")}, kLeading)
                         .frame(std::nullopt, 13);
    const Layout bl = layout(VStack({bar, Spacer()}).padding(10), {140, 60});
    EXPECT_EQ(frame(bl, "fill"), QRectF(10, 10, width, 13)) << share;
    EXPECT_EQ(frame(bl, "track").width(), 120);
  }
}

TEST(DeclarativeText, WrapsWithinTheWidthAndCutsWithAnEllipsisAtTheLineLimit) {
  const QString text = QStringLiteral("Contacting the sensor helper takes a while");
  const QFontMetricsF fm(Font::body().qfont());
  const double full = fm.horizontalAdvance(text);

  const Layout one = layout(Text(text).lineLimit(1).tag("t").frame(80, 40), {80, 40});
  ASSERT_EQ(one.linesOf("t").size(), 1);
  EXPECT_TRUE(one.linesOf("t").first().endsWith(QStringLiteral("\u2026")));
  EXPECT_LE(frame(one, "t").width(), 80);

  const Layout free = layout(Text(text).tag("t").frame(80, 200), {80, 200});
  EXPECT_GT(free.linesOf("t").size(), 2);
  EXPECT_EQ(free.linesOf("t").join(u' '), text);

  const Layout two = layout(Text(text).lineLimit(2).tag("t").frame(80, 200), {80, 200});
  ASSERT_EQ(two.linesOf("t").size(), 2);
  EXPECT_TRUE(two.linesOf("t").last().endsWith(QStringLiteral("\u2026")));

  // Offered less height than it needs, a text shows the lines that fit and
  // ends the last one in an ellipsis.
  const double lineHeight = std::ceil(fm.height());
  const Layout low = layout(Text(text).tag("t").frame(80, 2.5 * lineHeight), {80, 2.5 * lineHeight});
  ASSERT_EQ(low.linesOf("t").size(), 2);
  EXPECT_TRUE(low.linesOf("t").last().endsWith(QStringLiteral("\u2026")));
  EXPECT_LE(frame(low, "t").height(), 2.5 * lineHeight);

  // Offered more than it needs, a text keeps its own width.
  const Layout wide = layout(Text(text).tag("t"), {full + 100, 40});
  EXPECT_EQ(wide.linesOf("t"), QStringList{text});
  EXPECT_NEAR(frame(wide, "t").width(), std::ceil(full), 0.01);
  EXPECT_TRUE(layout(Text(QString()).tag("t"), {50, 50}).linesOf("t").isEmpty());
}

TEST(DeclarativeText, ShrinksToFitDownToALegibleSizeBeforeCutting) {
  const QString text = QStringLiteral("Cached Files");
  const double full = QFontMetricsF(Font::body().qfont()).horizontalAdvance(text);
  const QString ellipsis = QStringLiteral("\u2026");
  const struct {
    const char* name;
    double width, factor;
    bool whole;
  } cases[] = {
      {"no shrinking: cut", 0.85 * full, 1.0, false},
      {"shrinks to fit", 0.85 * full, 0.7, true},
      {"the factor's floor is too large: cut", 0.5 * full, 0.7, false},
      // A factor of 0.3 would fit, but nothing goes below the legible size.
      {"never below the legible size: cut", 0.4 * full, 0.3, false},
  };
  for (const auto& c : cases) {
    const Layout l = layout(Text(text).lineLimit(1).minimumScaleFactor(c.factor).tag("t").frame(c.width, 40), {200, 40});
    ASSERT_EQ(l.linesOf("t").size(), 1) << c.name;
    EXPECT_EQ(l.linesOf("t").first() == text, c.whole) << c.name;
    EXPECT_EQ(l.linesOf("t").first().endsWith(ellipsis), !c.whole) << c.name;
    EXPECT_LE(frame(l, "t").width(), c.width) << c.name;
  }
  // Drawn at the size it shrank to: its ink is no wider than its frame.
  const View shrunk = Text(text).lineLimit(1).minimumScaleFactor(0.7).frame(0.85 * full, 20);
  const QImage image = render(shrunk, {full + 10, 20}, 2, QColor(0, 0, 0));
  int left = image.width(), right = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qAlpha(image.pixel(x, y)) > 0) left = std::min(left, x), right = std::max(right, x);
  EXPECT_LE((right - left) / 2.0, 0.85 * full + 1);
  EXPECT_GT((right - left) / 2.0, 0.7 * full);
}

// The size each text under `tag` is drawn at, `own` where it kept its own.
std::vector<double> drawnSizes(const Layout& l, const char* tag, double own) {
  std::vector<double> out = l.fontSizesOf(QLatin1String(tag));
  for (double& s : out)
    if (s == 0) s = own;
  return out;
}

// A list under a title: a column (title over value) and rows (title, value),
// as the widgets draw their figures. A taller font is a shorter box here.
TEST(DeclarativeLayout, AnOverflowingStackShrinksItsShrinkableTextsAlike) {
  const auto pair = [](bool stacked, double factor) {
    const View title = Text(QStringLiteral("Download")).lineLimit(1).minimumScaleFactor(factor).tag("title");
    const View value =
        Text(QStringLiteral("954 MB")).font(Font::callout().bold()).lineLimit(1).minimumScaleFactor(factor).tag("value");
    return stacked ? VStack({title, value}, HAlign::Center, 0).tag("row") : HStack({title, Spacer(), value}).tag("row");
  };
  const auto list = [&](double factor) {
    std::vector<View> rows{Text(QStringLiteral("NETWORK")).tag("heading"), pair(true, factor)};
    for (int i = 0; i < 6; ++i) rows.push_back(pair(false, factor));
    rows.push_back(Spacer());
    return VStack(rows, HAlign::Center).padding(10);
  };
  const double natural = sizeThatFits(list(0.7), 220, std::nullopt).height();
  const double bodyFloor = std::max(13 * 0.7, kMinimumLegibleTextSize);
  const struct {
    const char* name;
    double factor, height;
    bool shrinks, inside;
  } cases[] = {
      {"room enough: own sizes", 0.7, natural, false, true},
      {"short of room: shrinks to fit", 0.7, 0.85 * natural, true, true},
      {"no room even at the floor", 0.7, 0.3 * natural, true, false},
      {"texts that may not shrink keep their size", 1.0, 0.85 * natural, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QSizeF box(220, c.height);
    const Layout l = layout(list(c.factor), box);
    const std::vector<double> titles = drawnSizes(l, "title", 13);
    const std::vector<double> values = drawnSizes(l, "value", 12);
    ASSERT_EQ(titles.size(), 7u);
    ASSERT_EQ(values.size(), 7u);
    // One size for every title and one for every value, stacked or side by side.
    for (size_t i = 1; i < titles.size(); ++i) {
      EXPECT_EQ(titles[i], titles[0]) << i;
      EXPECT_EQ(values[i], values[0]) << i;
    }
    EXPECT_EQ(titles[0] < 13, c.shrinks);
    EXPECT_EQ(values[0] < 12, c.shrinks);
    if (c.height < 0.5 * natural) {
      EXPECT_DOUBLE_EQ(titles[0], bodyFloor);
    }
    // The heading may not shrink.
    EXPECT_EQ(drawnSizes(l, "heading", 13), std::vector<double>{13});
    const QRectF content(10, 10, box.width() - 20, box.height() - 20);
    const std::vector<QRectF> rows = l.framesOf(QStringLiteral("row"));
    EXPECT_EQ(content.contains(rows.front()) && content.contains(rows.back()), c.inside);
    if (!c.inside) continue;
    // Drawn, the ink stays inside the padding too.
    const QImage image = render(list(c.factor), box, 2, QColor(0, 0, 0));
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    EXPECT_TRUE(QRect(20, 20, image.width() - 40, image.height() - 40).contains(ink))
        << ink.top() << ".." << ink.bottom() << " of " << image.height();
  }
}

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(DeclarativePaint, TrimsRotationTemplatesAndOpacity) {
  // A trim to nothing or less draws nothing; the whole outline draws a ring.
  for (double to : {0.0, -0.01, -1.0}) {
    const QImage none = render(Circle().trim(0, to).stroke(StrokeStyle{10}, Qt::red), {60, 60}, 1);
    EXPECT_EQ(none, [] { QImage i(60, 60, QImage::Format_ARGB32_Premultiplied); i.fill(Qt::transparent); return i; }())
        << to;
  }
  const QImage ring = render(Circle().stroke(StrokeStyle{10}, Qt::red), {60, 60}, 1);
  for (const QPoint p : {QPoint(30, 2), QPoint(58, 30), QPoint(30, 58), QPoint(2, 30)}) EXPECT_EQ(at(ring, p.x(), p.y()), QColor(Qt::red));
  EXPECT_EQ(at(ring, 30, 30).alpha(), 0);

  // A quarter from three o'clock, clockwise, turned by 270 degrees, starts at
  // twelve: the top-right quarter.
  const QImage quarter =
      render(Circle().trim(0, 0.25).stroke(StrokeStyle{10}, Qt::blue).rotationEffect(270), {60, 60}, 1);
  EXPECT_EQ(at(quarter, 50, 10), QColor(Qt::blue));
  EXPECT_EQ(at(quarter, 10, 10).alpha(), 0);
  EXPECT_EQ(at(quarter, 50, 50).alpha(), 0);

  // A template image is a mask in the foreground colour; opacity multiplies.
  QImage mask(10, 10, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::black);
  tv::Image image = tv::Image::fromBitmap(mask);
  image.setTemplate(true);
  const QImage tinted = render(ImageView(image).foregroundColor(Qt::green), {10, 10}, 1);
  EXPECT_EQ(at(tinted, 5, 5), QColor(Qt::green));
  const QImage faint = render(ColorView(Qt::white).opacity(0.5), {10, 10}, 1);
  EXPECT_NEAR(at(faint, 5, 5).alpha(), 128, 1);

  // Drawn at a scale, sizes stay in points.
  const QImage twice = render(Rectangle().frame(5, 5).fill(Qt::red), {10, 10}, 2);
  EXPECT_EQ(twice.size(), QSize(20, 20));
  EXPECT_EQ(at(twice, 6, 6), QColor(Qt::red));
  EXPECT_EQ(at(twice, 16, 10).alpha(), 0);
}

}  // namespace
