// The menu-bar view: text and tooltip by text choice, gauge colours by
// display choice, a theme change, the highlighted alpha and the width by parts.
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMStatusbarviewMEM.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/memory/MemSupport.h"

namespace {

class MenuBarView : public tvtest::HomeTest {
 protected:
  memtest::FakeProc proc;
  std::unique_ptr<VKMModuleControllerMEM> module;
  VKMStatusbarviewMEM* view = nullptr;
  QWidget holder;  // as a status item holds its view: shown, never mapped

  void SetUp() override {
    tvtest::HomeTest::SetUp();
    module = memtest::startModule();
    view = qobject_cast<VKMStatusbarviewMEM*>(module->statusbarView());
    ASSERT_NE(view, nullptr);
    view->setParent(&holder);
    view->show();
    holder.show();
  }
  void TearDown() override {
    view->setParent(nullptr);
    tvtest::HomeTest::TearDown();
  }
  static void post(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, QVariant(value));
    memtest::drain();
  }
  void show(const QVariantMap& data) {
    view->setModelData(data);
    view->updateView();
  }
};

// A sample whose share of `total` for choice 2 (available) is `available` %,
// for 4 (free) `free` %, for 1 (used) 100 - available %.
QVariantMap shares(double available, double free) {
  QVariantMap s = memtest::sample();
  s[mem::kTotal] = 100.0;
  s[mem::kWired] = 100.0 - available;
  s[mem::kApp] = 0.0;
  s[mem::kCompress] = 0.0;
  s[mem::kFree] = free;
  s[mem::kInactive] = 0.0;
  return s;
}

TEST_F(MenuBarView, ColoursTheGaugeByThresholdOfTheDisplayChoice) {
  VKMColor* colors = view->colorObject();
  const QColor label = colors->statusLabelColor();
  const QColor warning = colors->warningColor();
  const QColor alert = colors->alertColor();
  QVariantMap noSwap = memtest::sample();
  noSwap[mem::kTotalSwap] = 0.0;
  const struct {
    qint64 choice;
    QVariantMap data;
    QColor expected;
  } cases[] = {
      {2, shares(7, 50), warning},   // available 7 %
      {2, shares(4, 50), alert},     // available 4 %
      {2, shares(12, 50), label},
      {4, shares(50, 12), warning},  // free 12 %
      {4, shares(50, 4), alert},
      {5, shares(50, 20), label},
      {1, shares(15, 50), warning},  // used 85 %
      {1, shares(5, 50), alert},     // used 95 %
      {6, shares(50, 50), label},
      {3, noSwap, label},            // no swap: 0 %
  };
  for (const auto& c : cases) {
    post(mem::kMenuBarType, c.choice);
    show(c.data);
    EXPECT_EQ(view->gaugeView()->innerColor(), c.expected) << c.choice << " " << view->percTodisplay();
  }
  // A choice beyond the table keeps the colour it had.
  post(mem::kMenuBarType, 8);
  show(shares(4, 4));
  EXPECT_EQ(view->gaugeView()->innerColor(), label);
}

TEST_F(MenuBarView, DrawsTheGaugeInTheAlertColour) {
  post(mem::kMenuBarGaugeType, 0);  // a bar: a plain column to look at
  post(mem::kMenuBarType, 1);
  show(shares(2, 50));  // 98 % used
  const QImage image = tv::renderToImage(view, 1);
  // The gauge's area (y up in the view) holds the alert red, and nothing
  // else in the item does.
  const QRect gauge = tv::View::frameOf(view->gaugeView()).toRect();
  auto reds = [&image](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = x0; x < x1; ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.alpha() > 100 && c.red() > 150 && c.green() < 120 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(reds(gauge.left(), gauge.right() + 1), 20);
  EXPECT_EQ(reds(0, gauge.left()), 0);
}

TEST_F(MenuBarView, DrawsThePieOfTheDefaults) {
  // The status colours are the application's named colours; a test has none.
  view->colorObject()->setStatusQuarternaryLabelColor(QColor(0, 0, 0, 60));
  view->colorObject()->setStatusLabelColor(QColor(0, 0, 0));
  show(memtest::sample());  // pressure 40 %
  EXPECT_EQ(view->gaugeView()->gaugeDefinedType(), 2);
  const QImage image = tv::renderToImage(view, 1);
  const QRect gauge = tv::View::frameOf(view->gaugeView()).toRect();
  int track = 0, filled = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = gauge.left(); x <= gauge.right(); ++x) {
      const int a = image.pixelColor(x, y).alpha();
      track += a > 30 && a < 100 ? 1 : 0;
      filled += a > 200 ? 1 : 0;
    }
  // A 16-point disc, about 40 % of it filled.
  EXPECT_GT(filled, 50);
  EXPECT_GT(track, 80);
}

TEST_F(MenuBarView, FollowsTheThemeAndTheHighlight) {
  VKMColor* colors = view->colorObject();
  post(mem::kMenuBarType, 1);
  show(shares(50, 50));
  const QColor theme(10, 200, 30);
  colors->setStatusLabelColor(theme);
  EXPECT_EQ(view->dummyColor(), theme);
  EXPECT_EQ(view->gaugeView()->innerColor(), theme);
  EXPECT_EQ(view->label3LettersContainer()->alphaValue(), 1.0);
  // Highlighted: texts and the name at 0.95.
  colors->setStatusItemBackgroundStyle(1);
  colors->setStatusLabelColor(QColor(0, 0, 0));
  EXPECT_EQ(view->label3LettersContainer()->alphaValue(), 0.95);
  EXPECT_NEAR(view->percentageLabel()->textColor().alphaF(), 0.95, 0.01);
}

TEST_F(MenuBarView, ShowsTheValueAsTextOrInTheTooltip) {
  QVariantMap noSwap = memtest::sample();
  noSwap[mem::kTotalSwap] = 0.0;
  const struct {
    qint64 choice, text;
    QVariantMap data;
    QString shown, tip;
  } cases[] = {
      {0, mem::kTextPercentage, memtest::sample(), "40%", ""},
      {1, mem::kTextBytes, memtest::sample(), "8.5 GB", ""},
      {5, mem::kTextBytes, memtest::sample(), "5.0 GB", ""},
      {3, mem::kTextPercentage, noSwap, "0%", ""},
      {2, mem::kTextNone, memtest::sample(), "", "Memory Available: 47%"},
      {7, mem::kTextNone, noSwap, "", "Swap Used: 0%"},
      {9, mem::kTextNone, memtest::sample(), "", "Memory Pressure: 0%"},
  };
  for (const auto& c : cases) {
    post(mem::kMenuBarType, c.choice);
    post(mem::kMenuBarText, c.text);
    show(c.data);
    EXPECT_EQ(view->percentageLabel()->textString(), c.shown) << c.choice;
    EXPECT_EQ(view->toolTip(), c.tip) << c.choice;
  }
}

TEST_F(MenuBarView, TakesTheWidthOfItsShownParts) {
  post(mem::kMenuBarType, 0);
  post(mem::kMenuBarText, mem::kTextPercentage);
  show(memtest::sample());
  const double text = tv::View::frameOf(view->percentageLabel()).width();
  const double name = tv::View::frameOf(view->label3LettersContainer()).width();
  const double gauge = tv::View::frameOf(view->gaugeView()).width();
  ASSERT_GT(text, 0);
  const struct {
    qint64 mask;
    double width;
  } cases[] = {{7, text + name + 1 + gauge + 1}, {1, text}, {2, gauge + 2}, {4, name}, {6, name + gauge + 2}, {0, 0}};
  for (const auto& c : cases) {
    post(mem::kIconSubItemsChanged, c.mask);
    EXPECT_EQ(view->width(), c.width) << c.mask;
  }
  // The gauge sits 1 point after the name.
  post(mem::kIconSubItemsChanged, 7);
  EXPECT_EQ(tv::View::frameOf(view->gaugeView()).x(), text + name + 1);
}

TEST_F(MenuBarView, AnUnchangedTextCausesNoResize) {
  post(mem::kIconSubItemsChanged, 7);
  show(memtest::sample());
  const int width = view->width();
  tv::View::setFrameSizeOf(view, QSizeF(5, view->height()));  // a width only a new layout would undo
  show(memtest::sample());
  EXPECT_EQ(view->width(), 5);
  QVariantMap other = memtest::sample();
  other[mem::kPressure] = 100.0;  // "100%": one character more
  show(other);
  EXPECT_GT(view->width(), width);
}

// A value under 10 % takes the room of two digits, so the item does not move
// when the value crosses 10 %.
TEST_F(MenuBarView, AOneDigitPercentageTakesTheRoomOfTwo) {
  post(mem::kIconSubItemsChanged, 7);
  post(mem::kMenuBarType, 1);  // used
  post(mem::kMenuBarText, mem::kTextPercentage);
  show(shares(95, 50));
  ASSERT_EQ(view->percentageLabel()->textString(), QStringLiteral("5%"));
  const int oneDigit = view->width();
  show(shares(50, 50));
  ASSERT_EQ(view->percentageLabel()->textString(), QStringLiteral("50%"));
  EXPECT_EQ(view->width(), oneDigit);
}

}  // namespace
