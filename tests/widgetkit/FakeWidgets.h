#pragma once
// Widgets whose providers count their calls and paint their entry's value, for
// the kit's tests and the test extension.
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/widgetkit/WidgetKit.h"

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

namespace fakewidgets {

struct Probe {
  int placeholders = 0, snapshots = 0, timelines = 0;
  int value = 0;  // one more on every refresh
  // A refresh leaves work on the main queue, as a module's view update does;
  // a refresh that finds it still queued counts as an overlap.
  bool queued = false;
  int overlaps = 0;
  QSizeF lastContentSize;
};

struct Entry {
  double date = 0;
  int value = 0;
};

// The colour an entry's value paints: its value in the red channel.
inline QColor colorOf(int value) { return QColor(value % 256, 100, 50); }

struct Provider {
  using Entry = fakewidgets::Entry;
  std::shared_ptr<Probe> probe;
  std::vector<double> offsets{0, 20, 40};
  // The reload policy of a timeline made at T.
  std::function<tv::TimelineReloadPolicy(double)> policyAt = [](double t) {
    return tv::TimelineReloadPolicy::after(t + 60);
  };
  // When set, completions are kept here instead of being called.
  std::shared_ptr<std::vector<std::function<void(tv::Timeline<Entry>)>>> heldTimelines;
  bool asyncSnapshot = false;

  void refresh() const {
    if (probe->queued) ++probe->overlaps;
    ++probe->value;
    probe->queued = true;
    tv::dispatch::mainAsync([p = probe] { p->queued = false; });
  }
  Entry placeholder(const tv::TimelineProviderContext&) const {
    ++probe->placeholders;
    return {tv::Clock::current().now(), probe->value};
  }
  void getSnapshot(const tv::TimelineProviderContext&, std::function<void(Entry)> done) const {
    ++probe->snapshots;
    refresh();
    Entry e{tv::Clock::current().now(), probe->value};
    if (asyncSnapshot)
      tv::dispatch::mainAsync([done, e] { done(e); });
    else
      done(e);
  }
  void getTimeline(const tv::TimelineProviderContext&, std::function<void(tv::Timeline<Entry>)> done) const {
    ++probe->timelines;
    refresh();
    const double t = tv::Clock::current().now();
    tv::Timeline<Entry> timeline;
    for (double o : offsets) timeline.entries.push_back({t + o, probe->value});
    timeline.policy = policyAt(t);
    if (heldTimelines)
      heldTimelines->push_back(done);
    else
      done(timeline);
  }
};

inline tv::WidgetContent paint(const Entry& e, const tv::WidgetEnvironment&, std::shared_ptr<Probe> probe) {
  return [value = e.value, probe](QPainter& p, const QSizeF& size) {
    probe->lastContentSize = size;
    p.fillRect(QRectF(QPointF(0, 0), size), colorOf(value));
  };
}

inline std::unique_ptr<tv::StaticConfiguration<Provider>> make(const QString& kind, QList<tv::WidgetFamily> families,
                                                                Provider provider) {
  auto probe = provider.probe;
  auto w = std::make_unique<tv::StaticConfiguration<Provider>>(
      kind, std::move(provider), [probe](const Entry& e, const tv::WidgetEnvironment& env) { return paint(e, env, probe); });
  w->setConfigurationDisplayName(QStringLiteral("Fake ") + kind);
  w->setDescription(QStringLiteral("Fake widget."));
  w->setSupportedFamilies(std::move(families));
  return w;
}

// A bundle of widgets made by the given functions, in order.
class Bundle : public tv::WidgetBundle {
 public:
  explicit Bundle(std::vector<std::function<std::unique_ptr<tv::Widget>()>> makers) : makers_(std::move(makers)) {}
  std::vector<std::unique_ptr<tv::Widget>> body() override {
    std::vector<std::unique_ptr<tv::Widget>> out;
    for (auto& m : makers_) out.push_back(m());
    return out;
  }

 private:
  std::vector<std::function<std::unique_ptr<tv::Widget>()>> makers_;
};

}  // namespace fakewidgets
