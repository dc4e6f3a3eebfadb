// The GPU views: value texts and gauges, the menu-bar view's layout, the rows
// and the panels.
#include "common/kit/VKMCompactForm.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/services/VKMHelperObject.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "modules/gpu/VKMModuleModelGPU.h"
#include "modules/gpu/VKMStatusbarCompactviewGPU.h"
#include "modules/gpu/VKMStatusbarExpandedviewGPU.h"
#include "modules/gpu/VKMStatusbarOverviewViewGPU.h"
#include "modules/gpu/VKMStatusbarviewGPU.h"
#include "modules/gpu/VKMUnitViewGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/gpu/GPUTestSupport.h"
#include "tests/support/SensorHelper.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QVariantMap dataWith(const QVariantMap& selected, double fps) {
  return {{gpu::kGpus, QVariantMap{{QStringLiteral("k"), selected}}}, {gpu::kSelectedGpu, selected}, {gpu::kFps, fps}};
}

QString identity(const QString& key) { return key; }

TEST(GPUValues, TextAndGaugeByValueType) {
  const QVariantMap quarter = gputest::entry(QStringLiteral("A"), 8LL << 30, 6LL << 30, 37);
  const QVariantMap zeroTotal = gputest::entry(QStringLiteral("B"), 0, 0, -1);
  const QVariantMap noFigures = gputest::entry(QStringLiteral("C"), -1, -1, -1);
  const QVariantMap idle = gputest::entry(QStringLiteral("D"), 8LL << 30, 8LL << 30, 0);
  const std::optional<double> none;
  const struct {
    const char* name;
    qint64 type;
    QVariantMap data;
    QString text;
    std::optional<double> gauge;
  } cases[] = {
      {"150 fps fill the gauge", gpu::kValueFPS, dataWith(quarter, 150), QStringLiteral("150"), 100},
      {"60 fps", gpu::kValueFPS, dataWith(quarter, 60), QStringLiteral("60"), 50},
      {"memory in use", gpu::kValueMemory, dataWith(quarter, 0), QStringLiteral("25%"), 25},
      {"utilisation", gpu::kValueProcessor, dataWith(quarter, 0), QStringLiteral("37%"), 37},
      {"a measured 0", gpu::kValueProcessor, dataWith(idle, 0), QStringLiteral("0%"), 0},
      {"none in use", gpu::kValueMemory, dataWith(idle, 0), QStringLiteral("0%"), 0},
      // A figure the GPU does not publish is no reading, not a measured zero.
      {"no memory figures", gpu::kValueMemory, dataWith(noFigures, 0), QStringLiteral("-"), none},
      {"a total of 0", gpu::kValueMemory, dataWith(zeroTotal, 0), QStringLiteral("-"), none},
      {"no utilisation published", gpu::kValueProcessor, dataWith(noFigures, 0), QStringLiteral("-"), none},
      {"no device, utilisation", gpu::kValueProcessor, QVariantMap{{gpu::kFps, 0.0}}, QStringLiteral("-"), none},
      {"no device, memory", gpu::kValueMemory, VKMModuleModelGPU::modelDataFor({}, QStringLiteral("x"), 0),
       QStringLiteral("-"), none},
      {"no device, frame rate", gpu::kValueFPS, VKMModuleModelGPU::modelDataFor({}, QString(), 60),
       QStringLiteral("-"), none},
      {"nothing published", gpu::kValueFPS, QVariantMap(), QStringLiteral("-"), none},
      {"another type", 3, dataWith(quarter, 150), QString(), none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VKMGPUValues::stringTemperature(c.type, c.data, identity), c.text) << c.name;
    EXPECT_EQ(VKMGPUValues::gaugeValue(c.type, c.data), c.gauge) << c.name;
  }
}

// A started module's menu-bar view, with values published and settings posted.
class GPUStatusbar : public tvtest::HomeTest {
 protected:
  // The view draws only while it is shown, as in its status item.
  void SetUp() override {
    view()->setParent(&window);
    view()->show();
    window.show();
  }
  void TearDown() override { view()->setParent(nullptr); }
  QWidget window;
  VKMStatusbarviewGPU* view() const { return qobject_cast<VKMStatusbarviewGPU*>(module.views()->statusbarview()); }
  void post(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, value);
    tvtest::settle();
  }
  gputest::Module module;
};

TEST_F(GPUStatusbar, WidthFollowsTheSubItems) {
  VKMStatusbarviewGPU* v = view();
  ASSERT_TRUE(v && v->percentageLabel() && v->gaugeView() && v->label3LettersContainer());
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 37), 0));
  post(gpu::kMenuBarText, gpu::kValueProcessor);
  EXPECT_EQ(v->percentageLabel()->stringValue(), QStringLiteral("37%"));
  const double text = v->percentageLabel()->frame().width();
  const double name = v->label3LettersContainer()->frame().width();
  const double gauge = v->gaugeView()->frame().width();
  EXPECT_EQ(gauge, 16);  // a pie
  const struct {
    qint64 mask;
    double width;
  } cases[] = {{7, text + name - 1 + 1 + gauge}, {4, name - 1}, {2, 1 + gauge}, {1, text}, {5, text + name - 1}};
  for (const auto& c : cases) {
    post(gpu::kIconSubItemsChanged, c.mask);
    EXPECT_EQ(v->frame().width(), c.width) << c.mask;
    EXPECT_EQ(v->frame().height(), 22) << c.mask;
    EXPECT_EQ(v->gaugeView()->isHidden(), !(c.mask & gpu::kSubItemGauge)) << c.mask;
  }
  post(gpu::kMenuBarGaugeType, 0);  // a bar is narrower
  post(gpu::kIconSubItemsChanged, 2);
  EXPECT_EQ(v->frame().width(), 1 + 6);
  post(gpu::kMenuBarGaugeType, 7);  // no such type: the bar stays
  EXPECT_EQ(v->gaugeView()->gaugeDefinedType(), 1);
}

// A value under 10 % takes the room of two digits, so the item does not move
// when the value crosses 10 %.
TEST_F(GPUStatusbar, AOneDigitPercentageTakesTheRoomOfTwo) {
  VKMStatusbarviewGPU* v = view();
  ASSERT_TRUE(v);
  post(gpu::kIconSubItemsChanged, 7);
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 5), 0));
  post(gpu::kMenuBarText, gpu::kValueProcessor);
  ASSERT_EQ(v->percentageLabel()->stringValue(), QStringLiteral("5%"));
  const double oneDigit = v->frame().width();
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 37), 0));
  v->updateView();  // the refresh
  ASSERT_EQ(v->percentageLabel()->stringValue(), QStringLiteral("37%"));
  EXPECT_EQ(v->frame().width(), oneDigit);
}

TEST_F(GPUStatusbar, HiddenValueTextKeepsItsPlaceAndMovesToTheTooltip) {
  VKMStatusbarviewGPU* v = view();
  ASSERT_TRUE(v);
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), 8LL << 30, 6LL << 30, 37), 0));
  post(gpu::kMenuBarText, gpu::kValueMemory);
  EXPECT_EQ(v->toolTip(), QString());
  post(gpu::kMenuBarTextRealText, 1);
  post(gpu::kIconSubItemsChanged, 6);
  EXPECT_EQ(v->percentageLabel()->stringValue(), QString());
  EXPECT_EQ(v->percentageLabel()->frame().x(), 0);
  EXPECT_EQ(v->label3LettersContainer()->frame().x(), 0);
  EXPECT_EQ(v->toolTip(), QStringLiteral("Memory: 25%"));
  EXPECT_FLOAT_EQ(v->gaugeView()->currentValue(), 25);
  // The frame rate uses the narrow text widths.
  post(gpu::kMenuBarTextRealText, 0);
  post(gpu::kMenuBarText, gpu::kValueFPS);
  EXPECT_EQ(v->percentageLabel()->stringValue(), QStringLiteral("0"));
  EXPECT_EQ(v->percentageLabel()->frame().width(), 18);
}

TEST_F(GPUStatusbar, DrawsTheGaugeOfTheValue) {
  VKMStatusbarviewGPU* v = view();
  ASSERT_TRUE(v);
  // The test process has no named colours: give the theme two of its own.
  v->colorObject()->setStatusLabelColor(Qt::black);
  v->colorObject()->setStatusQuarternaryLabelColor(QColor(0, 0, 0, 40));
  post(gpu::kMenuBarText, gpu::kValueProcessor);
  post(gpu::kIconSubItemsChanged, gpu::kSubItemGauge);
  auto inked = [v] {
    const QImage image = tv::renderToImage(v, 1);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
  };
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 5), 0));
  v->updateView();
  const int low = inked();
  module.publish(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 95), 0));
  v->updateView();
  EXPECT_GT(inked(), low + 20);
}

// The rows of pixels that `rect` of `image` inks (alpha above half).
QList<int> inkedRows(const QImage& image, const QRect& rect) {
  QList<int> rows;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) {
        rows << y;
        break;
      }
  return rows;
}

// An integrated GPU that publishes no utilisation and no memory figures, the
// one the item follows by default, on a machine without the private module
// that measures the frame rate: its texts, tool tips and the tray's square
// show no reading, never "0%" or "0"; the gauge stays empty and the history
// takes no sample.
TEST_F(GPUStatusbar, AGPUWithoutFiguresShowsNoReading) {
  gputest::SysRoot root(gputest::i915SysRoot());
  VKMStatusbarviewGPU* v = view();
  ASSERT_TRUE(v && v->percentageLabel() && v->gaugeView());
  v->colorObject()->setStatusLabelColor(Qt::black);
  v->colorObject()->setStatusQuarternaryLabelColor(QColor(0, 0, 0, 40));
  post(gpu::kIconSubItemsChanged, 7);
  // One refresh as the timer drives it: the model, then the views.
  module.controller->updateModel();
  module.controller->updateViews();
  tvtest::settle();
  ASSERT_EQ(module.model()->modelData().value(gpu::kGpus).toMap().keys(), QStringList{QStringLiteral("0000:00:02.0")});
  EXPECT_EQ(module.views()->grapharrayobj->sampleCount(), 0);

  const struct {
    qint64 type;
    const char* name;
  } types[] = {{gpu::kValueProcessor, "Processor"}, {gpu::kValueMemory, "Memory"}, {gpu::kValueFPS, "Frames per second"}};
  for (const auto& t : types) {
    post(gpu::kMenuBarText, t.type);
    EXPECT_EQ(v->percentageLabel()->stringValue(), QStringLiteral("-")) << t.name;
    EXPECT_EQ(VKMCompactForm::describe(v, QStringLiteral("GPU")), QStringLiteral("GPU: -")) << t.name;
    for (qint64 gauge : {0, 1, 2}) {  // bar, pie, ring
      post(gpu::kMenuBarGaugeType, gauge);
      const QImage image = tv::renderToImage(v, 1);
      // The text is a dash: ink on a row or two, where "0%" stands taller.
      const QList<int> text = inkedRows(image, v->percentageLabel()->geometry() & image.rect());
      EXPECT_FALSE(text.isEmpty()) << t.name;
      EXPECT_LE(text.size(), 2) << t.name;
      EXPECT_TRUE(inkedRows(image, v->gaugeView()->geometry() & image.rect()).isEmpty())
          << t.name << " gauge " << gauge;
      EXPECT_TRUE(inkedRows(VKMCompactForm::render(v, 1), QRect(0, 0, 22, 22)).isEmpty()) << t.name << " square";
    }
    // With the text hidden its tool tip names the value.
    post(gpu::kMenuBarTextRealText, 1);
    EXPECT_EQ(v->toolTip(), QStringLiteral("%1: -").arg(QLatin1String(t.name)));
    post(gpu::kMenuBarTextRealText, 0);
  }
  module.controller->updateViews();
  tvtest::settle();
  EXPECT_EQ(module.views()->grapharrayobj->sampleCount(), 0);
}

TEST(GPUOverview, TileShowsTheValueOverItsRing) {
  VKMStatusbarOverviewViewGPU tile;
  tile.resize(80, 80);
  tile.awakeFromNib();
  tile.setModelData(dataWith(gputest::entry(QStringLiteral("A"), -1, -1, 37), 150));
  tile.show();
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarText, gpu::kValueFPS);
  EXPECT_EQ(tile.stringValue(), QStringLiteral("150"));
  EXPECT_FLOAT_EQ(tile.currentValue(), 100);
  tv::NotificationCenter::defaultCenter().post(gpu::kMenuBarText, gpu::kValueProcessor);
  EXPECT_EQ(tile.stringValue(), QStringLiteral("37%"));
  EXPECT_FLOAT_EQ(tile.currentValue(), 37);
  // A GPU that publishes no utilisation: no reading and an empty ring.
  tile.setModelData(dataWith(gputest::entry(QStringLiteral("B"), -1, -1, -1), 150));
  tile.updateView();
  EXPECT_EQ(tile.stringValue(), QStringLiteral("-"));
  EXPECT_FLOAT_EQ(tile.currentValue(), 0);
}

TEST(GPURow, ShowsDashesForUnknownValues) {
  VKMColor colors;
  VKMUnitViewGPU row(&colors, 2);
  EXPECT_EQ(row.frame().height(), 1);
  row.setTitlename(QStringLiteral("Navi 21"));
  row.setValue1(-1);
  row.setValue2(37.4f);
  row.updateView();
  EXPECT_EQ(row.textfieldTitle()->stringValue(), QStringLiteral("Navi 21"));
  EXPECT_EQ(row.textfieldValue1()->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(row.textfieldValue2()->stringValue(), QStringLiteral("37%"));
  EXPECT_EQ(row.textfieldLabel1()->stringValue(), QStringLiteral("Memory"));
  EXPECT_EQ(row.textfieldValue1()->textColor(), colors.windowLabelColor());
  EXPECT_EQ(row.textfieldTitle()->font(), colors.fontforGPULabels());
  row.setTitlename(QString());
  row.updateView();
  EXPECT_EQ(row.textfieldTitle()->stringValue(), QStringLiteral("-"));
}

// A row rounds as the menu bar does: exact halves go to the even neighbour,
// so 1 GiB of 8 GiB reads the same in both places.
TEST(GPURow, RoundsHalvesAsTheMenuBarDoes) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.5f, "0%"}, {1.5f, "2%"}, {2.5f, "2%"}, {12.5f, "12%"}, {13.5f, "14%"},
               {37.5f, "38%"}, {99.5f, "100%"}, {12.4f, "12%"}, {12.6f, "13%"}, {0, "0%"}, {100, "100%"}};
  VKMColor colors;
  VKMUnitViewGPU row(&colors, 2);
  for (const auto& c : cases) {
    row.setValue2(c.value);
    row.updateView();
    EXPECT_EQ(row.textfieldValue2()->stringValue(), QLatin1String(c.text)) << c.value;
  }
  // 1 GiB in use of 8 GiB: 12.5 %.
  const QVariantMap eighth = gputest::entry(QStringLiteral("A"), 8LL << 30, 7LL << 30, 25);
  row.setValue1(static_cast<float>(*VKMGPUValues::memoryPercent(eighth)));
  row.updateView();
  EXPECT_EQ(row.textfieldValue1()->stringValue(),
            VKMGPUValues::stringTemperature(gpu::kValueMemory, dataWith(eighth, 0), identity));
  EXPECT_EQ(row.textfieldValue1()->stringValue(), QStringLiteral("12%"));
}

// The panels of a started module, shown in a window.
class GPUPanels : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    window.resize(270, 400);
    window.show();
  }
  template <class Panel>
  Panel* panel(bool compact) {
    auto* p = qobject_cast<Panel*>(compact ? module.views()->statusbarcompactview()
                                           : module.views()->statusbarExpandedview());
    p->setParent(&window);
    p->show();
    return p;
  }
  static QRectF frameFromTop(QWidget* row) {
    // y of the row's top edge, counted from the panel's top.
    const QRectF f = tv::View::frameOf(row);
    const double h = tv::View::frameOf(row->parentWidget()).height();
    return QRectF(f.x(), h - f.y() - f.height(), f.width(), f.height());
  }
  // The title of the compact panel's helper prompt ("" without one).
  static QString prompt(VKMStatusbarCompactviewGPU* p) {
    return p->helperMissingView() ? p->helperMissingView()->btnHelperNotRunning()->text() : QString();
  }
  // Refreshes the panel until its prompt says `text`. Each refresh asks the
  // helper again, whose ping a loaded machine can let time out.
  static bool refreshedUntil(VKMStatusbarCompactviewGPU* p, const char* text) {
    return tvtest::waitFor([&] {
      p->updateView();
      return prompt(p) == QLatin1String(text);
    });
  }
  QWidget window;
  gputest::Module module;
};

TEST_F(GPUPanels, CompactPanelWaitsForGPUsWithTheHelperMissingView) {
  auto* p = panel<VKMStatusbarCompactviewGPU>(true);
  module.publish(VKMModuleModelGPU::modelDataFor({}, QString(), 0));
  p->updateView();
  ASSERT_TRUE(p->helperMissingView());
  EXPECT_TRUE(p->viewsDico().isEmpty());
  p->layoutSubtreeIfNeeded();
  EXPECT_EQ(frameFromTop(p->helperMissingView()).y(), 8);
  EXPECT_EQ(p->frame().height(), 8 + p->helperMissingView()->sizeHint().height() + 8);

  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QString(), 0));
  p->updateView();
  EXPECT_FALSE(p->helperMissingView());
  ASSERT_EQ(p->viewsDico().size(), 2);
  EXPECT_EQ(p->frame().height(), 20 + 2 * 64 + 40);
  p->layoutSubtreeIfNeeded();
  VKMUnitViewGPU* intel = p->viewsDico().value(QStringLiteral("0000:00:02.0"));
  VKMUnitViewGPU* amd = p->viewsDico().value(QStringLiteral("0000:03:00.0"));
  EXPECT_EQ(frameFromTop(intel), QRectF(0, 20, 270, 64));
  EXPECT_EQ(frameFromTop(amd), QRectF(0, 84, 270, 64));
  amd->layoutSubtreeIfNeeded();
  EXPECT_EQ(amd->textfieldTitle()->stringValue(), QStringLiteral("Navi 21"));
  EXPECT_EQ(amd->textfieldValue1()->stringValue(), QStringLiteral("25%"));
  EXPECT_EQ(amd->textfieldValue2()->stringValue(), QStringLiteral("37%"));
  EXPECT_EQ(tv::View::frameOf(amd->textfieldValue2()).right(), 270 - 8);
  EXPECT_EQ(intel->textfieldValue1()->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(intel->textfieldValue2()->stringValue(), QStringLiteral("-"));
}

// With the helper running, the prompt waits for the first sample of the
// graphics devices, then says that none was found.
TEST_F(GPUPanels, CompactPanelSaysNoneWasFoundOnceTheTableIsKnownEmpty) {
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  tvtest::SensorHelper helper;
  ASSERT_TRUE(helper.start(VKMHelperObject::isHelperRunning));

  auto* p = panel<VKMStatusbarCompactviewGPU>(true);
  module.publish({});  // no sample yet
  EXPECT_TRUE(refreshedUntil(p, "Contacting Helper")) << prompt(p).toStdString();
  module.publish(VKMModuleModelGPU::modelDataFor({}, QString(), 0));
  EXPECT_TRUE(refreshedUntil(p, "No Sensors Found")) << prompt(p).toStdString();
  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QString(), 0));
  p->updateView();
  EXPECT_FALSE(p->helperMissingView());
  EXPECT_EQ(p->viewsDico().size(), 2);
}

// Started before its helper, the panel's prompt follows the helper from one
// refresh to the next: no restart needed, whatever it said when it was made.
TEST_F(GPUPanels, CompactPanelPromptFollowsAHelperStartedAfterIt) {
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  ASSERT_FALSE(VKMHelperObject::isHelperRunning());
  auto* p = panel<VKMStatusbarCompactviewGPU>(true);
  module.publish({});  // no sample yet
  p->updateView();
  ASSERT_TRUE(p->helperMissingView());
  EXPECT_TRUE(refreshedUntil(p, "Helper Not Running!")) << prompt(p).toStdString();

  tvtest::SensorHelper helper;
  ASSERT_TRUE(helper.start(VKMHelperObject::isHelperRunning));
  EXPECT_TRUE(refreshedUntil(p, "Contacting Helper")) << prompt(p).toStdString();
  // A sample found no graphics device.
  module.publish(VKMModuleModelGPU::modelDataFor({}, QString(), 0));
  EXPECT_TRUE(refreshedUntil(p, "No Sensors Found")) << prompt(p).toStdString();

  helper.stop();
  EXPECT_TRUE(refreshedUntil(p, "Helper Not Running!")) << prompt(p).toStdString();
}

// The prompt's own button asks the helper, and its title says the answer
// without waiting for the panel's next refresh.
TEST_F(GPUPanels, ThePromptsButtonSaysTheHelpersAnswer) {
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  auto* p = panel<VKMStatusbarCompactviewGPU>(true);
  module.publish(VKMModuleModelGPU::modelDataFor({}, QString(), 0));
  p->updateView();
  ASSERT_TRUE(p->helperMissingView());
  ASSERT_TRUE(tvtest::waitFor([&] { return prompt(p) == QLatin1String("Helper Not Running!"); }))
      << prompt(p).toStdString();
  tvtest::SensorHelper helper;
  ASSERT_TRUE(helper.start(VKMHelperObject::isHelperRunning));
  p->helperMissingView()->btnHelperNotRunning()->click();
  EXPECT_TRUE(tvtest::waitFor([&] { return prompt(p) == QLatin1String("No Sensors Found"); }))
      << prompt(p).toStdString();
}

TEST_F(GPUPanels, RowWithoutVideoMemoryShowsADash) {
  QTemporaryDir apps;
  // Where the helper's bundle is looked for, for this test only.
  struct Applications {
    explicit Applications(const QString& dir) { qputenv("TALLYVANE_APPLICATIONS", dir.toUtf8()); }
    ~Applications() { qunsetenv("TALLYVANE_APPLICATIONS"); }
  } applications(apps.path());
  auto* p = panel<VKMStatusbarExpandedviewGPU>(false);
  const QVariantMap gpus{{QStringLiteral("a"), gputest::entry(QStringLiteral("Zero"), 0, 0, 3)}};
  module.publish(VKMModuleModelGPU::modelDataFor(gpus, QString(), 59.5f));
  p->updateView();
  ASSERT_EQ(p->viewsDico().size(), 1);
  VKMUnitViewGPU* row = p->viewsDico().first();
  EXPECT_EQ(row->value1(), -1);
  EXPECT_EQ(row->textfieldValue1()->stringValue(), QStringLiteral("-"));
  EXPECT_EQ(row->textfieldValue2()->stringValue(), QStringLiteral("3%"));
  EXPECT_EQ(p->fpsValue->stringValue(), QStringLiteral("60"));
  // No device: no frame rate measured.
  module.publish(VKMModuleModelGPU::modelDataFor({}, QString(), 59.5f));
  p->updateView();
  EXPECT_EQ(p->fpsValue->stringValue(), QStringLiteral("-"));
  module.publish(VKMModuleModelGPU::modelDataFor(gpus, QString(), 59.5f));
  // The frame rate shows only with a helper installed and recent enough.
  const struct {
    const char* version;
    bool rateShown;
  } cases[] = {{nullptr, false}, {"20230401", false}, {"20230402", true}};
  for (const auto& c : cases) {
    if (c.version)
      tvtest::writeFile(
          apps.path() + QStringLiteral("/Tally Vane Helper.app/Contents/Info.plist"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>com.brantholm.tallyvanepluginsmanager3</string>"
                     "<key>CFBundleVersion</key><string>") +
              c.version + "</string></dict></plist>");
    p->updateView();
    EXPECT_EQ(p->fpsValue->isHidden(), !c.rateShown) << (c.version ? c.version : "none");
    EXPECT_EQ(p->fpsCaption->isHidden(), !c.rateShown) << (c.version ? c.version : "none");
    EXPECT_EQ(p->missingHelpView->isHidden(), c.rateShown) << (c.version ? c.version : "none");
  }
}

// Without the private module the panel's frame rate is no reading, as the
// menu bar's.
TEST_F(GPUPanels, FrameRateNotMeasuredReadsADash) {
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  gputest::SysRoot root(gputest::amdgpuSysRoot());
  auto* p = panel<VKMStatusbarExpandedviewGPU>(false);
  module.controller->updateModel();
  ASSERT_EQ(module.model()->modelData().value(gpu::kGpus).toMap().size(), 1);
  p->updateView();
  EXPECT_EQ(p->viewsDico().first()->textfieldValue2()->stringValue(), QStringLiteral("42%"));
  EXPECT_EQ(p->fpsValue->stringValue(), QStringLiteral("-"));
  // Measured, even at 0, it is a number.
  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QString(), 0.0f));
  p->updateView();
  EXPECT_EQ(p->fpsValue->stringValue(), QStringLiteral("0"));
}

TEST_F(GPUPanels, HiddenPanelBuildsItsRowsOnlyOnce) {
  auto* p = qobject_cast<VKMStatusbarExpandedviewGPU*>(module.views()->statusbarExpandedview());
  module.publish(VKMModuleModelGPU::modelDataFor(gputest::twoGpus(), QString(), 0));
  p->updateView();  // not in a visible window: the first rows only
  EXPECT_EQ(p->viewsDico().size(), 2);
  QVariantMap three = gputest::twoGpus();
  three.insert(QStringLiteral("0000:04:00.0"), gputest::entry(QStringLiteral("Third"), -1, -1, 1));
  module.publish(VKMModuleModelGPU::modelDataFor(three, QString(), 0));
  p->updateView();
  EXPECT_EQ(p->viewsDico().size(), 2);
}

}  // namespace
