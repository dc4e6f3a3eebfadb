// Drawing budgets of the refresh path: every refresh redraws a panel's history
// graphs and re-renders each menu-bar item's image, so each must stay well
// under a millisecond at scale 2.
#include "bench/support/BenchMain.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphArrays.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A menu-bar item as modules draw them: a short text and a mini graph, 22 points high.
class MenuBarItem : public tv::View {
 public:
  MenuBarItem() : tv::View(QRectF(0, 0, 64, 22)), graph_(QRectF(34, 2, 30, 18), this) {
    data_.awakeFromNib();
    graph_.setGraphObject(&data_);
    graph_.setColorObject(&colors_);
    graph_.awakeFromNib();
    graph_.setMaxValue(100);
    font_ = tv::systemFont(tv::fontWeight::Medium, 11);
  }
  void tick(int i) {
    data_.addNewValue(float(50 + 40 * std::sin(i * 0.3)));
    text_ = QStringLiteral("%1%").arg(i % 100);
  }
  void drawRect(tv::Painter& painter, const QRectF&) override {
    colors_.refreshColorForView(this);
    painter.drawText(text_, QRectF(0, 0, 32, 22), font_, colors_.statusLabelColor(), Qt::AlignRight | Qt::AlignVCenter);
  }

 private:
  VKMColor colors_;
  VKMGraphArrays data_;
  VKMGraph graph_;
  QFont font_;
  QString text_;
};

void BM_HistoryGraph350(benchmark::State& state) {
  VKMGraphArrays data;
  data.awakeFromNib();
  VKMGraph graph(QRectF(0, 0, 350, 60));
  graph.setGraphObject(&data);
  graph.awakeFromNib();
  graph.setGraphDefinedType(int(state.range(0)));
  graph.setMaxValue(100);
  graph.setGraphColor(Qt::blue);
  graph.setGraphColor2(Qt::magenta);
  for (int i = 0; i < 350; ++i) {
    data.addNewValue(float(50 + 45 * std::sin(i * 0.1)));
    data.addNewValue2(float(50 + 45 * std::cos(i * 0.07)));
  }
  QImage image;
  int i = 0;
  for (auto _ : state) {
    data.addNewValue(float(i++ % 100));
    tv::renderToImage(&graph, image, 2.0);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_HistoryGraph350)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_MenuBarImage22(benchmark::State& state) {
  MenuBarItem item;
  QImage image;
  int i = 0;
  for (auto _ : state) {
    item.tick(i++);
    tv::renderToImage(&item, image, 2.0);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_MenuBarImage22)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Colour objects read the group suite: keep away from the user's real settings.
  return tvbench::run(argc, argv, tvbench::Process().privateHome());
}
