// The network module's settings, menu-bar view and panels, driven through the
// view controller as the host drives them.
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMCompactForm.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/network/VKMModuleControllerNET.h"
#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNETKeys.h"
#include "modules/network/VKMStatusbarCompactviewNET.h"
#include "modules/network/VKMStatusbarExpandedviewNET.h"
#include "modules/network/VKMStatusbarviewNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "platform/status/StatusItem.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/PaneFit.h"
#include "tests/support/TrayContrast.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace {

using NetworkViews = nettest::ClockTest;

VKMPreferencesForModules* settings() { return VKMPreferencesForModules::standardUserDefaults(); }
QVariant stored(const QString& key) { return settings()->objectForKey(key, net::kModuleId); }

// Records the module's announcements.
struct Announcements {
  Announcements() {
    for (const QString& name : {net::kArrowStatusChanged, net::kArrowStyleDidChanged, net::kShowGraph,
                                net::kArrowColorDOWN, net::kArrowColorUP, net::kMenuBarGaugeType,
                                net::kMenuBarUnitTraffic, net::kIconSubItemsChanged})
      tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [this, name](const tv::Notification& n) {
        last[name] = n.object;
        names << name;
      });
  }
  QObject anchor;
  QHash<QString, QVariant> last;
  QStringList names;
};

struct Started {
  explicit Started(bool load = true) {
    if (!load) return;
    m.setVkmPreferencesDefault();
    QCoreApplication::processEvents();
  }
  nettest::Tree tree;
  nettest::Addresses addresses;
  nettest::Module m{tree, addresses, false};
  VKMViewsControllerNET* vc() const { return m.controller->viewsController(); }
  auto* bar() const { return qobject_cast<VKMStatusbarviewNET*>(vc()->statusbarview()); }
  // As a status item holds it: shown, never on screen (a hidden view skips its refresh).
  VKMStatusbarviewNET* shownBar() const {
    bar()->setAttribute(Qt::WA_DontShowOnScreen);
    bar()->show();
    return bar();
  }
  auto* compact() const { return qobject_cast<VKMStatusbarPanelNET*>(vc()->statusbarcompactview()); }
  auto* expanded() const { return qobject_cast<VKMStatusbarPanelNET*>(vc()->statusbarExpandedview()); }
  void publish(double in, double out) const {
    QVariantMap r = m.controller->model()->modelData();
    r.insert(net::kDeltaIn, in);
    r.insert(net::kDeltaOut, out);
    m.controller->model()->setModelData(r);
  }
};

void settle() { tvtest::settle(); }

// Every title of the settings pane shows whole, at the default font and at
// a quarter larger; both colour wells show the buttons that open the colour
// panel.
TEST_F(NetworkViews, TheSettingsPaneShowsItsControlsWhole) {
  Started s;
  tvtest::expectWellsHoldTheirButtons(s.m.controller->preferencesModuleView(), 2);
  tvtest::expectPaneFitsAtBothSizes(s.m.controller->preferencesModuleView());
}

TEST_F(NetworkViews, DefaultsAreAnnouncedAndNothingIsWritten) {
  Announcements heard;
  Started s;
  EXPECT_EQ(heard.last.value(net::kArrowColorDOWN).value<QColor>(), VKMViewsControllerNET::defaultDownColor());
  EXPECT_EQ(heard.last.value(net::kArrowColorUP).value<QColor>(), VKMViewsControllerNET::defaultUpColor());
  EXPECT_EQ(heard.last.value(net::kIconSubItemsChanged).toLongLong(), 9);  // rates and indicators
  for (const QString& name : {net::kArrowStatusChanged, net::kArrowStyleDidChanged, net::kShowGraph,
                              net::kMenuBarGaugeType, net::kMenuBarUnitTraffic})
    EXPECT_EQ(heard.last.value(name).toLongLong(), 0) << name.toStdString();
  settle();
  EXPECT_TRUE(settings()->objectForKey(net::kPrefArrowDownColor, net::kModuleId).isNull());
  EXPECT_TRUE(settings()->objectForKey(net::kPrefSubItems, net::kModuleId).isNull());
  // The menu-bar item: the arrows in their colours, the rates beside them.
  EXPECT_FALSE(s.bar()->upDownView->isHidden());
  EXPECT_EQ(s.bar()->upDownView->downArrowColor(), VKMViewsControllerNET::defaultDownColor());
  EXPECT_EQ(tv::View::frameOf(s.bar()->upDownTextView).x(), 8);
}

TEST_F(NetworkViews, ShapeThreeHidesTheIndicatorsAtOnceWithoutWritingTheParts) {
  Announcements heard;
  Started s;
  s.vc()->popUpStyle->setCurrentIndex(3);
  s.vc()->actionSelectShapeStyle(s.vc()->popUpStyle);
  EXPECT_EQ(heard.last.value(net::kIconSubItemsChanged).toLongLong(), 1);
  settle();
  EXPECT_TRUE(s.bar()->upDownView->isHidden());
  // The rates move to the left edge.
  EXPECT_EQ(tv::View::frameOf(s.bar()->upDownTextView).x(), 0);
  EXPECT_EQ(s.bar()->width(), tv::View::frameOf(s.bar()->upDownTextView).width());
  EXPECT_EQ(stored(net::kPrefIndicatorShape).toLongLong(), 3);
  EXPECT_TRUE(stored(net::kPrefSubItems).isNull());
  // A later load recomputes the parts from the controls.
  s.vc()->loadPreferences();
  EXPECT_EQ(heard.last.value(net::kIconSubItemsChanged).toLongLong(), 1);
}

TEST_F(NetworkViews, ColoursAreStoredReadBackAndABadBlobGivesTheDefault) {
  const QColor blue = QColor::fromRgbF(0.0f, 0.5f, 1.0f, 0.75f);
  {
    Started s;
    s.vc()->kpColorWellIncoming->setColor(blue);  // as the colour panel does: sends the action
    settle();
    EXPECT_EQ(s.bar()->upDownView->downArrowColor().rgba(), blue.rgba());
    EXPECT_EQ(s.bar()->gaugeView->innerColor().rgba(), blue.rgba());
  }
  const std::optional<QColor> kept = tv::colorData::decode(stored(net::kPrefArrowDownColor).toByteArray());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->rgba(), blue.rgba());
  settings()->setObject(QByteArray("\x04\x0bstreamtyped\x81\xe8\x03", 16), net::kPrefArrowUpColor, net::kModuleId);
  Announcements heard;
  Started again;
  EXPECT_EQ(heard.last.value(net::kArrowColorDOWN).value<QColor>().rgba(), blue.rgba());
  EXPECT_EQ(heard.last.value(net::kArrowColorUP).value<QColor>(), VKMViewsControllerNET::defaultUpColor());
  EXPECT_EQ(again.vc()->kpColorWellIncoming->color().rgba(), blue.rgba());
}

TEST_F(NetworkViews, LowTrafficIsZeroForEveryViewButNotInThePublishedRecord) {
  settings()->setObject(qint64(1), net::kPrefNotShowLowTraffic, net::kModuleId);
  Started s;
  ASSERT_TRUE(s.vc()->btnNotShowLowTrafficState());
  s.publish(1023, 1024);
  for (const QVariantMap& seen : {s.vc()->modelData(), s.bar()->modelData(), s.compact()->modelData(),
                                  s.expanded()->modelData()}) {
    EXPECT_EQ(seen.value(net::kDeltaIn).toDouble(), 0.0);
    EXPECT_EQ(seen.value(net::kDeltaOut).toDouble(), 1024.0);
  }
  EXPECT_EQ(s.m.controller->model()->modelData().value(net::kDeltaIn).toDouble(), 1023.0);
  // Turned off in the pane: the rates pass as they are.
  s.vc()->btnNotShowLowTraffic->setState(0);
  s.vc()->actionSelectNotShowLowTraffic(s.vc()->btnNotShowLowTraffic);
  settle();
  s.publish(1023, 1024);
  EXPECT_EQ(s.vc()->modelData().value(net::kDeltaIn).toDouble(), 1023.0);
  EXPECT_EQ(stored(net::kPrefNotShowLowTraffic).toLongLong(), 0);
}

TEST_F(NetworkViews, TheUnitChangesOnTheNextRefresh) {
  Started s;
  s.shownBar();
  s.publish(100, 200);
  s.bar()->updateView();
  EXPECT_EQ(s.bar()->upDownTextView->textStringDown(), QStringLiteral("100 B/s"));
  s.vc()->popupUnitTraffic->setCurrentIndex(1);
  s.vc()->actionSelectUnitTraffic(s.vc()->popupUnitTraffic);
  EXPECT_EQ(s.bar()->upDownTextView->textStringDown(), QStringLiteral("100 B/s"));
  s.bar()->updateView();
  EXPECT_EQ(s.bar()->upDownTextView->textStringDown(), QStringLiteral("800 b/s"));
  EXPECT_EQ(s.bar()->upDownTextView->textStringUp(), QStringLiteral("1 Kb/s"));
  settle();
  EXPECT_EQ(stored(net::kPrefUnitTraffic).toLongLong(), 1);
}

TEST_F(NetworkViews, ActivityPowersFollowTheHighestRates) {
  Started s;
  auto* bar = s.shownBar();
  const struct {
    qint64 mode;
    double in, out;
    float down, up;  // expected powers
  } steps[] = {
      {2, 1000, 400, 1.0f, 1.0f},  // the first traffic sets the maxima
      {2, 500, 200, 0.5f, 0.5f},
      {2, 100, 10, 0.2f, 0.2f},  // a tenth, and less, show at the floor
      {3, 0, 0, 0.0f, 0.0f},
      {3, 2000, 100, 1.0f, 0.25f},  // a new highest download
      {0, 10, 10, 1.0f, 0.25f},     // modes 0 and 1 leave the powers
      {1, 10, 10, 1.0f, 0.25f},
  };
  for (const auto& st : steps) {
    tv::NotificationCenter::defaultCenter().post(net::kArrowStatusChanged, st.mode);
    s.publish(st.in, st.out);
    bar->updateView();
    EXPECT_FLOAT_EQ(bar->downloadColorPower(), st.down) << st.in;
    EXPECT_FLOAT_EQ(bar->uploadColorPower(), st.up) << st.out;
    EXPECT_FLOAT_EQ(bar->upDownView->downloadColorPower(), st.down) << st.in;
  }
  EXPECT_EQ(bar->lastMaxValueDown(), 2000.0f);
  EXPECT_EQ(bar->lastMaxValueUp(), 400.0f);
}

TEST_F(NetworkViews, TheGraphStyleReachesTheGaugeAndThePanelsUnchanged) {
  Started s;
  EXPECT_EQ(s.bar()->gaugeView->graphDefinedType(), 0);
  s.vc()->popupGaugeType->setCurrentIndex(2);
  s.vc()->actionSelectGaugeType(s.vc()->popupGaugeType);
  EXPECT_EQ(s.bar()->gaugeView->graphDefinedType(), 2);
  EXPECT_EQ(s.bar()->gaugeView->gaugeDefinedType(), 4);
  EXPECT_EQ(s.compact()->netGraph->graphDefinedType(), 2);
  EXPECT_EQ(s.expanded()->netGraph->graphDefinedType(), 2);
  settle();
  EXPECT_EQ(stored(net::kPrefGraphStyle).toLongLong(), 2);
}

TEST_F(NetworkViews, TheMenuBarItemDrawsTheArrowsInTheirColours) {
  settings()->setObject(qint64(1), net::kPrefShowDisplayColor, net::kModuleId);
  settings()->setObject(qint64(11), net::kPrefSubItems, net::kModuleId);  // rates, graph, indicators
  Started s;
  settle();
  s.publish(50'000, 1'000);
  s.m.controller->updateViews();
  settle();
  auto* bar = s.bar();
  EXPECT_EQ(bar->width(), 8 + 46 + 1 + 20 + 1);
  const QImage image = tv::renderToImage(bar, 2).copy();
  const auto countNear = [&image](int x0, int x1, int y0, int y1, const QColor& c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const QColor p = image.pixelColor(x, y);
        if (p.alpha() > 200 && std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
            std::abs(p.blue() - c.blue()) < 40)
          ++n;
      }
    return n;
  };
  const QColor green = VKMViewsControllerNET::defaultDownColor(), red = VKMViewsControllerNET::defaultUpColor();
  // Qt's y runs down: the upload arrow is in the upper half of the column.
  EXPECT_GT(countNear(0, 16, 22, 44, green), 5);
  EXPECT_EQ(countNear(0, 16, 0, 22, green), 0);
  EXPECT_GT(countNear(0, 16, 0, 22, red), 5);
}

}  // namespace

namespace {

// With the defaults the item shows both arrows in the menu bar's text colour.
TEST_F(NetworkViews, TheDefaultItemShowsTheArrows) {
  Started s;
  settle();
  auto* bar = s.shownBar();
  // The application's named colour; a test executable ships none.
  bar->colorObject->setStatusLabelColor(QColor(20, 20, 20));
  EXPECT_EQ(bar->upDownView->upDownIconColor(), QColor(20, 20, 20));
  const QImage image = tv::renderToImage(bar, 2).copy();
  int upper = 0, lower = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 16; ++x)
      if (image.pixelColor(x, y).alpha() > 128) (y < 22 ? upper : lower)++;
  EXPECT_GT(upper, 5);
  EXPECT_GT(lower, 5);
}

}  // namespace

namespace {

// The item in a tray's square: one row a direction, legible at any rate, and
// never a bare graph box.
TEST_F(NetworkViews, TheTraySquareReadsAtAnyRate) {
  for (const qint64 parts : {qint64(9), qint64(11)}) {  // rates and arrows; with the graph too
    SCOPED_TRACE(parts);
    settings()->setObject(parts, net::kPrefSubItems, net::kModuleId);
    Started s;
    settle();
    auto* bar = s.shownBar();
    bar->colorObject->setStatusLabelColor(QColor(20, 20, 20));
    const struct {
      double in, out;
    } rates[] = {{0, 0}, {1017 * 1024.0, 992 * 1024.0}, {1.5e9, 3e6}, {999, 1023}};
    for (const auto& rate : rates) {
      s.publish(rate.in, rate.out);
      s.m.controller->updateViews();
      settle();
      for (qreal ratio : {1.0, 2.0}) {
        const QImage square = VKMCompactForm::render(bar, ratio);
        ASSERT_EQ(square.size(), QSize(22, 22) * ratio);
        const int side = square.width(), half = side / 2;
        // Each half holds its row: strong ink, as tall as legible text, none of
        // it against the square's right edge (a figure cut short).
        for (int row = 0; row < 2; ++row) {
          int top = side, bottom = -1, count = 0, edge = 0;
          for (int y = row * half; y < (row + 1) * half; ++y)
            for (int x = 0; x < side; ++x)
              if (square.pixelColor(x, y).alpha() > 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++count;
                if (x == side - 1) ++edge;
              }
          EXPECT_GT(count, 6 * ratio) << rate.in << " row " << row << " at " << ratio;
          EXPECT_GE(bottom - top + 1, qRound(6 * ratio)) << rate.in << " row " << row << " at " << ratio;
          EXPECT_EQ(edge, 0) << rate.in << " row " << row << " at " << ratio;
        }
      }
    }
  }
}

// "Coloured" indicators: the tray's square shows the arrows in the chosen
// colours, as the menu bar does, and on a panel they keep their hue at 3:1.
TEST_F(NetworkViews, TheTraySquareShowsTheArrowsInTheirChosenColours) {
  const QColor yellow(255, 214, 10), green = VKMViewsControllerNET::defaultDownColor();
  settings()->setObject(qint64(1), net::kPrefShowDisplayColor, net::kModuleId);
  settings()->setObject(qint64(9), net::kPrefSubItems, net::kModuleId);  // rates and arrows
  settings()->setObject(tv::colorData::encode(yellow), net::kPrefArrowUpColor, net::kModuleId);
  Started s;
  settle();
  auto* bar = s.shownBar();
  bar->colorObject->setStatusLabelColor(QColor(20, 20, 20));
  s.publish(50'000, 1'000);
  s.m.controller->updateViews();
  settle();
  tv::StatusItem item(tv::StatusItem::VariableLength);
  QPointer<QWidget> content = bar;
  tv::StatusItem::CompactForm form;
  form.count = [] { return 1; };
  form.render = [content](int, qreal ratio) { return VKMCompactForm::render(content, ratio); };
  item.setCompactForm(form);
  // The arrows' column, the upload arrow in the upper half: pixels of a hue.
  const auto hueCount = [](const QImage& image, bool upper, const QColor& colour) {
    int n = 0;
    const int half = image.height() / 2;
    for (int y = upper ? 0 : half; y < (upper ? half : image.height()); ++y)
      for (int x = 0; x < image.width() / 4; ++x) {
        const QColor p = image.pixelColor(x, y);
        if (p.alpha() > 200 && p.hsvSaturation() > 120 && std::abs(p.hsvHue() - colour.hsvHue()) < 12) ++n;
      }
    return n;
  };
  tv::Appearance& appearance = tv::Appearance::instance();
  using Look = tv::Appearance::BarLook;
  const struct {
    Look look;
    QColor panel;
  } panels[] = {{Look::Desktop, QColor()}, {Look::Light, QColor(0xf6, 0xf5, 0xf4)}, {Look::Dark, QColor(0x35, 0x35, 0x35)}};
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.panel.name().toStdString());
    appearance.setStatusBarLook(panel.look, panel.panel);
    item.refresh();
    const QImage square = item.compactImage(0, 2.0);
    EXPECT_GT(hueCount(square, true, yellow), 4);
    EXPECT_EQ(hueCount(square, false, yellow), 0);
    EXPECT_GT(hueCount(square, false, green), 4);
    if (!panel.panel.isValid()) continue;
    // The upload arrow as shown on the panel: its yellow, or a rim beside
    // it, reads.
    const QImage shown = tvtest::onBar(square, panel.panel);
    int legible = 0;
    for (int y = 0; y < shown.height() / 2; ++y)
      for (int x = 0; x < shown.width() / 4; ++x) {
        bool nearYellow = false;
        for (int j = std::max(0, y - 2); j <= std::min(shown.height() - 1, y + 2); ++j)
          for (int i = std::max(0, x - 2); i <= std::min(shown.width() - 1, x + 2); ++i)
            nearYellow = nearYellow || std::abs(square.pixelColor(i, j).hsvHue() - yellow.hsvHue()) < 12;
        if (nearYellow && tv::wcag::contrastRatio(shown.pixelColor(x, y), panel.panel) >= 3.0) ++legible;
      }
    EXPECT_GT(legible, 4);
  }
  appearance.setStatusBarLook(Look::Desktop);
}

TEST_F(NetworkViews, TheTrayToolTipCarriesBothRates) {
  settings()->setObject(qint64(2), net::kPrefSubItems, net::kModuleId);  // the graph alone
  Started s;
  settle();
  auto* bar = s.shownBar();
  s.publish(2048, 1'048'576 * 3);
  s.m.controller->updateViews();
  settle();
  EXPECT_EQ(VKMCompactForm::toolTip(bar), "Upload: 3.0 MB/s\nDownload: 2 KB/s");
}

}  // namespace
