// The CPU widget: its texts from the CPU module's figures, and the small and
// medium views' columns and rows from the layout pass.
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/cpu/YRWidgetCpuViews.h"

#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>

namespace {

using namespace tv::ui;

// As the CPU module makes it: months to minutes, every one given.
YRDateComponents upTime(qint64 day, qint64 hour, qint64 minute) {
  YRDateComponents c;
  c.month = 0;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  return c;
}

TEST(CpuTexts, LoadUptimeThreadsAndTasks) {
  const QVariant twoDaysThreeHours = QVariant::fromValue(upTime(2, 3, 0));
  struct Case {
    const char* name;
    QVariantMap figures;
    const char* load;
    const char* threads;
    const char* tasks;
  };
  const Case cases[] = {
      {"three averages, one an integer", {{"loadAverage0", 1.5}, {"loadAverage1", 2}, {"loadAverage2", 0.25}},
       "1.50 2.00 0.25", "-", "-"},
      {"the middle one missing", {{"loadAverage0", 1.5}, {"loadAverage2", 0.25}}, "1.50 - 0.25", "-", "-"},
      {"no sample", {}, "- - -", "-", "-"},
      {"counts without decimals", {{"threadsCount", 1234}, {"tasksCount", 301.0}}, "- - -", "1234", "301"},
      {"mistyped values", {{"loadAverage0", QStringLiteral("1.5")}, {"threadsCount", QStringLiteral("12")},
                           {"tasksCount", 7}, {"upTime", 3600}},
       "- - -", "-", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YRWidgetCpuData d = YRWidgetCpuData::fromModelData(c.figures);
    EXPECT_EQ(d.loadAverageText(), QLatin1String(c.load));
    EXPECT_EQ(d.threadsText(), QLatin1String(c.threads));
    EXPECT_EQ(d.tasksText(), QLatin1String(c.tasks));
    EXPECT_EQ(d.upTimeText(), QStringLiteral("-"));
  }
  // The uptime is the shared uptime text: zero parts are left out.
  const YRWidgetCpuData up = YRWidgetCpuData::fromModelData({{QStringLiteral("upTime"), twoDaysThreeHours}});
  EXPECT_EQ(up.upTimeText(), upTime(2, 3, 0).upTimeString());
  EXPECT_EQ(up.upTimeText().trimmed(), QStringLiteral("2d 3h"));
}

TEST(CpuTexts, LoadKeepsItsDecimalPointUnderADecimalCommaLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // Where the machine has a German C locale, the C library's formatting must not follow it either.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const YRWidgetCpuData d = YRWidgetCpuData::fromModelData(
      {{QStringLiteral("loadAverage0"), 1.5}, {QStringLiteral("loadAverage1"), 2}, {QStringLiteral("loadAverage2"), 0.25}});
  EXPECT_EQ(d.loadAverageText(), QStringLiteral("1.50 2.00 0.25"));
  std::setlocale(LC_NUMERIC, previousC.c_str());
  QLocale::setDefault(previous);
}

class CpuWidget : public tvtest::HomeTest {
 protected:
  // A model on the stand-in CPU module publishing `figures` (no file: nothing).
  std::unique_ptr<YRWidgetCpuModel> model(const std::optional<QVariantMap>& figures) {
    auto m = std::make_unique<YRWidgetCpuModel>(
        wt::makeBridge(QStringLiteral("vkmCPU"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR)));
    const QString file = dir.filePath(QStringLiteral("cpu.plist"));
    if (figures) tv::plist::writeFile(file, *figures);
    wt::setModelDataFile(*m->objcShortcut, file);
    m->init();
    m->objcShortcut->updateModel();
    m->updateData();
    return m;
  }
  static QVariantMap sample() {
    return {{QStringLiteral("loadAverage0"), 1.52},
            {QStringLiteral("loadAverage1"), 0.98},
            {QStringLiteral("loadAverage2"), 0.75},
            {QStringLiteral("threadsCount"), 1234},
            {QStringLiteral("tasksCount"), 301},
            {QStringLiteral("upTime"),
             QVariantMap{{QStringLiteral("YRDateComponents"),
                          QVariantMap{{QStringLiteral("month"), 0},
                                      {QStringLiteral("day"), 2},
                                      {QStringLiteral("hour"), 3},
                                      {QStringLiteral("minute"), 0}}}}}};
  }
  QTemporaryDir dir;
  const QSizeF small{170, 170}, medium{364, 170};
};

TEST_F(CpuWidget, SmallStacksUptimeAndLoadAndPutsCountsSideBySide) {
  auto m = model(sample());
  const Layout l = layout(cpu::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_EQ(l.textsOf(QStringLiteral("column.title")), (QStringList{"Uptime", "Load"}));
  EXPECT_EQ(l.textsOf(QStringLiteral("column.value")), (QStringList{upTime(2, 3, 0).upTimeString(), "1.52 0.98 0.75"}));
  EXPECT_EQ(l.textsOf(QStringLiteral("row.title")), (QStringList{"Threads", "Tasks"}));
  EXPECT_EQ(l.textsOf(QStringLiteral("row.value")), (QStringList{"1234", "301"}));

  // Columns: the value under its title, both centred on one axis.
  const std::vector<QRectF> titles = l.framesOf(QStringLiteral("column.title"));
  const std::vector<QRectF> values = l.framesOf(QStringLiteral("column.value"));
  ASSERT_EQ(titles.size(), 2u);
  ASSERT_EQ(values.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_LE(titles[i].bottom(), values[i].top() + 0.5) << i;
    EXPECT_NEAR(titles[i].center().x(), values[i].center().x(), 0.5) << i;
  }
  // 2 points under the uptime, 3 above the load.
  EXPECT_NEAR(titles[1].top() - values[0].bottom(), 5, 0.5);
  // Rows: title and value on one line, the value on the right.
  const std::vector<QRectF> rowTitles = l.framesOf(QStringLiteral("row.title"));
  const std::vector<QRectF> rowValues = l.framesOf(QStringLiteral("row.value"));
  ASSERT_EQ(rowTitles.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(rowTitles[i].center().y(), rowValues[i].center().y(), 0.5) << i;
    EXPECT_LT(rowTitles[i].right(), rowValues[i].left()) << i;
  }
  EXPECT_LT(values[1].bottom(), rowTitles[0].top());

  // Everything inside the padding of the container (shifted 4 down), at one
  // size for the titles and one for the values: a font with taller lines than
  // this one is a shorter widget here. A load past 100 is whole (it may
  // shrink further than the others to fit the width).
  QVariantMap busy = sample();
  for (const char* key : {"loadAverage0", "loadAverage1", "loadAverage2"}) busy.insert(QLatin1String(key), 188.88);
  auto heavy = model(busy);
  const struct {
    const char* name;
    const YRWidgetCpuModel* model;
    QSizeF size;
    bool alike;
  } cases[] = {{"as drawn", m.get(), small, true},
               {"taller lines", m.get(), {170, 150}, true},
               {"load past 100", heavy.get(), small, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout v = layout(cpu::YRWidgetViewSmall{*c.model}.body(), c.size);
    const QRectF content = QRectF(QPointF(0, 4), c.size).adjusted(16, 16, -16, -16);
    for (const char* tag : {"column", "row"})
      for (const QRectF& r : v.framesOf(QLatin1String(tag)))
        EXPECT_TRUE(content.contains(r)) << tag << " at " << r.top() << ".." << r.bottom();
    for (const auto& [column, row] : {std::pair{"column.title", "row.title"}, std::pair{"column.value", "row.value"}}) {
      std::vector<double> sizes = v.fontSizesOf(QLatin1String(column));
      const std::vector<double> rowSizes = v.fontSizesOf(QLatin1String(row));
      sizes.insert(sizes.end(), rowSizes.begin(), rowSizes.end());
      if (c.alike) {
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), sizes.front()), qsizetype(sizes.size())) << column;
      }
    }
    EXPECT_EQ(v.textsOf(QStringLiteral("column.value"))[1], c.model->data.loadAverageText());
  }
}

TEST_F(CpuWidget, MediumPutsAllFourSideBySideAndSitsFourPointsHigher) {
  auto m = model(sample());
  const Layout l = layout(cpu::YRWidgetViewMedium{*m}.body(), medium);
  EXPECT_TRUE(l.framesOf(QStringLiteral("column")).empty());
  EXPECT_EQ(l.textsOf(QStringLiteral("row.title")), (QStringList{"Uptime", "Load", "Threads", "Tasks"}));
  EXPECT_EQ(l.textsOf(QStringLiteral("row.value")),
            (QStringList{upTime(2, 3, 0).upTimeString(), "1.52 0.98 0.75", "1234", "301"}));
  const std::vector<QRectF> rows = l.framesOf(QStringLiteral("row"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_LE(rows[3].bottom(), medium.height());

  // The small container is shifted down, background and all; the medium one is not.
  EXPECT_EQ(layout(cpu::YRWidgetViewSmall{*m}.body(), small).frameOf(QStringLiteral("extended")),
            QRectF(QPointF(0, 4), small));
  EXPECT_EQ(l.frameOf(QStringLiteral("extended")), QRectF(QPointF(0, 0), medium));
}

TEST_F(CpuWidget, WithoutASampleEveryValueIsADash) {
  auto m = model(std::nullopt);
  EXPECT_TRUE(m->objcShortcut->hasModelData());
  const Layout s = layout(cpu::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_EQ(s.textsOf(QStringLiteral("column.value")), (QStringList{"-", "- - -"}));
  EXPECT_EQ(s.textsOf(QStringLiteral("row.value")), (QStringList{"-", "-"}));
  EXPECT_EQ(layout(cpu::YRWidgetViewMedium{*m}.body(), medium).textsOf(QStringLiteral("row.value")),
            (QStringList{"-", "- - -", "-", "-"}));
  // No module at all: the same dashes, the title row without a name.
  YRWidgetCpuModel none(wt::makeBridge(QStringLiteral("vkmCPU"), dir.filePath(QStringLiteral("empty"))));
  none.init();
  none.objcShortcut->updateModel();
  none.updateData();
  EXPECT_FALSE(none.objcShortcut->hasModelData());
  EXPECT_EQ(layout(cpu::YRWidgetViewMedium{none}.body(), medium).textsOf(QStringLiteral("row.value")),
            (QStringList{"-", "- - -", "-", "-"}));
}

}  // namespace
