#include "platform/core/QuitSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tv::quitSteps {
namespace {

// Holds the application's Quit event (sent by QCoreApplication::quit()
// before anything else of the quit happens) while the steps run, then asks
// for the quit again and lets it through.
class Gate : public QObject {
  Q_OBJECT
 public:
  struct Step {
    QPointer<const QObject> owner;
    int boundMs = 0;
    std::function<void(std::function<void()>)> run;
  };

  static Gate& instance() {
    static Gate* gate = [] {
      auto* g = new Gate;
      QCoreApplication::instance()->installEventFilter(g);
      return g;
    }();
    return *gate;
  }

  void add(Step step) { steps_.push_back(std::move(step)); }

 signals:
  void released();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
    if (std::exchange(passing_, false)) {
      // The quit itself; a loop run again later (tests) runs the steps again.
      running_ = false;
      return false;
    }
    // Asked again while the steps run: the same quit.
    if (running_) return true;
    std::erase_if(steps_, [](const Step& s) { return s.owner.isNull(); });
    if (steps_.empty()) return false;
    running_ = true;
    const quint64 run = ++runs_;
    auto left = std::make_shared<size_t>(steps_.size());
    int longest = 0;
    for (const Step& s : steps_) longest = std::max(longest, s.boundMs);
    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, limit] {
      limit->deleteLater();
      release();
    });
    connect(this, &Gate::released, limit, &QObject::deleteLater);
    limit->start(longest);
    // A step may add steps or end (its owner going): these are the ones asked.
    const std::vector<Step> steps = steps_;
    for (const Step& s : steps) {
      auto once = std::make_shared<bool>(false);
      // Called from the step (perhaps before it returns) or later.
      s.run([this, run, left, once] {
        if (std::exchange(*once, true) || run != runs_) return;
        if (--*left == 0) release();
      });
    }
    return true;
  }

 private:
  void release() {
    if (!running_ || passing_) return;
    passing_ = true;
    emit released();
    // From the event loop, not from inside a step or the filter.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  }

  std::vector<Step> steps_;
  bool running_ = false;
  bool passing_ = false;
  quint64 runs_ = 0;  // a step's late word for an earlier quit counts for nothing
};

}  // namespace

void add(const QObject* owner, int boundMs, std::function<void(std::function<void()> done)> step) {
  Gate::instance().add({owner, boundMs, std::move(step)});
}

}  // namespace tv::quitSteps

#include "QuitSteps.moc"
