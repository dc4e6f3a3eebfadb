// The menu-bar view: gauges by cores mode, the 70 % colour boundary, the
// row's width by sub-items mask, the tooltip and the badge.
#include "common/kit/VKMCompactForm.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "platform/status/StatusItem.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>
#include "tests/cpu/CpuSupport.h"

namespace {

class MenuBarView : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;
  std::unique_ptr<VKMModuleController> module;
  VKMStatusbarview* view = nullptr;
  QWidget holder;  // as a status item holds its view: shown, never mapped

  void SetUp() override {
    module = cputest::startModule();
    view = qobject_cast<VKMStatusbarview*>(module->statusbarView());
    ASSERT_NE(view, nullptr);
    view->setParent(&holder);
    view->show();
    holder.show();
  }
  void TearDown() override { view->setParent(nullptr); }
  static void post(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, QVariant(value));
    cputest::drain();
  }
};

TEST_F(MenuBarView, ShowsOneGaugePerUnitOfTheCoresMode) {
  // sys-smt: 8 logical processors on 4 cores; not an ARM machine.
  const struct {
    qint64 mode;
    qint64 gauges;
  } cases[] = {{0, 1}, {1, 4}, {2, 8}, {7, 8}, {0, 1}};
  for (const auto& c : cases) {
    post(cpu::kCoresDisplayed, c.mode);
    EXPECT_EQ(view->gaugeView()->numberOfGauges(), c.gauges) << c.mode;
    EXPECT_EQ(view->gaugeView()->unitGaugeViews().size(), c.gauges) << c.mode;
  }
  // Only a new logical count re-lays the gauges out.
  post(cpu::kCoresDisplayed, 1);
  view->setCpuCoresInformation({{"physicalcpu", qint64(2)}, {"logicalcpu", qint64(8)}});
  cputest::drain();
  EXPECT_EQ(view->gaugeView()->numberOfGauges(), 4);
  view->setCpuCoresInformation({{"physicalcpu", qint64(3)}, {"logicalcpu", qint64(6)}});
  cputest::drain();
  EXPECT_EQ(view->gaugeView()->numberOfGauges(), 3);
}

TEST(CoresMode, PhysicalCoresUnlessTheMachineHasAnEfficiencyCluster) {
  // Two ARM machines: eight alike cores (no capacity below the largest), and
  // four little and four big cores.
  const struct {
    const char* sys;
    qint64 gauges;
    const char* title;
    float firstGauge;
  } cases[] = {{"sys-arm-alike", 8, "Physical cores", 50}, {"sys-arm", 2, "Efficiency-Performance combined", 20}};
  for (const auto& c : cases) {
    tvtest::TempHome home;
    cputest::FakeMachine machine(QString::fromLatin1(c.sys), QStringLiteral("proc-arm"));
    auto module = cputest::startModule();
    auto* view = qobject_cast<VKMStatusbarview*>(module->statusbarView());
    ASSERT_NE(view, nullptr);
    QWidget holder;
    view->setParent(&holder);
    tv::NotificationCenter::defaultCenter().post(cpu::kCoresDisplayed, QVariant(qint64(1)));
    cputest::drain();
    EXPECT_EQ(view->gaugeView()->numberOfGauges(), c.gauges) << c.sys;
    tv::PopUpButton* cores = module->viewsController()->popupCPUCoresDisplayed;
    EXPECT_EQ(cores->itemText(cores->findData(QVariant(qint64(1)))), QString::fromLatin1(c.title)) << c.sys;
    view->setModelData({{"userCPUPhy0", 0.4f}, {"systemCPUPhy0", 0.1f}, {"CPUsEfficiency", 0.2f}});
    view->updateView();
    cputest::drain();
    EXPECT_FLOAT_EQ(view->gaugeView()->unitGaugeViews().at(0)->currentValue(), c.firstGauge) << c.sys;
    view->setParent(nullptr);
  }
}

TEST_F(MenuBarView, TurnsAGaugeRedAboveSeventyPercent) {
  const QColor label = view->colorObject()->statusLabelColor();
  QColor red = tv::systemColors::red();
  red.setAlphaF(0.8f);
  const struct {
    float user, system;
    bool red;
  } cases[] = {{0.5f, 0.2f, false}, {0.7f, 0.0f, false}, {0.6f, 0.101f, true}, {1.0f, 0.0f, true}};
  for (const auto& c : cases) {
    view->setModelData({{"userCPU", c.user}, {"systemCPU", c.system}});
    view->updateView();
    cputest::drain();
    EXPECT_EQ(view->gaugeView()->unitGaugeViews().at(0)->innerColor(), c.red ? red : label) << c.user + c.system;
  }
}

TEST_F(MenuBarView, LaysTheRowOutByTheMask) {
  view->setModelData({{"userCPU", 0.25f}, {"systemCPU", 0.17f}});
  view->updateView();
  cputest::drain();
  const double text = tv::View::frameOf(view->percentageLabel()).width();
  const double name = view->label3LettersContainer()->frame().width();
  const double gauge = view->gaugeView()->frame().width();
  const double badge = view->gfxGPUView()->frame().width();
  EXPECT_EQ(view->percentageLabel()->textString(), "42%");
  const struct {
    qint64 mask;
    bool badge;
    double width;
  } cases[] = {{7, false, text + name + 1 + gauge + 1}, {1, false, text}, {4, false, name},
               {2, true, 1 + gauge + 1 + 1 + badge + 1}, {6, false, name + 1 + gauge + 1}};
  for (const auto& c : cases) {
    post(cpu::kGFXGPUStatusChanged, c.badge ? 1 : 0);
    post(cpu::kIconSubItemsChanged, c.mask);
    EXPECT_DOUBLE_EQ(view->width(), c.width) << c.mask;
    EXPECT_EQ(view->gaugeView()->isHidden(), !(c.mask & 2)) << c.mask;
    EXPECT_EQ(view->gfxGPUView()->isHidden(), !c.badge) << c.mask;
  }
}

TEST_F(MenuBarView, PutsTheUseInTheTooltipOnlyWithoutTheText) {
  view->setModelData({{"userCPU", 0.3f}, {"systemCPU", 0.12f}});
  post(cpu::kIconStatusChanged, 0);
  view->updateView();
  cputest::drain();
  EXPECT_EQ(view->toolTip(), "CPU Usage: 42%");
  EXPECT_EQ(view->percentageLabel()->textString(), "");
  post(cpu::kIconStatusChanged, 1);
  view->updateView();
  cputest::drain();
  EXPECT_EQ(view->toolTip(), "");
  EXPECT_EQ(view->percentageLabel()->textString(), "42%");
}

// The bounds of the visible pixels of an image.
QRect visibleBounds(const QImage& image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) r |= QRect(x, y, 1, 1);
  return r;
}

TEST_F(MenuBarView, ItsCompactFormIsTheGaugeElseTheValueFittedIntoASquare) {
  // Glyphs of a solid colour, whatever the named colours of this run.
  view->colorObject()->setStatusLabelColor(QColor(20, 20, 20));
  view->setModelData({{"userCPU", 0.25f}, {"systemCPU", 0.17f}});
  view->updateView();
  post(cpu::kCoresDisplayed, 0);
  const struct {
    qint64 mask;
    QWidget* part;
  } cases[] = {{7, view->gaugeView()}, {3, view->gaugeView()}, {5, view->percentageLabel()}};
  for (const auto& c : cases) {
    post(cpu::kIconSubItemsChanged, c.mask);
    view->updateView();
    cputest::drain();
    ASSERT_EQ(VKMCompactForm::compactPart(view), c.part) << c.mask;
    for (qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << "mask " << c.mask << " ratio " << ratio);
      const QImage square = VKMCompactForm::render(view, ratio);
      ASSERT_EQ(square.size(), QSize(22, 22) * ratio);
      QImage alone(c.part->size() * ratio, QImage::Format_ARGB32_Premultiplied);
      alone.setDevicePixelRatio(ratio);
      alone.fill(Qt::transparent);
      {
        QPainter p(&alone);
        c.part->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
      }
      const QRect drawn = visibleBounds(alone), shown = visibleBounds(square);
      ASSERT_FALSE(drawn.isEmpty());
      if (drawn.width() <= square.width() && drawn.height() <= square.height()) {
        // The gauge fits: shown as drawn, centred, not scaled.
        EXPECT_EQ(shown.size(), drawn.size());
        EXPECT_LE(std::abs(shown.center().x() - square.width() / 2), 1);
        EXPECT_EQ(square.pixelColor(shown.center()), alone.pixelColor(drawn.center()));
      } else {
        // The text is wider than the square: scaled to its width, centred.
        EXPECT_EQ(shown.width(), square.width());
        EXPECT_LT(shown.height(), drawn.height());
      }
    }
  }
  // Trays that show labels get the shown texts, left to right.
  post(cpu::kIconSubItemsChanged, 7);
  view->updateView();
  cputest::drain();
  EXPECT_EQ(VKMCompactForm::texts(view), "42% " + view->label3LettersContainer()->threeLetterName());
  post(cpu::kIconSubItemsChanged, 2);
  EXPECT_EQ(VKMCompactForm::texts(view), "");
}

using tv::wcag::contrastRatio;
// `image` as it shows on a panel of colour `bar`.
QImage onBar(const QImage& image, const QColor& bar) {
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(bar);
  QPainter p(&out);
  QImage plain = image;
  plain.setDevicePixelRatio(1.0);
  p.drawImage(0, 0, plain);
  return out;
}
// The contrast with `bar` that at least four pixels reach (one stray pixel
// does not make an item readable).
double glyphContrast(const QImage& shown, const QColor& bar) {
  std::vector<double> ratios;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ratios.push_back(contrastRatio(shown.pixelColor(x, y), bar));
  std::sort(ratios.begin(), ratios.end(), std::greater<>());
  return ratios.at(3);
}

TEST_F(MenuBarView, ItsPieReadsOnAPanelOfKnownColourAtAnyValue) {
  // The tray's square of one pie, drawn as the item draws it for the panel,
  // in the application's own colours.
  tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
  tv::NamedColors::clearCache();
  post(cpu::kIconSubItemsChanged, 2);
  post(cpu::kCoresDisplayed, 0);
  tv::StatusItem item(tv::StatusItem::VariableLength);
  QPointer<QWidget> content = view;
  item.setCompactForm(tv::StatusItem::CompactForm{
      [] { return 1; }, [content](int, qreal ratio) { return VKMCompactForm::render(content, ratio); }, {}, {}, {}, {}, {}});
  tv::Appearance& appearance = tv::Appearance::instance();
  using Look = tv::Appearance::BarLook;
  const struct {
    Look look;
    QColor bar;
  } panels[] = {{Look::Light, QColor(0xf6, 0xf5, 0xf4)}, {Look::Dark, QColor(0x35, 0x35, 0x35)},
                {Look::Light, QColor(0xc5, 0xc5, 0xc5)}, {Look::Dark, QColor(Qt::black)},
                // A panel nothing tells about, light or black.
                {Look::Unknown, QColor(0xc8, 0xc8, 0xc8)}, {Look::Unknown, QColor(Qt::black)}};
  for (const auto& panel : panels) {
    appearance.setStatusBarLook(panel.look, panel.look == Look::Unknown ? QColor() : panel.bar);
    for (float value : {0.0f, 0.01f, 0.5f, 1.0f}) {
      view->setModelData({{"userCPU", value}, {"systemCPU", 0.0f}});
      view->updateView();
      cputest::drain();
      item.refresh();
      for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << panel.bar.name().toStdString() << " value " << value << " ratio " << ratio);
        const QImage square = item.compactImage(0, ratio);
        ASSERT_EQ(square.size(), QSize(22, 22) * ratio);
        const QImage shown = onBar(square, panel.bar);
        EXPECT_GE(glyphContrast(shown, panel.bar), 3.0);
        // Trays show the square at 16 pixels, whichever size they take.
        const QImage small = shown.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GE(glyphContrast(small, panel.bar), 3.0) << "at 16 pixels";
        if (value == 0.5f && panel.look != Look::Unknown) {
          // The value stays apart from the track: the right half (from twelve
          // o'clock, clockwise) against the left, inside the pie. (Without a
          // panel colour, the light wedge stands apart by its dark rim.)
          const int s = int(ratio);
          EXPECT_GE(contrastRatio(shown.pixelColor(15 * s, 11 * s), shown.pixelColor(7 * s, 11 * s)), 3.0);
        }
      }
    }
  }
  appearance.setStatusBarLook(Look::Desktop);
  tv::NamedColors::setMainResourcesResolver(nullptr);
  tv::NamedColors::clearCache();
}

TEST_F(MenuBarView, DrawsTheBadgeOfTheCardInUse) {
  VKMMenuBarGFXGPU badge(QRectF(0, 0, 12, 22));
  badge.setOuterColor(QColor(0, 0, 0));
  badge.setInnerColor(QColor(255, 255, 255));
  const QImage integrated = tv::renderToImage(&badge, 2.0);
  badge.setGputype(1);
  const QImage discrete = tv::renderToImage(&badge, 2.0);
  EXPECT_NE(integrated, discrete);
  // The rounded square: (1, 1, 20, 24) at half size, moved by (0.5, 4.5).
  EXPECT_EQ(integrated.pixelColor(3, integrated.height() - 1 - 12), QColor(0, 0, 0));
  EXPECT_EQ(integrated.pixelColor(3, integrated.height() - 1 - 4).alpha(), 0);
}

}  // namespace
