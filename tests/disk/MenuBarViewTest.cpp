// The disk menu-bar view as the nib builds it and the settings configure it.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCompactForm.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMMenubarIndicatorDisk.h"
#include "modules/disk/VKMMenubarIndicatorsViewDisk.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMStatusbarviewDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "tests/disk/DiskTestSupport.h"

#include <QEvent>

using disktest::FakeStat;
using disktest::Module;
using disktest::Tree;

namespace {

void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, value); }

class DiskMenuBar : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    m = std::make_unique<Module>(stat, tree);
    view = qobject_cast<VKMStatusbarviewDISK*>(m->views()->statusbarview());
    ASSERT_NE(view, nullptr);
    view->show();  // a hidden item does not update
    disktest::drain();
  }
  void TearDown() override { m.reset(); }
  // Publishes the menu-bar volume's figures and redraws.
  void show(float storage, float busy, float available = 0) {
    m->model()->setModelData({{disk::kSelectedStorage, storage},
                              {disk::kSelectedBusy, busy},
                              {disk::kSelectedFree, storage - busy},
                              {disk::kSelectedAvailable, available}});
    view->updateView();
  }
  Tree tree;
  FakeStat stat;
  std::unique_ptr<Module> m;
  VKMStatusbarviewDISK* view = nullptr;
};

TEST_F(DiskMenuBar, TextAndGauge) {
  show(0, 0);
  EXPECT_EQ(view->percentageLabel->textString(), QStringLiteral("0%"));  // no volume: no division

  // 95 % full, free space shown: a 5 % gauge in the alert colour.
  show(100e9f, 95e9f);
  EXPECT_EQ(view->percentageLabel->textString(), QStringLiteral("5%"));
  EXPECT_NEAR(view->gaugeView->currentValue(), 5.0, 1e-3);
  EXPECT_EQ(view->gaugeView->innerColor(), view->colorObject->alertColor());

  // Exactly 0.9 as a float is below 0.9 as a double: the warning colour.
  show(10.0f, 9.0f);
  EXPECT_EQ(view->gaugeView->innerColor(), view->colorObject->warningColor());
  show(10.0f, 5.0f);
  EXPECT_EQ(view->gaugeView->innerColor(), view->colorObject->statusLabelColor());

  // Used space as a capacity.
  post(disk::kMenuBarType, 1);
  post(disk::kMenuBarText, 1);
  show(500e9f, 123.4e9f);
  EXPECT_EQ(view->percentageLabel->textString(), QStringLiteral("123.4 GB"));
}

TEST_F(DiskMenuBar, TooltipOnlyWithoutText) {
  show(100.0f, 58.0f);
  EXPECT_TRUE(view->toolTip().isEmpty());
  post(disk::kMenuBarText, 2);
  show(100.0f, 58.0f);
  EXPECT_TRUE(view->percentageLabel->textString().isEmpty());
  EXPECT_EQ(view->toolTip(), QStringLiteral("Capacity Free: 42%"));
  post(disk::kMenuBarType, 1);
  EXPECT_EQ(view->toolTip(), QStringLiteral("Capacity Used: 58%"));
}

// A tray's tool tip said "Disk: 42%" beside the other modules' used shares,
// so a volume 58 % full read as 42 % full: it names the figure shown.
TEST_F(DiskMenuBar, TheTrayToolTipNamesTheFigure) {
  const struct {
    qint64 figure, form;
    const char* item;  // the item's own tool tip
    const char* tray;  // a tray's square, with the module's name
  } cases[] = {
      {0, 0, "42% free", "Disk: 42% free"},
      {1, 0, "58% used", "Disk: 58% used"},
      {2, 0, "30% free + purgeable", "Disk: 30% free + purgeable"},
      {0, 1, "42.0 GB free", "Disk: 42.0 GB free"},
      {1, 1, "58.0 GB used", "Disk: 58.0 GB used"},
      // Without a text the view's own tool tip names the figure already.
      {0, 2, "Capacity Free: 42%", "Capacity Free: 42%"},
      {1, 2, "Capacity Used: 58%", "Capacity Used: 58%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "figure " << c.figure << " form " << c.form);
    post(disk::kMenuBarType, c.figure);
    post(disk::kMenuBarText, c.form);
    show(100e9f, 58e9f, 30e9f);
    EXPECT_EQ(VKMCompactForm::toolTip(view).toStdString(), c.item);
    EXPECT_EQ(VKMCompactForm::describe(view, QStringLiteral("Disk")).toStdString(), c.tray);
  }
}

// The item makes its tool tip again when its pixels change or the view says
// its tool tip did; free and free + purgeable draw alike on Linux, so a new
// figure says so.
TEST_F(DiskMenuBar, ANewFigureTellsTheItemOfItsToolTip) {
  struct Counter : QObject {
    int changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      changes += event->type() == QEvent::ToolTipChange;
      return false;
    }
  } counter;
  show(100.0f, 58.0f, 42.0f);
  view->installEventFilter(&counter);
  post(disk::kMenuBarType, 2);
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(VKMCompactForm::toolTip(view).toStdString(), "42% free + purgeable");
  post(disk::kMenuBarText, 1);
  EXPECT_EQ(counter.changes, 2);
  view->removeEventFilter(&counter);
}

TEST_F(DiskMenuBar, WidthsFollowTheMask) {
  show(100.0f, 58.0f);
  const auto width = [](QWidget* w) { return tv::View::frameOf(w).width(); };
  const double arrows = width(view->activityView), text = width(view->percentageLabel),
               name = width(view->label3LettersContainer), gauge = width(view->gaugeView);
  const struct {
    qint64 mask;
    double width;
  } cases[] = {{0, 0}, {1, text}, {8 | 1, arrows + text}, {15, arrows + text + name + gauge + 2}, {2, gauge + 2}};
  for (const auto& c : cases) {
    post(disk::kIconSubItemsChanged, c.mask);
    disktest::drain();
    EXPECT_DOUBLE_EQ(width(view), c.width) << c.mask;
  }
  // In order: arrows, text, letters, gauge.
  post(disk::kIconSubItemsChanged, 15);
  disktest::drain();
  EXPECT_DOUBLE_EQ(tv::View::frameOf(view->percentageLabel).x(), arrows);
  EXPECT_DOUBLE_EQ(tv::View::frameOf(view->gaugeView).x(), arrows + text + name + 1);
}

// A value under 10 % takes the room of two digits, so the item does not move
// when the value crosses 10 %.
TEST_F(DiskMenuBar, AOneDigitPercentageTakesTheRoomOfTwo) {
  post(disk::kIconSubItemsChanged, 15);
  disktest::drain();
  show(100.0f, 95.0f);  // 5 % free
  ASSERT_EQ(view->percentageLabel->textString(), QStringLiteral("5%"));
  const double oneDigit = tv::View::frameOf(view).width();
  show(100.0f, 50.0f);
  ASSERT_EQ(view->percentageLabel->textString(), QStringLiteral("50%"));
  EXPECT_DOUBLE_EQ(tv::View::frameOf(view).width(), oneDigit);
}

TEST_F(DiskMenuBar, AnUnchangedTextDoesNotLayOutAgain) {
  show(100.0f, 58.0f);
  const int runs = view->layoutCount();
  show(100.0f, 58.1f);  // still "42%"
  EXPECT_EQ(view->layoutCount(), runs);
  show(100.0f, 50.0f);
  EXPECT_EQ(view->layoutCount(), runs + 1);
  post(disk::kMenuBarText, 2);  // without text every refresh lays out
  const int before = view->layoutCount();
  view->updateView();
  view->updateView();
  EXPECT_EQ(view->layoutCount(), before + 2);
}

TEST_F(DiskMenuBar, ArrowColouring) {
  VKMMenubarIndicatorsView* arrows = view->activityView;
  const struct {
    qint64 style;
    int up, down;
  } cases[] = {{0, 3, 3}, {1, 2, 2}, {5, 2, 2}, {0, 3, 3}, {-1, 3, 3}};
  for (const auto& c : cases) {
    post(disk::kActivityIndColoringStyle, c.style);
    EXPECT_EQ(arrows->isUsingColoredUPArrow(), c.up) << c.style;
    EXPECT_EQ(arrows->isUsingColoredDOWNArrow(), c.down) << c.style;
  }
  const QColor read = QColor::fromRgbF(1, 0, 0, 1);
  tv::NotificationCenter::defaultCenter().post(disk::kArrowColorRead, QVariant::fromValue(read));
  EXPECT_EQ(arrows->upArrow()->upArrowColor(), read);
  // The shape reaches the arrows and the sampler (the settings show the
  // arrows with any shape but none).
  post(disk::kActivityIndStyle, 1);
  post(disk::kIconSubItemsChanged, 15);
  disktest::drain();
  EXPECT_EQ(arrows->indicatorShape(), 1);
  EXPECT_TRUE(view->discActivityObject->isRunning());
  post(disk::kActivityIndStyle, 3);
  EXPECT_FALSE(view->discActivityObject->isRunning());
}

TEST_F(DiskMenuBar, LitArrowsAreDrawn) {
  post(disk::kActivityIndColoringStyle, 1);
  post(disk::kActivityIndStyle, 0);
  post(disk::kIconSubItemsChanged, 15);
  disktest::drain();
  show(100.0f, 58.0f);
  const QColor write = QColor::fromRgbF(0, 0, 1, 1);
  tv::NotificationCenter::defaultCenter().post(disk::kArrowColorWrite, QVariant::fromValue(write));
  VKMMenubarIndicatorsView* arrows = view->activityView;
  const QRectF down = tv::View::frameOf(arrows->downArrow());
  const QPointF inView = QPointF(tv::View::frameOf(arrows).x(), 0) + down.center();
  const auto pixelAt = [&](double scale) {
    const QImage image = tv::renderToImage(view, scale);
    // Frames count from the bottom; the image from the top.
    const QPointF p(inView.x() * scale, (view->height() - tv::View::frameOf(arrows).y() - down.center().y()) * scale);
    return image.pixelColor(p.toPoint());
  };
  arrows->setDownloadColorPower(0.0f);
  const QColor idle = pixelAt(2);
  arrows->setDownloadColorPower(1.0f);
  const QColor lit = pixelAt(2);
  EXPECT_GT(lit.blue(), 200) << lit.name(QColor::HexArgb).toStdString();
  EXPECT_GT(lit.alpha(), idle.alpha());
  (void)inView;
}

TEST(DiskArrowPair, MadeInCodeItIsSetUpInTheLabelColour) {
  VKMMenubarIndicatorsViewDisk pair(QRectF(0, 0, 8, 15));
  ASSERT_NE(pair.upArrow(), nullptr);
  EXPECT_NE(qobject_cast<VKMMenubarIndicatorDisk*>(pair.upArrow()), nullptr);
  EXPECT_NE(qobject_cast<VKMMenubarIndicatorDisk*>(pair.downArrow()), nullptr);
  const QColor label = tv::systemColors::label();
  EXPECT_EQ(pair.upDownIconColor(), label);
  EXPECT_EQ(pair.upArrowColor(), label);
  EXPECT_EQ(pair.downArrowColor(), label);
  EXPECT_EQ(pair.upArrow()->upDownIconColor(), label);
  EXPECT_EQ(pair.upArrow()->upArrowColor(), label);
  EXPECT_EQ(pair.downArrow()->upDownIconColor(), label);
  EXPECT_EQ(pair.downArrow()->downArrowColor(), label);
  EXPECT_EQ(pair.upArrow()->arrowDirection(), 1);
  EXPECT_EQ(pair.downArrow()->arrowDirection(), 0);
  // A nib's wake-up does not make a second pair of arrows.
  VKMMenubarIndicator* up = pair.upArrow();
  pair.awakeFromNib();
  EXPECT_EQ(pair.upArrow(), up);
  EXPECT_EQ(pair.findChildren<VKMMenubarIndicator*>().size(), 2);
}

}  // namespace
