/*
 * Renders the line graph, the row of graphs and the bar graph offscreen and probes single pixels,
 * given in y-up points, to see where samples land. The usual setup connects a data source, wakes
 * the graph and sets a maximum and a colour before samples go in. The order matters, because
 * waking or resizing a graph sizes its source, and a line graph's source loses its history with
 * that. Stub sources record what a graph asks of them. The last tests cover how many samples it
 * takes before something shows: two for a line graph, one for a bar graph.
 */
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMGraphBar.h"
#include "common/kit/VKMGraphMultiple.h"
#include "tests/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

using kittest::painted;
using kittest::pixelAt;

namespace {

// A source that answers only the two required messages (like the memory
// module's data object) and counts what it is asked.
class BareSource : public VKMGraphDataSource {
 public:
  // Writes at most kCapacity points, whatever size is asked for, but records the size as it was
  // asked, so that a test can see a graph requesting too much. The points get their index as x and
  // a zero value, which wipes values a test stored earlier.
  void initArraysWithMaxSize(qint64 n) override {
    ++inits;
    lastInit = n;
    for (qint64 i = 0; i < std::min<qint64>(n, kCapacity); ++i) points[size_t(i)] = QPointF(double(i), 0);
  }
  const QPointF* arrayToDisplay() override { return points.data(); }
  std::array<QPointF, kCapacity> points{};
  int inits = 0;
  qint64 lastInit = -1;
};

// Adds a second series to the bare source and counts the requests for it. It returns the same
// points for both series, since the test looks at the requests and not at the drawing.
class TwoSeriesSource : public BareSource {
 public:
  const QPointF* arrayToDisplay2() override {
    ++asked2;
    return points.data();
  }
  int asked2 = 0;
};

QImage render(QWidget* w) { return tv::renderToImage(w, 1.0); }

// The default count covers the longest series a buffer can hold, so no slot keeps its initial
// zero, whatever the width of the graph.
void fill(VKMGraphArrays& a, float value, int count = 350) {
  for (int i = 0; i < count; ++i) a.addNewValue(value);
}

TEST(Graph, SampleHeightFollowsMaxValueAndGraphType) {
  struct Case {
    int type;
    double paintedY, emptyY;
  };
  // 60 high, maximum 100, every sample 50: type 0 fills up to 30; type 1 draws
  // series 1 downwards from the middle at half scale, down to 15.
  const Case cases[] = {{0, 28, 32}, {1, 17, 13}};
  for (const Case& c : cases) {
    VKMGraphArrays data;
    data.awakeFromNib();
    VKMGraph graph(QRectF(0, 0, 200, 60));
    graph.setGraphObject(&data);
    graph.awakeFromNib();
    graph.setGraphDefinedType(c.type);
    graph.setMaxValue(100);
    graph.setGraphColor(Qt::red);
    // Samples go in after both objects are awake, since the sizing done at wake-up would clear
    // them.
    fill(data, 50);
    const QImage img = render(&graph);
    EXPECT_TRUE(painted(pixelAt(img, 100, c.paintedY))) << "type " << c.type;
    EXPECT_FALSE(painted(pixelAt(img, 100, c.emptyY))) << "type " << c.type;
    // The newest point has x 200, so the area also covers the last pixel column, 199.
    EXPECT_TRUE(painted(pixelAt(img, 199, c.paintedY))) << "right edge, type " << c.type;
  }
}

// The buffer and the graph may wake in either order. Waking last, the buffer could put its own 350
// points back over the 200 the graph had asked for, so the size has to be right again by the end
// of the first refresh.
TEST(Graph, NewestSampleIsOnTheRightEdgeFromTheFirstRefresh) {
  for (const bool graphWakesFirst : {false, true}) {
    VKMGraphArrays data;  // a nib-made buffer holds 350 points
    VKMGraph graph(QRectF(0, 0, 200, 60));
    graph.setGraphObject(&data);
    if (graphWakesFirst) {
      graph.awakeFromNib();
      data.awakeFromNib();
    } else {
      data.awakeFromNib();
      graph.awakeFromNib();
    }
    graph.setMaxValue(100);
    graph.setGraphColor(Qt::red);
    // This render must come before the samples: correcting the size clears the buffer, and a
    // sample added earlier would be lost.
    render(&graph);  // the first refresh happens before any sample
    data.addNewValue(0);  // a history starts with its second sample
    data.addNewValue(100);
    EXPECT_EQ(data.maxSizeVar(), 200);
    const QImage img = render(&graph);
    // The area climbs from value 0 at x 198 to value 100 at x 200, so column 199 is well above 10
    // points high, while column 150 lies before the start of the history.
    EXPECT_TRUE(painted(pixelAt(img, 199, 10))) << graphWakesFirst;
    EXPECT_FALSE(painted(pixelAt(img, 150, 10))) << graphWakesFirst;
  }
}

TEST(Graph, WidthChangeRestartsBothSourcesAMoveDoesNot) {
  BareSource own, extern_;
  VKMGraph graph(QRectF(0, 0, 200, 60));
  graph.setGraphObject(&own);
  graph.setExternGraphObject(&extern_);
  graph.awakeFromNib();
  EXPECT_EQ(own.lastInit, 200);
  EXPECT_EQ(extern_.lastInit, 200);
  // Taken as a baseline because the test leaves open how often waking sizes the source; from here
  // on, just the changes count.
  const int before = own.inits;

  graph.setFrame(QRectF(0, 0, 150, 60));
  EXPECT_EQ(own.lastInit, 150);
  EXPECT_EQ(extern_.lastInit, 150);
  EXPECT_EQ(own.inits, before + 1);

  // The sample count is the whole part of the width, so 150.5 still asks for 150 and the history
  // must survive.
  graph.setFrame(QRectF(0, 0, 150.5, 60));   // same sample count
  graph.setFrame(QRectF(12, 7, 150.5, 60));  // moved
  EXPECT_EQ(own.inits, before + 1);
}

// The graph itself limits the size it requests, so a source that does no clamping is not asked for
// more than 350 points or fewer than one. Width 500 becomes 350 and width 0.5, whose whole part is
// 0, becomes 1.
TEST(Graph, SeriesLengthStaysWithinOneTo350ForAnySource) {
  BareSource memoryLike;
  VKMGraph graph(QRectF(0, 0, 500, 60));
  graph.setExternGraphObject(&memoryLike);
  graph.awakeFromNib();
  EXPECT_EQ(memoryLike.lastInit, 350);
  graph.setFrame(QRectF(0, 0, 0.5, 60));
  EXPECT_EQ(memoryLike.lastInit, 1);
  // A graph that shrank to nothing still follows its width afterwards.
  graph.setFrame(QRectF(0, 0, 80, 60));
  EXPECT_EQ(memoryLike.lastInit, 80);
}

TEST(Graph, WiderThanASeriesKeepsTheNewestOnTheRightEdge) {
  VKMGraphArrays data;
  data.awakeFromNib();
  VKMGraph graph(QRectF(0, 0, 400, 60));
  graph.setGraphObject(&data);
  graph.awakeFromNib();
  graph.setMaxValue(100);
  graph.setGraphColor(Qt::red);
  fill(data, 100);
  const QImage img = render(&graph);
  // The 350 samples are moved right by 400 - 350 = 50 points, so the area runs from x 50 to the
  // right edge: 60 is inside it and 40 is in the empty part.
  EXPECT_TRUE(painted(pixelAt(img, 399, 30)));
  EXPECT_TRUE(painted(pixelAt(img, 60, 30)));
  EXPECT_FALSE(painted(pixelAt(img, 40, 30)));
}

TEST(Graph, MaximumRules) {
  VKMGraphArrays data;
  data.awakeFromNib();
  VKMGraph graph(QRectF(0, 0, 100, 60));
  graph.setGraphObject(&data);
  graph.awakeFromNib();
  graph.setMaxValue(100);
  // The scale is points per unit of value: 60 high over a maximum of 100 gives 0.6.
  EXPECT_FLOAT_EQ(graph.scale(), 0.6f);
  // Dividing by a zero maximum has no usable result, so the last scale stays in force even though
  // the maximum itself reads 0.
  graph.setMaxValue(0);  // keeps the scale
  EXPECT_FLOAT_EQ(graph.scale(), 0.6f);
  EXPECT_FLOAT_EQ(graph.maxValue(), 0);

  data.addNewValue(40);
  data.addNewValue2(10);
  graph.setIsMaxValueDynamic(true);
  render(&graph);
  // The larger of the two series decides, 40 and not 10, and replaces the maximum of 0 set by
  // hand. The scale grows with it to 60 / 40 = 1.5.
  EXPECT_FLOAT_EQ(graph.maxValue(), 40);
  EXPECT_FLOAT_EQ(graph.scale(), 60.0f / 40.0f);
}

TEST(Graph, TypeZeroNeverAsksForTheSecondSeries) {
  TwoSeriesSource source;
  VKMGraph graph(QRectF(0, 0, 50, 20));
  graph.setGraphObject(&source);
  graph.awakeFromNib();
  graph.setMaxValue(10);
  render(&graph);
  EXPECT_EQ(source.asked2, 0);
  graph.setGraphDefinedType(2);
  render(&graph);
  // Just more than zero, because the number of requests in one render is not part of the rule.
  EXPECT_GT(source.asked2, 0);
}

TEST(Graph, ASourceWithoutASecondSeriesKeepsGraphTypeZero) {
  // The memory module's data object answers only the two required messages:
  // at any graph type its one series fills the whole height, as at type 0.
  for (const int type : {0, 2, 3, 7}) {
    BareSource bare;
    VKMGraph graph(QRectF(0, 0, 50, 40));
    graph.setExternGraphObject(&bare);
    graph.awakeFromNib();
    graph.setGraphDefinedType(type);
    graph.setMaxValue(100);
    graph.setGraphColor(Qt::red);
    graph.setGraphColor2(Qt::blue);
    // The points are written directly, past the waking above, which had reset them to zero. All of
    // them are set, so the check does not depend on how many the graph reads.
    for (size_t i = 0; i < bare.points.size(); ++i) bare.points[i].setY(80);
    const QImage img = render(&graph);
    // 80 of 100 in 40 points: up to y 32 from the bottom, in the first colour.
    EXPECT_TRUE(painted(pixelAt(img, 25, 30))) << "type " << type;
    // The second colour is pure blue with no red in it, so a full red channel proves that the
    // first colour was used.
    EXPECT_EQ(pixelAt(img, 25, 30).red(), 255) << "type " << type;
    EXPECT_FALSE(painted(pixelAt(img, 25, 34))) << "type " << type;
  }
}

TEST(Graph, FollowsTheColourObject) {
  VKMColor colors;
  VKMGraph graph(QRectF(0, 0, 10, 10));
  graph.setColorObject(&colors);
  graph.awakeFromNib();
  EXPECT_EQ(graph.graphColor(), colors.windowGraphBlueColor());
  tv::NotificationCenter::defaultCenter().post(vkm::kBackgroundColorIntegerDidChanged, qint64(3));
  EXPECT_EQ(graph.graphColor(), QColor::fromRgbF(1, 1, 1, 0.9f));
  EXPECT_EQ(graph.graphColor2(), QColor::fromRgbF(1, 1, 1, 0.5f));
  tv::NotificationCenter::defaultCenter().post(vkm::kBackgroundColorIntegerDidChanged, qint64(0));
  // Interface files and bindings set the drawing properties by name.
  EXPECT_TRUE(graph.setProperty("graphDefinedType", 2));
  // QObject::setProperty returns true for a declared property only. For an unknown name it stores
  // a dynamic property and returns false, so a renamed property would already fail the line
  // before.
  EXPECT_EQ(graph.graphDefinedType(), 2);
}

TEST(GraphMultiple, RowGeometry) {
  struct Case {
    qint64 count;
    double width;
    qint64 gap, graphWidth;
  };
  // The gap depends on the count, and the graph width is the whole part of what remains per graph.
  // For 3 graphs in 200 points, two gaps of 15 leave 170, and 170 / 3 gives 56. For 8 graphs,
  // seven gaps of 5 leave 165, which gives 20. A single graph in 600 points stops at 350, the
  // longest series.
  const Case cases[] = {{2, 215, 15, 100}, {3, 200, 15, 56}, {4, 200, 10, 42}, {8, 200, 5, 20}, {1, 600, 5, 350}};
  for (const Case& c : cases) {
    VKMGraphArraysMultiple buffers;
    VKMGraphMultiple row(QRectF(0, 0, c.width, 60));
    row.setGraphObject(&buffers);
    row.setNumberOfGraphs(c.count);
    EXPECT_EQ(row.gutGapBetweenGraphs(), c.gap) << c.count;
    ASSERT_EQ(row.unitGraphViews().size(), c.count);
    for (qint64 i = 0; i < c.count; ++i) {
      const QRectF f = row.unitGraphViews()[i]->frame();
      EXPECT_EQ(f, QRectF(double(i * (c.gap + c.graphWidth)), 0, double(c.graphWidth), 60)) << c.count << " " << i;
      // A buffer holds as many samples as its graph is points wide, so building the row also has
      // to size the buffers.
      EXPECT_EQ(buffers.graphArrayAtIndex(i)->maxSizeVar(), c.graphWidth);
    }
  }
}

TEST(GraphMultiple, SettingsReachTheGraphsOnRebuildsAndPerIndexCallsStayInside) {
  VKMGraphArraysMultiple buffers;
  VKMGraphMultiple row(QRectF(0, 0, 215, 60));
  row.setGraphObject(&buffers);
  row.setMaxValue(100);
  row.setNumberOfGraphs(2);  // the first build applies nothing
  EXPECT_FLOAT_EQ(row.unitGraphViews()[0]->maxValue(), 0);
  row.setNumberOfGraphs(2);
  // The second call has the same count and still hands the row's stored settings to the graphs, so
  // callers that set values before the first build need it. The views are fetched from the row
  // again after the call, as a rebuild may replace them.
  EXPECT_FLOAT_EQ(row.unitGraphViews()[0]->maxValue(), 100);

  // This overload sets the maximum of one graph by index. Index 2 is one past the end of a row of
  // two and must change neither graph.
  row.maxValue(50, 1);
  row.maxValue(70, 2);  // outside the row
  EXPECT_FLOAT_EQ(row.unitGraphViews()[1]->maxValue(), 50);
  EXPECT_FLOAT_EQ(row.unitGraphViews()[0]->maxValue(), 100);
}

TEST(GraphMultiple, AWidthChangeRebuildsTheRowAndResetsHistories) {
  VKMGraphArraysMultiple buffers;
  VKMGraphMultiple row(QRectF(0, 0, 215, 60));
  row.setGraphObject(&buffers);
  row.setNumberOfGraphs(2);
  buffers.addNewValue(9, 0);
  row.layoutSubtreeIfNeeded();
  EXPECT_FLOAT_EQ(buffers.graphArrayAtIndex(0)->maxValue(), 9);  // unchanged width: kept

  row.setFrame(QRectF(0, 0, 315, 60));
  // The new frame takes effect for the row when the layout runs. Two graphs then share 315 - 15 =
  // 300 points, so the second starts at 150 + 15 = 165.
  row.layoutSubtreeIfNeeded();
  EXPECT_EQ(row.unitGraphViews()[1]->frame(), QRectF(165, 0, 150, 60));
  EXPECT_FLOAT_EQ(buffers.graphArrayAtIndex(0)->maxValue(), 0);
}

// Eight graphs of 20 points with gaps of 5 repeat every 25 points. The probe at offset 10 hits the
// middle of a graph, and the one at offset 22 hits the gap after it, which the last graph does not
// have.
TEST(GraphMultiple, EachCoreDrawsInItsOwnSlot) {
  VKMGraphArraysMultiple buffers;
  VKMGraphMultiple row(QRectF(0, 0, 200, 40));
  row.setGraphObject(&buffers);
  row.setNumberOfGraphs(8);
  row.setNumberOfGraphs(8);
  row.setMaxValue(100);
  row.setGraphColor(Qt::blue);
  for (qint64 i = 0; i < 8; ++i)
    for (int k = 0; k < 20; ++k) buffers.addNewValue(100, i);
  const QImage img = render(&row);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(painted(pixelAt(img, i * 25 + 10, 20))) << i;
    if (i < 7) {
      EXPECT_FALSE(painted(pixelAt(img, i * 25 + 22, 20))) << "gap after " << i;
    }
  }
}

// A bar graph wired to its buffer, ready for samples. The buffer is woken first, so that the
// graph's wake-up has the last word on its size. It is also declared first: members are destroyed
// in reverse order, so the graph that refers to it goes before it does.
struct BarFixture {
  explicit BarFixture(double width) : graph(QRectF(0, 0, width, 60)) {
    data.awakeFromNib();
    graph.setGraphObject(&data);
    graph.awakeFromNib();
    graph.setMaxValue(100);
    graph.setGraphColor(Qt::red);
  }
  VKMGraphBarArrays data;
  VKMGraphBar graph;
};

TEST(GraphBar, BarsStandFiveApartWithTheNewestAtTheRight) {
  BarFixture f(52);
  EXPECT_EQ(f.data.maxSizeVar(), 52);  // sized at wake-up, not at the first resize
  for (int i = 0; i < 52; ++i) f.data.addNewValue(50);
  const QImage img = render(&f.graph);
  // With q = 52 / 5 = 10 in whole numbers, bars stand at x 0, 5 and so on up to 50, which makes 11
  // of them. Probing one point to the right lands inside the bar and not on its edge.
  for (int x = 0; x <= 50; x += 5) {
    EXPECT_TRUE(painted(pixelAt(img, x + 1, 28))) << x;  // 50 of 100 in 60 points: 30 high
    EXPECT_FALSE(painted(pixelAt(img, x + 1, 31))) << x;
  }
  EXPECT_FALSE(painted(pixelAt(img, 49, 10)));  // the gap between two bars
}

TEST(GraphBar, OnlyTheNewestValuesShow) {
  BarFixture f(52);
  // Bars show consecutive newest values, not every fifth one. After the extra sample the buffer
  // holds 39 hundreds, 12 zeros and one hundred; the 11 bars take the last 11 values, so ten are
  // zero and the rightmost is full. Picking the value by x would show a hundred at the left edge.
  for (int i = 0; i < 52; ++i) f.data.addNewValue(i < 40 ? 100 : 0);
  f.data.addNewValue(100);  // the newest, at the right
  const QImage img = render(&f.graph);
  EXPECT_TRUE(painted(pixelAt(img, 51, 10)));
  EXPECT_FALSE(painted(pixelAt(img, 46, 10)));
  EXPECT_FALSE(painted(pixelAt(img, 1, 10)));  // value 40 of the 52 is zero: no visible bar
}

TEST(GraphBar, NarrowAndResizedGraphs) {
  BarFixture f(4);  // q = 0: one bar at x 0 for the last point
  f.data.addNewValue(0);
  f.data.addNewValue(100);
  EXPECT_TRUE(painted(pixelAt(render(&f.graph), 1, 30)));

  BarFixture g(300);
  for (int i = 0; i < 300; ++i) g.data.addNewValue(float(i));
  // Unlike a line graph, a bar graph keeps its history when it narrows: the newest value, 299, is
  // still last. Widening again starts from zeros.
  g.graph.setFrame(QRectF(0, 0, 200, 60));
  EXPECT_EQ(g.data.maxSizeVar(), 200);
  EXPECT_DOUBLE_EQ(g.data.arrayToDisplay()[199].y(), 299);
  g.graph.setFrame(QRectF(0, 0, 300, 60));
  EXPECT_DOUBLE_EQ(g.data.arrayToDisplay()[299].y(), 0);
}

// The battery's charge history takes a sample every ten minutes: its first
// one shows at once, as one bar at the right, and so does the first after the
// history started over.
TEST(GraphBar, TheFirstSampleIsABar) {
  BarFixture f(254);  // q = 50: the newest bar at x 250
  EXPECT_FALSE(painted(pixelAt(render(&f.graph), 251, 10))) << "no sample";
  f.data.addNewValue(100);
  QImage img = render(&f.graph);
  EXPECT_TRUE(painted(pixelAt(img, 251, 10)));
  EXPECT_TRUE(painted(pixelAt(img, 251, 55)));
  // The neighbouring bar's place at x 245 has no sample yet and must stay empty, even though the
  // buffer holds a point for it.
  EXPECT_FALSE(painted(pixelAt(img, 246, 10))) << "only one";
  f.graph.setFrame(QRectF(0, 0, 299, 60));  // a new width starts the history over
  f.data.addNewValue(100);
  img = render(&f.graph);
  EXPECT_TRUE(painted(pixelAt(img, 296, 10)));  // q = 59: x 295
  EXPECT_FALSE(painted(pixelAt(img, 291, 10)));
}

// One sample is no history (no line for an area): the line graphs show
// nothing until their source holds two samples, and a reset history starts
// over. A bar graph draws a bar per sample (below).
TEST(Graph, NothingShowsBeforeTwoSamples) {
  // One graph with its means of adding a sample and of starting over, so that the same sequence
  // runs on different classes. The lambdas hold shared pointers, which keeps the buffers alive
  // after the block that made them, as the graphs are given raw pointers.
  struct Kind {
    const char* name;
    std::shared_ptr<QWidget> graph;
    std::function<void(float)> add;
    std::function<void()> reset;
  };
  std::vector<Kind> kinds;
  {
    auto data = std::make_shared<VKMGraphArrays>();
    data->awakeFromNib();
    auto graph = std::make_shared<VKMGraph>(QRectF(0, 0, 100, 40));
    graph->setGraphObject(data.get());
    graph->awakeFromNib();
    graph->setMaxValue(100);
    graph->setGraphColor(Qt::red);
    kinds.push_back({"area", std::shared_ptr<QWidget>(graph, graph.get()), [data](float v) { data->addNewValue(v); },
                     [graph] { graph->setFrame(QRectF(0, 0, 90, 40)); }});
  }
  {
    auto data = std::make_shared<VKMGraphArrays>();
    data->awakeFromNib();
    auto graph = std::make_shared<VKMGraph>(QRectF(0, 0, 100, 40));
    graph->setGraphObject(data.get());
    graph->awakeFromNib();
    // Samples go to the second series alone here, so this case checks that its samples count on
    // their own, with the first series left empty.
    graph->setGraphDefinedType(2);
    graph->setMaxValue(100);
    graph->setGraphColor2(Qt::blue);
    kinds.push_back({"second series", std::shared_ptr<QWidget>(graph, graph.get()),
                     [data](float v) { data->addNewValue2(v); }, [data] { data->initArrays(); }});
  }
  {
    auto buffers = std::make_shared<VKMGraphArraysMultiple>();
    auto row = std::make_shared<VKMGraphMultiple>(QRectF(0, 0, 215, 40));
    row->setGraphObject(buffers.get());
    row->setNumberOfGraphs(2);
    // Repeated because the first build does not apply the row's settings to its graphs.
    row->setNumberOfGraphs(2);
    row->setMaxValue(100);
    row->setGraphColor(Qt::red);
    kinds.push_back({"a row of graphs", std::shared_ptr<QWidget>(row, row.get()),
                     [buffers](float v) { buffers->addNewValue(v, 0), buffers->addNewValue(v, 1); },
                     [row] {
                       row->setFrame(QRectF(0, 0, 315, 40));
                       row->layoutSubtreeIfNeeded();
                     }});
  }
  // Counts over the whole image instead of probing one point, so a stray mark anywhere makes the
  // zero checks fail. Pixels of half opacity or less do not count as painted.
  const auto paintedPixels = [](QWidget* w) {
    const QImage img = render(w);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += painted(img.pixelColor(x, y)) ? 1 : 0;
    return n;
  };
  for (Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(paintedPixels(k.graph.get()), 0) << "no sample";
    k.add(100);
    EXPECT_EQ(paintedPixels(k.graph.get()), 0) << "one sample";
    k.add(100);
    EXPECT_GT(paintedPixels(k.graph.get()), 0) << "two samples";
    k.reset();
    // A sample counter that survived the reset would take this one for the third and draw already.
    k.add(100);
    EXPECT_EQ(paintedPixels(k.graph.get()), 0) << "one sample after a reset";
    k.add(100);
    EXPECT_GT(paintedPixels(k.graph.get()), 0) << "two samples after a reset";
  }
}

}  // namespace
