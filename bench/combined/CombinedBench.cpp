// The combined item's refresh: the off-screen renderer draws four modules'
// menu-bar views into its image, and the status item re-renders its 2x image
// from it and compares it with the last one, which is sent to the tray only
// when the pixels differ. Budget: 2 ms per re-render at 2x.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "app/core/VKMCombinedStatusItemView.h"
#include "app/core/VKMComboController.h"
#include "bench/support/BenchMain.h"
#include "common/kit/VKMColor.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/gui/Font.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/StatusBar.h"

namespace {

// A menu-bar view as modules draw them: a percentage and a bar gauge.
class MenuBarView : public VKMGenericStatusbarview {
 public:
  MenuBarView() {
    setFrame(QRectF(0, 0, 56, 22));
    font_ = tv::systemFont(tv::fontWeight::Medium, 11);
  }
  void tick(int i) {
    value_ = 50 + 45 * std::sin(i * 0.3);
    text_ = QStringLiteral("%1%").arg(qRound(value_));
  }

 protected:
  void drawRect(tv::Painter& painter, const QRectF&) override {
    colors_.refreshColorForView(this);
    painter.drawText(text_, QRectF(0, 0, 34, 22), font_, colors_.statusLabelColor(), Qt::AlignRight | Qt::AlignVCenter);
    painter.fillRect(QRectF(38, 4, 6, 14), colors_.statusQuarternaryLabelColor());
    painter.fillRect(QRectF(38, 4, 6, 14 * value_ / 100), colors_.statusLabelColor());
  }

 private:
  VKMColor colors_;
  QFont font_;
  QString text_ = QStringLiteral("0%");
  double value_ = 0;
};

class Module : public VKMGenericModuleController {
 public:
  explicit Module(const QString& id) : view_(std::make_unique<MenuBarView>()) { bundleIdentifier = id; }
  VKMGenericStatusbarview* statusbarView() const override { return view_.get(); }
  MenuBarView* view() const { return view_.get(); }

 private:
  std::unique_ptr<MenuBarView> view_;
};

struct Fixture {
  Fixture() {
    presenter = new tv::HeadlessPresenter(nullptr, 2.0);
    tv::StatusBar::systemStatusBar()->setPresenter(presenter);
    combo = std::make_unique<VKMComboController>();
    combo->init();
    QVariantMap table;
    for (int i = 0; i < 4; ++i) {
      modules.push_back(std::make_unique<Module>(QStringLiteral("com.bench.m%1").arg(i)));
      table.insert(modules.back()->bundleIdentifier, QVariant::fromValue<QObject*>(modules.back().get()));
    }
    combo->setModules(table);
    for (const auto& m : modules) combo->addModule(m->bundleIdentifier);
    view = qobject_cast<VKMCombinedStatusItemView*>(combo->combinedStatusItemView());
    item = combo->comboForIdentifier(QString::fromLatin1(VKMComboController::CombinedIdentifier))->menubarStatusItem();
    item->image(2.0);
    QCoreApplication::processEvents();
  }
  ~Fixture() {
    combo.reset();
    modules.clear();
  }
  tv::HeadlessPresenter* presenter = nullptr;
  std::unique_ptr<VKMComboController> combo;
  std::vector<std::unique_ptr<Module>> modules;
  VKMCombinedStatusItemView* view = nullptr;
  tv::StatusItem* item = nullptr;
};

// One refresh interval: new values, the renderer's tick, the item's re-render.
void BM_CombinedRerender4At2x(benchmark::State& state) {
  Fixture f;
  int i = 0;
  int sent = 0;
  for (auto _ : state) {
    for (const auto& m : f.modules) m->view()->tick(i);
    ++i;
    f.view->offscreenRenderer()->updateModuleFromTimer();
    sent += f.item->refresh() ? 1 : 0;
  }
  state.counters["width"] = f.view->frame().width();
  state.counters["images_sent"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CombinedRerender4At2x)->Unit(benchmark::kMicrosecond);

// The same with nothing changed: rendered and compared, never sent.
void BM_CombinedRerenderUnchanged(benchmark::State& state) {
  Fixture f;
  f.view->offscreenRenderer()->updateModuleFromTimer();
  f.item->refresh();
  int sent = 0;
  for (auto _ : state) {
    f.view->offscreenRenderer()->updateModuleFromTimer();
    sent += f.item->refresh() ? 1 : 0;
  }
  state.counters["images_sent"] = sent;
}
BENCHMARK(BM_CombinedRerenderUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("TALLYVANE_STATUS_PRESENTER", "headless");
  return tvbench::run(argc, argv, tvbench::Process().privateHome());
}
