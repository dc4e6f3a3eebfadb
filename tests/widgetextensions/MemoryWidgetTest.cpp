// The memory widget: its figures and style from the module, the row texts,
// the ring and its text, and what it shows without a module.
#include "common/modules/VKMPreferencesForModules.h"
#include "common/kit/YRFormat.h"
#include "platform/core/PropertyList.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/memory/YRWidgetMemModel.h"
#include "widgets/memory/YRWidgetViewCircleSmall.h"
#include "widgets/memory/YRWidgetViewMedium.h"
#include "widgets/memory/YRWidgetViewSmall.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRWidgetCommonViews.h"
#include "widgets/shared/YRWidgetKinds.h"
#include "widgets/shared/YRWidgetView.h"

#include <QTemporaryDir>
#include <cmath>

namespace {

// The tests feed a dictionary of figures through a property list and a fixture module's bridge
// into the model, then check it at three depths: the model's data, the row texts, and the laid-out
// or rendered views. The style travels separately, through the module's preferences under this
// identifier, and each test sets it before building a model. Most tests share one helper for that
// path; the window test builds its model by hand because it counts refreshes.
const QString kModule = QStringLiteral("com.brantholm.vkmMEM");

class MemoryWidget : public tvtest::HomeTest {
 protected:
  QTemporaryDir data;
  // Returns a model that has already refreshed once from `figures`. Repeated calls write to the
  // same file name, so a loop over cases needs a new model for each case. A `name` without a
  // fixture bundle gives a model without a module.
  std::unique_ptr<YRWidgetMemModel> model(const QVariantMap& figures, const QString& name = "vkmMEM") {
    const QString file = data.filePath("mem.plist");
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function's
    // return type does not allow.
    EXPECT_TRUE(tv::plist::writeFile(file, figures));
    auto bridge = wt::makeBridge(name, QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
    // The data file has to be set while the bridge is still ours; the move below leaves the local
    // pointer empty.
    wt::setModelDataFile(*bridge, file);
    auto m = std::make_unique<YRWidgetMemModel>(std::move(bridge));
    m->init();
    // The bridge refreshes before the model, so that updateData works from the figures just
    // written; the drain then runs queued work before the caller reads anything.
    m->objcShortcut->updateModel();
    m->updateData();
    tv::WidgetHost::drainMainQueue();
    return m;
  }
  // An invalid value removes the key instead of storing something. That makes "missing" a real
  // case, and clears what an earlier case in the same loop left behind.
  static void setStyle(const QVariant& value) {
    if (value.isValid())
      VKMPreferencesForModules::standardUserDefaults()->setObject(value, "oldSchoolNewSchool", kModule);
    else
      VKMPreferencesForModules::standardUserDefaults()->removeObjectForKey("oldSchoolNewSchool", kModule);
  }
  static QStringList titles(const YRWidgetMemModel& m) {
    QStringList out;
    for (const YRWidgetMemRow& r : YRWidgetMemRows(m)) out << r.title;
    return out;
  }
};

// Sizes are in bytes and the pressure is in percent. The zero for memCompress is a real reading
// and must show as a size, not as a dash. memSwapUsed is left out, which a test below relies on.
const QVariantMap kFigures{{"memFree", 1073741824.0},    {"memInactive", 536870912.0}, {"memWired", 536870912.0},
                           {"memActive", 1610612736.0}, {"memCache", 268435456.0},    {"memApp", 2147483648.0},
                           {"memCompress", 0.0},        {"memPressure", 85.0},        {"memTotal", 8589934592.0}};

// Only the number 1, whether stored as an integer or a double, picks the old-school rows; a
// missing key, other numbers and the text "1" all give the new-school ones.
TEST_F(MemoryWidget, TheStyleSettingPicksTitlesAndValues) {
  const QStringList oldSchool{"Free", "Inactive", "Wired", "Active", "Cached Files"};
  const QStringList newSchool{"Pressure", "App Memory", "Wired", "Compressed", "Cached Files"};
  struct Case {
    const char* name;
    QVariant setting;
    bool old;
  };
  const Case cases[] = {{"1", QVariant(qint64(1)), true},     {"1.0", QVariant(1.0), true},
                        {"0", QVariant(qint64(0)), false},    {"missing", QVariant(), false},
                        {"2", QVariant(qint64(2)), false},    {"the text 1", QVariant(QStringLiteral("1")), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStyle(c.setting);
    auto m = model(kFigures);
    // The style is held twice, for the values and for the labels. If the two disagreed, a title
    // would stand beside another row's figure.
    EXPECT_EQ(m->data.type, c.old);
    EXPECT_EQ(m->dataLabel.type, c.old);
    EXPECT_EQ(titles(*m), c.old ? oldSchool : newSchool);
    const auto rows = YRWidgetMemRows(*m);
    // Row 0 changes its kind with the style: a size for Free, a percentage for Pressure. Row 3 is
    // 1610612736 bytes for Active or 0 for Compressed. Rows 2 and 4 have the same titles in both
    // styles and are left out here.
    EXPECT_EQ(rows[0].value, c.old ? YRFormat::doubleCapacityToString(1073741824.0) : QStringLiteral("85%"));
    EXPECT_EQ(rows[1].value, YRFormat::doubleCapacityToString(c.old ? 536870912.0 : 2147483648.0));
    EXPECT_EQ(rows[3].value, YRFormat::doubleCapacityToString(c.old ? 1610612736.0 : 0.0));
  }
}

TEST_F(MemoryWidget, SizesUseTheSharedByteFormatter) {
  setStyle(qint64(1));
  auto m = model(kFigures);
  const auto rows = YRWidgetMemRows(*m);
  EXPECT_TRUE(rows[2].value.startsWith("512 ")) << rows[2].value.toStdString();  // wired: 512 MB
  // 1610612736 / 1024^3 = 1.5; either decimal separator is accepted, so the locale does not decide
  // the result.
  EXPECT_TRUE(rows[3].value.startsWith("1.5 ") || rows[3].value.startsWith("1,5 ")) << rows[3].value.toStdString();
  EXPECT_EQ(rows[4].value, YRFormat::doubleCapacityToString(268435456.0));
}

// Follows one pressure figure through the row, the shared text, the fraction, and the circle's
// text and pixels, so that none of them can treat a failed or absent reading differently.
TEST_F(MemoryWidget, PressureInTheRowTheRingAndItsText) {
  setStyle(qint64(0));
  struct Case {
    const char* name;
    QVariant pressure;
    const char* text;
    double fraction;
    std::optional<QColor> arc;  // the ring's colour at three o'clock
  };
  // The integer 95 stands among doubles to show that both number types are read. The expected
  // colours come from warningColor with the same fraction, so a change of palette needs no change
  // here.
  const Case cases[] = {
      {"85", 85.0, "85%", 0.85, warningColor(true, 0.85)},
      {"95", qint64(95), "95%", 0.95, warningColor(true, 0.95)},
      {"40", 40.0, "40%", 0.40, warningColor(true, 0.40)},
      // The module's failed reading: no "-1%", no arc.
      {"-1", -1.0, "-", 0, std::nullopt},
      {"absent", QVariant(), "-", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so removing the pressure in one leaves the shared figures whole.
    QVariantMap figures = kFigures;
    if (c.pressure.isValid())
      figures["memPressure"] = c.pressure;
    else
      figures.remove("memPressure");
    auto m = model(figures);
    EXPECT_EQ(YRWidgetMemRows(*m)[0].value, c.text);
    EXPECT_EQ(YRWidgetMemPressureText(m->data), c.text);
    // A reading of -1 must give 0 and not -0.01, as the ring is drawn from this fraction.
    EXPECT_DOUBLE_EQ(YRWidgetMemPressureFraction(m->data), c.fraction);

    const QSizeF size = tv::widgetFamilySize(tv::WidgetFamily::Small);
    const tv::ui::View circle = YRWidgetViewCircleSmall{*m}.body();
    const tv::ui::Layout layout = tv::ui::layout(circle, size);
    EXPECT_EQ(layout.linesOf("pressure"), QStringList{c.text});
    // Along the row through the text's centre, right of the text, the ring
    // shows its arc at three o'clock (a quarter of the way round), or only
    // its faint track.
    const std::optional<QRectF> text = layout.frameOf("pressure");
    ASSERT_TRUE(text);
    // Rendered at twice the layout's size, so layout coordinates are multiplied by 2 before they
    // index pixels.
    const QImage image = tv::ui::render(circle, size, 2.0);
    const int y = qRound(text->center().y() * 2);
    QList<QRgb> row;
    // Starts two pixels past the text's right edge, so that the text's own pixels are not taken
    // for the ring. Even the 40% arc passes three o'clock, since 0.40 is more than 0.25.
    for (int x = qRound(text->right() * 2) + 2; x < image.width(); ++x) row << image.pixel(x, y);
    const QRgb warnings[] = {warningColor(true, 0.95).rgb(), warningColor(true, 0.85).rgb(),
                             warningColor(true, 0.4).rgb()};
    if (c.arc) {
      EXPECT_TRUE(row.contains(c.arc->rgb())) << c.arc->name().toStdString();
      for (QRgb w : warnings) {
        // Compared by colour and not by position in the list, so two levels that shared a colour
        // would not fail each other.
        if (w != c.arc->rgb()) {
          EXPECT_FALSE(row.contains(w));
        }
      }
    } else {
      for (QRgb w : warnings) EXPECT_FALSE(row.contains(w)) << "only the faint track";
    }
  }
}

// Values are not converted: the text "1024" and a dictionary leave the field empty, while an
// integer is taken as a double. An empty field shows "-", never a size of zero.
TEST_F(MemoryWidget, FiguresThatAreNoNumbersAreAbsent) {
  setStyle(qint64(1));
  QVariantMap figures = kFigures;
  figures["memFree"] = QStringLiteral("1024");
  figures["memInactive"] = QVariantMap{{"bytes", 1}};
  figures["memTotal"] = qint64(8589934592);  // an integer is a number
  auto m = model(figures);
  EXPECT_FALSE(m->data.memFree);
  EXPECT_FALSE(m->data.memInactive);
  EXPECT_EQ(m->data.memTotal, 8589934592.0);
  EXPECT_FALSE(m->data.memSwapUsed) << "not in the dictionary";
  const auto rows = YRWidgetMemRows(*m);
  EXPECT_EQ(rows[0].value, "-");
  EXPECT_EQ(rows[1].value, "-");
}

TEST_F(MemoryWidget, WithoutAModuleEverythingIsEmpty) {
  setStyle(qint64(1));  // unreadable without the module: the titles are the new-school ones
  // The full figures are still written to the file, so the dashes come from the missing module and
  // not from missing data.
  auto m = model(kFigures, "vkmMissing");
  EXPECT_TRUE(m->objcShortcut->moduleBundleIdentifier().isEmpty());
  EXPECT_EQ(titles(*m), (QStringList{"Pressure", "App Memory", "Wired", "Compressed", "Cached Files"}));
  for (const YRWidgetMemRow& r : YRWidgetMemRows(*m)) EXPECT_EQ(r.value, "-") << r.title.toStdString();
  EXPECT_EQ(tv::ui::layout(YRWidgetViewCircleSmall{*m}.body(), {170, 170}).linesOf("pressure"), QStringList{"-"});
}

// A module whose pressure rises a fifth of a point at every refresh, from
// 40.2 %: the third refresh reads 40.6 %, the first two still round to 40 %.
class RisingPressure : public YRWidgetMemModel {
 public:
  using YRWidgetMemModel::YRWidgetMemModel;
  // The base refresh must run first, or it would overwrite the pressure set here. The count goes
  // up after use: 40.2, 40.4, 40.6, then 40.8.
  void updateData() override {
    YRWidgetMemModel::updateData();
    data.memPressure = 40.2 + 0.2 * refreshes++;
  }
  int refreshes = 0;
};

// The window asks each surface's timeline in turn, and each request refreshes
// the one model the extension's widgets share: every surface shows the last
// refresh, so the small, medium and circle widgets never show two readings of
// one figure ("Pressure 40%" beside a ring of "41%").
TEST_F(MemoryWidget, TheWindowShowsOneReadingInEverySurface) {
  setStyle(qint64(0));
  const QString file = data.filePath("mem.plist");
  ASSERT_TRUE(tv::plist::writeFile(file, kFigures));
  auto bridge = wt::makeBridge("vkmMEM", QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  wt::setModelDataFile(*bridge, file);
  RisingPressure model(std::move(bridge));
  // Only init is called, unlike in the fixture's helper: the refreshes are left to the host, so
  // the count below is of its requests alone.
  model.init();
  YRWidgetViews views;
  views.small = YRWidgetViews::of<YRWidgetViewSmall, YRWidgetMemModel>();
  views.medium = YRWidgetViews::of<YRWidgetViewMedium, YRWidgetMemModel>();
  views.circleSmall = YRWidgetViews::of<YRWidgetViewCircleSmall, YRWidgetMemModel>();
  // A plain pointer that owns nothing. The model is declared before the host, so it outlives the
  // bundle that calls the lambda.
  YRCommonWidget* shared = &model;
  tv::WidgetHost host(
      std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor("Memory"), [shared] { return shared; }, views));
  ASSERT_TRUE(host.showWindow(std::nullopt, nullptr));
  ASSERT_EQ(host.surfaces().size(), 3u);  // regular small and medium, circle small

  // Draws each surface's current entry afresh and compares it with the image the surface holds.
  // Family and pixel ratio must be the surface's own, or the images would differ for that reason
  // alone.
  const auto showsTheLastRefresh = [&](const char* when) {
    SCOPED_TRACE(when);
    const QString figure = YRWidgetMemPressureText(model.data);
    for (tv::WidgetSurface* s : host.surfaces()) {
      SCOPED_TRACE(tv::widgetFamilyName(s->family()).toStdString() + " " + s->widget()->kind().toStdString());
      ASSERT_TRUE(s->currentEntry());
      const QImage now = tv::WidgetHost::render(*s->widget(), *s->currentEntry(), s->family(), s->devicePixelRatioF());
      EXPECT_TRUE(s->image() == now) << "the surface still shows an earlier refresh than " << figure.toStdString();
    }
  };
  EXPECT_EQ(model.refreshes, 3) << "one refresh per surface";
  // Three refreshes end at 40.2 + 0.2 * 2 = 40.6, which rounds to 41%; a surface left at either
  // earlier reading would say 40%.
  EXPECT_EQ(YRWidgetMemPressureText(model.data), "41%");
  showsTheLastRefresh("shown");
  // A reload of the circle widget alone refreshes the model for all of them.
  host.reloadTimelines(QStringLiteral("com.brantholm.vkm.mem.circle"));
  tv::WidgetHost::drainMainQueue();
  // The fourth reading, 40.8, still rounds to 41%, so the text could not show that a refresh took
  // place; the count does.
  EXPECT_EQ(model.refreshes, 4);
  showsTheLastRefresh("after the circle's reload");
}

// The longest titles beside large figures: titles shrink, values stay whole.
TEST_F(MemoryWidget, TheSmallViewKeepsTitlesAndFiguresWhole) {
  setStyle(qint64(0));
  QVariantMap figures = kFigures;
  figures.insert("memApp", 123.45 * 1073741824.0);
  figures.insert("memCache", 99.9 * 1073741824.0);
  auto m = model(figures);
  const tv::ui::Layout small = tv::ui::layout(YRWidgetViewSmall{*m}.body(), {170, 170});
  EXPECT_EQ(small.textsOf("row.title"), (QStringList{"Pressure", "App Memory", "Wired", "Compressed", "Cached Files"}));
  // U+2026 is the ellipsis that ends a shortened text. The titles need no such check, as they are
  // compared whole above.
  for (const QString& value : small.textsOf("row.value")) EXPECT_FALSE(value.endsWith(QChar(0x2026))) << qPrintable(value);
}

TEST_F(MemoryWidget, SmallAndMediumShowTheSameFiveRows) {
  setStyle(qint64(0));
  auto m = model(kFigures);
  const QStringList keys = titles(*m);
  const tv::ui::Layout small = tv::ui::layout(YRWidgetViewSmall{*m}.body(), {170, 170});
  // Both families are laid out 170 high, which is what makes the row heights comparable.
  const tv::ui::Layout medium = tv::ui::layout(YRWidgetViewMedium{*m}.body(), {364, 170});
  double lastBottom = 0;
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    // The titles also serve as the layout's keys, so a row missing from either view stops the test
    // here before its frame is read.
    const std::optional<QRectF> s = small.frameOf(key);
    const std::optional<QRectF> md = medium.frameOf(key);
    ASSERT_TRUE(s && md);
    EXPECT_EQ(s->top(), md->top()) << "the same rows at the same heights";
    EXPECT_GE(s->top(), lastBottom) << "in order, from the top";
    EXPECT_LE(s->bottom(), 170 - 16) << "inside the padding";
    lastBottom = s->bottom();
  }
}

}  // namespace
