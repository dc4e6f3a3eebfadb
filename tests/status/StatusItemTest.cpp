// Status items: rendering a view or a callback at a ratio, lengths, re-rendering
// only what changed, the highlight, and the headless presenter.
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <functional>

#include "platform/gui/Appearance.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/StatusItem.h"
#include "tests/support/TestSupport.h"

namespace {

class Swatch : public QWidget {
 public:
  explicit Swatch(QColor colour, int width = 40) : colour_(colour) { resize(width, 22); }
  void setColour(QColor c) {
    colour_ = c;
    update();
  }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), colour_);
  }

 private:
  QColor colour_;
};

QImage solid(QSize size, qreal ratio, QColor colour) {
  QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
  img.fill(colour);
  img.setDevicePixelRatio(ratio);
  return img;
}

TEST(StatusItem, RendersItsViewAtItsWidthAndEachRatio) {
  Swatch view(Qt::red, 60);
  tv::StatusItem item;
  item.setView(&view);
  EXPECT_EQ(item.effectiveLength(), 60);

  const QImage one = item.image(1.0);
  const QImage two = item.image(2.0);
  EXPECT_EQ(one.size(), QSize(60, 22));
  EXPECT_EQ(two.size(), QSize(120, 44));
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
  // Left half painted, right half left transparent.
  EXPECT_EQ(one.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(qAlpha(one.pixel(50, 10)), 0);
  EXPECT_EQ(two.pixelColor(58, 40), QColor(Qt::red));
  EXPECT_EQ(qAlpha(two.pixel(61, 40)), 0);

  // A variable-length item follows the view; a fixed length wins over it.
  QSignalSpy length(&item, &tv::StatusItem::lengthChanged);
  view.resize(80, 22);
  EXPECT_EQ(length.count(), 1);
  EXPECT_EQ(item.effectiveLength(), 80);
  item.setLength(30);
  EXPECT_EQ(item.effectiveLength(), 30);
  item.refresh();
  EXPECT_EQ(item.image(1.0).size(), QSize(30, 22));
  item.setLength(tv::StatusItem::SquareLength);
  EXPECT_EQ(item.effectiveLength(), 22);
}

TEST(StatusItem, RepaintsOfTheViewReRenderOnlyWhenPixelsChange) {
  Swatch view(Qt::red);
  tv::StatusItem item;
  item.setView(&view);
  item.image(1.0);
  QSignalSpy changed(&item, &tv::StatusItem::imageChanged);
  tvtest::settle();
  changed.clear();

  // An update() inside the view is enough: nobody needs to tell the item.
  view.setColour(Qt::blue);
  ASSERT_TRUE(tvtest::waitFor([&] { return changed.count() == 1; }));
  EXPECT_EQ(item.image(1.0).pixelColor(5, 5), QColor(Qt::blue));

  // The view is drawn only into the item's images, not into the hidden
  // window that holds it as well.
  EXPECT_EQ(view.paints, item.drawings());

  // Repaints that draw the same pixels change nothing.
  view.update();
  item.setNeedsDisplay();
  tvtest::settle();
  EXPECT_EQ(changed.count(), 1);

  // Many requests in one pass make one render.
  int renders = 0;
  item.setRenderer([&](qreal ratio) {
    ++renders;
    return solid(QSize(40, 22), ratio, Qt::green);
  });
  tvtest::settle();
  item.image(1.0);  // shown, as a presenter does on imageChanged
  renders = 0;
  for (int i = 0; i < 5; ++i) item.setNeedsDisplay();
  tvtest::settle();
  EXPECT_EQ(renders, 1);
}

// A tray that shows only the compact form never asks for the item's image: a
// change is told once, and the image is not drawn again until it is asked for.
TEST(StatusItem, AnImageNobodyAsksForIsNotDrawnAgain) {
  Swatch view(Qt::red);
  tv::StatusItem item;
  item.setView(&view);
  item.image(1.0);
  item.image(2.0);
  QSignalSpy changed(&item, &tv::StatusItem::imageChanged);
  tvtest::settle();
  changed.clear();

  view.setColour(Qt::blue);
  ASSERT_TRUE(tvtest::waitFor([&] { return changed.count() == 1; }));
  const int drawn = item.drawings();
  for (QColor c : {Qt::green, Qt::yellow, Qt::black}) {
    view.setColour(c);
    tvtest::settle();
  }
  EXPECT_EQ(item.drawings(), drawn);
  EXPECT_EQ(changed.count(), 1);

  // Asked for again: the drawing of now, at that ratio only, and its changes are told again.
  EXPECT_EQ(item.image(2.0).pixelColor(10, 10), QColor(Qt::black));
  EXPECT_EQ(item.drawings(), drawn + 1);
  view.setColour(Qt::white);
  ASSERT_TRUE(tvtest::waitFor([&] { return changed.count() == 2; }));
  EXPECT_EQ(item.drawings(), drawn + 2);
  EXPECT_EQ(item.image(2.0).pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(item.image(1.0).pixelColor(5, 5), QColor(Qt::white));
}

// A faint track with a grey value over it: every contrast pass has work in it.
QImage gauge(qreal ratio, int value, QColor ink) {
  QImage img(QSize(22, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.15f));
  p.drawEllipse(QRectF(2, 2, 18, 18));
  p.setBrush(ink);
  p.drawPie(QRectF(2, 2, 18, 18), 90 * 16, -value * 16);
  return img;
}

// The contrast passes walk every pixel: a refresh that draws what the last
// one drew at that ratio, on the same bar, takes the last outcome instead,
// and anything the outcome depends on (the drawing, the bar, the ratio)
// works it through again.
TEST(StatusItem, TheContrastPassesRunOnlyWhenTheDrawingOrTheBarChanged) {
  tv::Appearance& appearance = tv::Appearance::instance();
  const QColor light(0xf6, 0xf5, 0xf4), dark(0x35, 0x35, 0x35);
  appearance.setStatusBarLook(tv::Appearance::BarLook::Light, light);
  int value = 90;
  const QColor ink = QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0.9f);  // too light for the light bar
  tv::StatusItem item(tv::StatusItem::SquareLength);
  item.setRenderer([&](qreal ratio) { return gauge(ratio, value, ink); });
  tv::StatusItem::CompactForm form;
  form.count = [] { return 1; };
  form.render = [&](int, qreal ratio) { return gauge(ratio, 360 - value, ink); };
  item.setCompactForm(form);
  // What the rules make of the drawing, worked out afresh.
  auto expected = [&](qreal ratio, int v, const QColor& bar) {
    QImage img = gauge(ratio, v, ink);
    if (bar.isValid())
      tv::StatusItem::keepLegibleOn(img, bar);
    else
      tv::StatusItem::outlineForAnyBar(img);
    return img;
  };
  auto shows = [&](int v, const QColor& bar) {
    for (qreal ratio : {1.0, 2.0}) {
      if (item.image(ratio) != expected(ratio, v, bar)) return false;
      if (item.compactImage(0, ratio) != expected(ratio, 360 - v, bar)) return false;
    }
    return true;
  };
  ASSERT_TRUE(shows(value, light));
  const int first = item.barPasses();
  EXPECT_EQ(first, 4);  // two ratios, the item's image and its square

  const struct {
    const char* name;
    std::function<void()> change;
    int passes;  // per refresh
    QColor bar;
  } steps[] = {
      {"nothing changed", [] {}, 0, light},
      {"repainted alike", [&] { item.setNeedsDisplay(); }, 0, light},
      {"a new value", [&] { value = 200; }, 4, light},
      {"the same value again", [] {}, 0, light},
      {"the bar turned dark", [&] { appearance.setStatusBarLook(tv::Appearance::BarLook::Dark, dark); }, 4, dark},
      {"a bar nothing tells about", [&] { appearance.setStatusBarLook(tv::Appearance::BarLook::Unknown); }, 4, QColor()},
      {"still nothing told", [] {}, 0, QColor()},
      {"light again", [&] { appearance.setStatusBarLook(tv::Appearance::BarLook::Light, light); }, 4, light},
  };
  int passes = item.barPasses();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    item.refresh();
    EXPECT_EQ(item.barPasses() - passes, step.passes);
    EXPECT_TRUE(shows(value, step.bar)) << "what the rules give it, kept or worked out";
    passes = item.barPasses();
  }
  // A ratio asked for anew is worked through once, then kept.
  item.image(3.0);
  EXPECT_EQ(item.barPasses() - passes, 1);
  item.refresh();
  EXPECT_EQ(item.barPasses() - passes, 1);
  appearance.setStatusBarLook(tv::Appearance::BarLook::Desktop);
}

TEST(StatusItem, RendererDecidesVariableLengthAndFixedLengthClips) {
  tv::StatusItem item;
  item.setRenderer([](qreal ratio) { return solid(QSize(50, 22), ratio, Qt::red); });
  EXPECT_EQ(item.image(2.0).size(), QSize(100, 44));
  EXPECT_EQ(item.effectiveLength(), 50);
  item.setLength(20);
  item.refresh();
  EXPECT_EQ(item.image(2.0).size(), QSize(40, 44));
}

TEST(StatusItem, HighlightIsDrawnUnderTheContent) {
  tv::StatusItem item(40);
  item.setRenderer([](qreal ratio) { return solid(QSize(20, 22), ratio, Qt::red); });
  const QImage plain = item.image(1.0);
  EXPECT_EQ(qAlpha(plain.pixel(30, 11)), 0);
  item.setHighlighted(true);
  item.refresh();
  const QImage lit = item.image(1.0);
  EXPECT_EQ(lit.pixelColor(10, 11), QColor(Qt::red));
  EXPECT_GT(qAlpha(lit.pixel(30, 11)), 0);
}

TEST(StatusItem, DoesNotOwnItsView) {
  auto* view = new Swatch(Qt::red);
  {
    tv::StatusItem item;
    item.setView(view);
  }
  // Handed back without a parent, still alive.
  EXPECT_EQ(view->parent(), nullptr);
  tv::StatusItem item;
  item.setView(view);
  delete view;
  EXPECT_EQ(item.view(), nullptr);
  EXPECT_EQ(item.effectiveLength(), 0);
  item.refresh();
}

// Where the item is, for a panel opened without a click (a hot key, a second
// start): a place a presenter told or a click gave outranks the presenter's
// guess, and leaving the presenter forgets both.
TEST(StatusItem, APlaceToldOutranksTheGuessUntilTheItemLeavesItsPresenter) {
  tv::HeadlessPresenter presenter;
  tv::StatusItem item(40);
  presenter.addItem(&item);
  EXPECT_TRUE(item.anchorPoint().isNull());
  EXPECT_TRUE(item.frame().isEmpty());

  int guesses = 0;
  item.setPlaceGuess([&] {
    ++guesses;
    return QPoint(1200, 14);
  });
  EXPECT_EQ(item.anchorPoint(), QPoint(1200, 14));
  EXPECT_EQ(item.frame(), QRect(1180, 3, 40, 22));
  EXPECT_FALSE(item.isFrameExact());

  item.setPlace(QPoint(900, 23), QRect(880, 0, 40, 22), true);
  EXPECT_EQ(item.anchorPoint(), QPoint(900, 23));
  EXPECT_EQ(item.frame(), QRect(880, 0, 40, 22));
  EXPECT_TRUE(item.isFrameExact());
  const int asked = guesses;
  item.click(QPoint(300, 790), item.frameAround(QPoint(300, 790)), false);
  EXPECT_EQ(item.anchorPoint(), QPoint(300, 790));
  EXPECT_FALSE(item.isFrameExact());
  EXPECT_EQ(guesses, asked);  // not asked while a place is known

  item.forgetPlace();
  EXPECT_EQ(item.anchorPoint(), QPoint(1200, 14));
  item.setPlace(QPoint(900, 23), QRect(880, 0, 40, 22), true);
  presenter.removeItem(&item);
  EXPECT_TRUE(item.anchorPoint().isNull());
  EXPECT_TRUE(item.frame().isEmpty());
  EXPECT_FALSE(item.isFrameExact());
}

TEST(HeadlessPresenter, RecordsImagesAndClicks) {
  tv::HeadlessPresenter presenter;
  tv::StatusItem item(30);
  QColor colour = Qt::red;
  item.setRenderer([&](qreal ratio) { return solid(QSize(30, 22), ratio, colour); });
  presenter.addItem(&item);
  ASSERT_EQ(presenter.images(&item).size(), 1);

  colour = Qt::blue;
  item.setNeedsDisplay();
  item.setNeedsDisplay();
  ASSERT_TRUE(tvtest::waitFor([&] { return presenter.images(&item).size() == 2; }));
  item.setNeedsDisplay();  // same pixels: nothing new
  tvtest::settle();
  EXPECT_EQ(presenter.images(&item).size(), 2);
  EXPECT_EQ(presenter.lastImage(&item).pixelColor(1, 1), QColor(Qt::blue));

  QPoint clicked;
  item.setClickHandler([&](const QPoint& p) { clicked = p; });
  QPoint menuAt;
  item.setMenuHandler([&](const QPoint& p) { menuAt = p; });
  presenter.click(&item, QPoint(500, 22));
  presenter.requestMenu(&item, QPoint(7, 8));
  EXPECT_EQ(clicked, QPoint(500, 22));
  EXPECT_EQ(item.frame(), QRect(485, 0, 30, 22));
  EXPECT_EQ(menuAt, QPoint(7, 8));
  EXPECT_EQ(presenter.clicks(&item), QList<QPoint>{QPoint(500, 22)});

  presenter.removeItem(&item);
  presenter.click(&item, QPoint(1, 1));
  EXPECT_EQ(clicked, QPoint(500, 22));
}

}  // namespace
