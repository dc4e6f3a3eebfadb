#pragma once
// The host of a widget extension's widgets. No system asks an extension for its
// widgets here, so the extension asks itself: it lists its configurations,
// renders every entry of every family to PNG files, or shows the current entries
// in a window of its own that follows their timelines.
//
// Providers, drawing and reload requests all run on the main thread. Between two
// provider calls the host runs the main queue's pending work, where modules
// finish a refresh (a module that never got there would skip every later one).
#include "platform/widgetkit/WidgetKit.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv {

class WidgetSurface;

class WidgetHost : public QObject {
  Q_OBJECT
 public:
  // Seconds between warm-up refreshes: the sensor client serves one call a
  // second counted from the last served one, and timers may fire early.
  static constexpr double kWarmupInterval = 1.5;
  // A timeline asks for its successor no sooner than this after it was asked
  // for (a reload date already past would otherwise ask again at once).
  static constexpr double kMinimumReloadSpacing = 5.0;

  // Evaluates the bundle's body at once: its widgets come into being here.
  explicit WidgetHost(std::unique_ptr<WidgetBundle> bundle);
  ~WidgetHost() override;

  const std::vector<std::unique_ptr<Widget>>& widgets() const { return widgets_; }
  Widget* widget(const QString& kind) const;

  // One line per widget: kind, display name, description, families ("small,
  // medium"), separated by tabs.
  QString listing() const;

  // The entry drawn in the family's size at `scale`, on a surface with clear
  // rounded corners. `reuse` is drawn into when it has the right size.
  static QImage render(Widget& widget, const WidgetEntry& entry, WidgetFamily family, double scale,
                       QImage reuse = {});

  // Runs the main queue's pending work now.
  static void drainMainQueue();

  // Provider calls that wait for their completion (running the event loop
  // meanwhile); empty when the completion did not come within `timeoutMs`.
  static std::optional<WidgetEntry> snapshotOf(Widget& widget, const TimelineProviderContext& context,
                                               int timeoutMs = 10000);
  static std::optional<WidgetTimeline> timelineOf(Widget& widget, const TimelineProviderContext& context,
                                                  int timeoutMs = 10000);

  // A snapshot of every widget at once and then every kWarmupInterval seconds,
  // until `seconds` have passed on tv::Clock, with the event loop running.
  // Returns the number of refresh rounds.
  int warmUp(double seconds);

  // Asks each widget for a placeholder, a snapshot and a timeline (in the
  // context of its first family), running the main queue after each call, and
  // draws every entry in every family the widget offers as a PNG at `scale` in
  // `dir`, with index.json (files, entry dates, reload policy and date). False
  // with `error` when a file cannot be written or a provider never completes.
  bool renderAll(const QString& dir, double scale, QString* error, QStringList* files = nullptr);

  // Shows each widget's current entry in a window (each family it offers, or
  // only `family`), switching entries at their dates and asking for a new
  // timeline at the reload date and on a reload request. Null, with `error`,
  // when no widget offers the family. The window belongs to the host and
  // bears `title` from its first showing.
  QWidget* showWindow(std::optional<WidgetFamily> family, QString* error, const QString& title = {});
  // The window's rows: how many of `widths` (in order) each row holds so that
  // no row is wider than `available` with the window's margins and spacing. A
  // surface wider than that still gets a row of its own.
  static std::vector<int> rowsFor(const std::vector<double>& widths, double available);
  static constexpr int kWindowMargin = 20;
  static constexpr int kWindowSpacing = 20;
  QWidget* window() const { return window_; }
  const std::vector<WidgetSurface*>& surfaces() const { return surfaces_; }

  // Reload requests (window mode): the timelines of every widget or of one kind
  // are asked for anew, once however many requests arrive together.
  void reloadAllTimelines();
  void reloadTimelines(const QString& kind);

  // How many timelines the window has asked for (tests, benchmarks).
  int timelineRequests() const { return timelineRequests_; }

  // Window mode's timer: when it is due next (seconds since 1970), or none.
  std::optional<double> nextWakeDate() const { return nextWake_; }

 private:
  friend class WidgetSurface;
  void schedule();
  void tick();
  void flushReloads();
  void requestTimeline(WidgetSurface* surface);
  // Surfaces draw nothing while the window asks for timelines; the last
  // release draws every surface's current entry once.
  void holdDraws();
  void releaseDraws();

  std::unique_ptr<WidgetBundle> bundle_;
  std::vector<std::unique_ptr<Widget>> widgets_;
  QPointer<QWidget> window_;
  std::vector<WidgetSurface*> surfaces_;  // children of the window
  long long timer_ = 0;
  std::optional<double> nextWake_;
  bool flushQueued_ = false;
  int drawsHeld_ = 0;
  int timelineRequests_ = 0;
};

// One widget in one family, in the host's window: the current entry of its
// timeline, drawn once per entry and blitted on every paint.
class WidgetSurface : public QWidget {
  Q_OBJECT
 public:
  WidgetSurface(WidgetHost* host, Widget* widget, WidgetFamily family, QWidget* parent);

  Widget* widget() const { return widget_; }
  WidgetFamily family() const { return family_; }
  // The entry shown, when there is one.
  const WidgetEntry* currentEntry() const;
  int currentIndex() const { return index_; }
  const WidgetTimeline& timeline() const { return timeline_; }
  // When the timeline asks to be replaced (seconds since 1970), or none.
  std::optional<double> reloadDate() const { return reloadDate_; }
  // How many times an entry was drawn (not blitted).
  int renders() const { return renders_; }
  // The last drawn entry, at the window's scale.
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class WidgetHost;
  void setTimeline(WidgetTimeline timeline, double requestedAt);
  // Moves to the entry due at `now`; true when it changed.
  bool showEntryFor(double now);
  std::optional<double> nextDate(double now) const;
  void redraw();

  WidgetHost* host_;
  Widget* widget_;
  WidgetFamily family_;
  WidgetTimeline timeline_;
  int index_ = -1;
  std::optional<double> reloadDate_;
  bool reloadPending_ = false;  // asked for, completion not yet in
  int generation_ = 0;          // of the latest request; older answers are dropped
  bool reloadQueued_ = false;   // a request waits for the next flush
  QImage image_;
  int renders_ = 0;
};

// Hooks an extension's main gives the kit: what the platform layer cannot
// reach itself.
struct WidgetMainHooks {
  // Window mode: start delivering reload requests to the host.
  std::function<void(WidgetHost&)> observeReloads;
  // Window mode: the window's title, once the host has its entries; empty
  // falls back to the bundle's display name, then the first widget's.
  std::function<QString(WidgetHost&)> windowTitle;
};

// The extension's main(): sets the process up as an extension (kind, main
// bundle identifier and extension point from the bundle's Info.plist), makes
// the bundle and runs the command line:
//   --list                          the widgets, one per line
//   --render DIR [--warmup SECONDS] [--instance NAME]
//   --window [--family F] [--instance NAME]
//   (nothing)                       the usage
int widgetMain(int argc, char** argv, const std::function<std::unique_ptr<WidgetBundle>()>& makeBundle,
               const WidgetMainHooks& hooks = {});

}  // namespace tv
