#pragma once
// The widget kit: what a widget extension declares (configurations with a kind,
// a display name, a description and families; providers that answer with a
// placeholder, a snapshot or a timeline; the content drawn for an entry) and
// the bundle that lists them. No system hosts widgets here: the extension's own
// host (WidgetHost) renders them offscreen or shows them in a window.
//
// Dates are seconds since 1970 on tv::Clock, so tests drive them with a
// ManualClock.
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv {

// Widget sizes are fixed per family, in points (a scale-2 rendering of a small
// widget is 340 × 340 pixels). No extension offers the extra-large family; it
// exists so that a family outside a widget's list can be asked for.
enum class WidgetFamily { Small, Medium, Large, ExtraLarge };

QSizeF widgetFamilySize(WidgetFamily family);
// "small", "medium", "large", "extraLarge".
QString widgetFamilyName(WidgetFamily family);
std::optional<WidgetFamily> widgetFamilyNamed(const QString& name);

// Widgets are drawn on a rounded surface: the corners outside it stay clear.
constexpr double kWidgetCornerRadius = 20.0;

struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::Small;
  QSizeF displaySize;
  bool isPreview = false;
};

struct TimelineReloadPolicy {
  enum class Kind { AtEnd, After, Never };
  Kind kind = Kind::AtEnd;
  double date = 0;  // for After

  static TimelineReloadPolicy atEnd() { return {Kind::AtEnd, 0}; }
  static TimelineReloadPolicy after(double date) { return {Kind::After, date}; }
  static TimelineReloadPolicy never() { return {Kind::Never, 0}; }
};

// A provider's timeline: entries in date order (each with a `double date`) and
// when to ask for the next one.
template <class Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy;
};

// What a configuration's content receives besides its entry.
struct WidgetEnvironment {
  WidgetFamily family = WidgetFamily::Small;
  QSizeF size;  // the family's size, in points
};

// Drawn content: paints into a box of `size` points whose origin is the
// painter's, top-left, y down. The painter's device carries the scale.
using WidgetContent = std::function<void(QPainter& painter, const QSizeF& size)>;

// An entry whatever its provider's type: its date and the entry itself.
struct WidgetEntry {
  double date = 0;
  std::any value;
};

struct WidgetTimeline {
  std::vector<WidgetEntry> entries;
  TimelineReloadPolicy policy;
};

// A widget configuration as the host sees it. The providers' completions may be
// called before the call returns or later, on the main thread.
class Widget {
 public:
  explicit Widget(QString kind) : kind_(std::move(kind)) {}
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  QString kind() const { return kind_; }
  QString configurationDisplayName() const { return displayName_; }
  QString description() const { return description_; }
  // Small, medium and large unless set.
  QList<WidgetFamily> supportedFamilies() const { return families_; }
  bool supports(WidgetFamily family) const { return families_.contains(family); }

  Widget& setConfigurationDisplayName(QString name);
  Widget& setDescription(QString description);
  Widget& setSupportedFamilies(QList<WidgetFamily> families);

  virtual WidgetEntry placeholder(const TimelineProviderContext& context) = 0;
  virtual void getSnapshot(const TimelineProviderContext& context, std::function<void(WidgetEntry)> completion) = 0;
  virtual void getTimeline(const TimelineProviderContext& context,
                           std::function<void(WidgetTimeline)> completion) = 0;
  // The content for an entry this widget's provider made.
  virtual WidgetContent content(const WidgetEntry& entry, const WidgetEnvironment& environment) = 0;

 private:
  QString kind_;
  QString displayName_;
  QString description_;
  QList<WidgetFamily> families_{WidgetFamily::Small, WidgetFamily::Medium, WidgetFamily::Large};
};

namespace widgetkit_detail {
template <class Entry>
WidgetEntry erase(Entry entry) {
  const double date = entry.date;
  return WidgetEntry{date, std::any(std::move(entry))};
}
template <class Entry>
WidgetTimeline erase(Timeline<Entry> timeline) {
  WidgetTimeline out;
  out.policy = timeline.policy;
  out.entries.reserve(timeline.entries.size());
  for (Entry& e : timeline.entries) out.entries.push_back(erase(std::move(e)));
  return out;
}
}  // namespace widgetkit_detail

// A configuration without user choices. Provider offers:
//   using Entry = ...;  (copyable, with a `double date`)
//   Entry placeholder(const TimelineProviderContext&);
//   void getSnapshot(const TimelineProviderContext&, std::function<void(Entry)>);
//   void getTimeline(const TimelineProviderContext&, std::function<void(Timeline<Entry>)>);
template <class Provider>
class StaticConfiguration : public Widget {
 public:
  using Entry = typename Provider::Entry;
  using Content = std::function<WidgetContent(const Entry&, const WidgetEnvironment&)>;

  StaticConfiguration(QString kind, Provider provider, Content content)
      : Widget(std::move(kind)), provider_(std::move(provider)), content_(std::move(content)) {}

  Provider& provider() { return provider_; }

  WidgetEntry placeholder(const TimelineProviderContext& context) override {
    return widgetkit_detail::erase(provider_.placeholder(context));
  }
  void getSnapshot(const TimelineProviderContext& context, std::function<void(WidgetEntry)> completion) override {
    provider_.getSnapshot(context, [completion](Entry e) { completion(widgetkit_detail::erase(std::move(e))); });
  }
  void getTimeline(const TimelineProviderContext& context, std::function<void(WidgetTimeline)> completion) override {
    provider_.getTimeline(context,
                          [completion](Timeline<Entry> t) { completion(widgetkit_detail::erase(std::move(t))); });
  }
  WidgetContent content(const WidgetEntry& entry, const WidgetEnvironment& environment) override {
    const Entry* e = std::any_cast<Entry>(&entry.value);
    return e ? content_(*e, environment) : WidgetContent();
  }

 private:
  Provider provider_;
  Content content_;
};

// A configuration the user sets up through an intent. Provider offers:
//   using Intent = ...; using Entry = ...;
//   Entry placeholder(const TimelineProviderContext&);
//   void getSnapshot(const Intent&, const TimelineProviderContext&, std::function<void(Entry)>);
//   void getTimeline(const Intent&, const TimelineProviderContext&, std::function<void(Timeline<Entry>)>);
// The host has no configuration sheet: the intent comes from `intentSource`
// (by default an empty one).
template <class Provider>
class IntentConfiguration : public Widget {
 public:
  using Entry = typename Provider::Entry;
  using Intent = typename Provider::Intent;
  using Content = std::function<WidgetContent(const Entry&, const WidgetEnvironment&)>;

  IntentConfiguration(QString kind, Provider provider, Content content)
      : Widget(std::move(kind)), provider_(std::move(provider)), content_(std::move(content)) {}

  Provider& provider() { return provider_; }
  void setIntentSource(std::function<Intent()> source) { intentSource_ = std::move(source); }

  WidgetEntry placeholder(const TimelineProviderContext& context) override {
    return widgetkit_detail::erase(provider_.placeholder(context));
  }
  void getSnapshot(const TimelineProviderContext& context, std::function<void(WidgetEntry)> completion) override {
    provider_.getSnapshot(intent(), context,
                          [completion](Entry e) { completion(widgetkit_detail::erase(std::move(e))); });
  }
  void getTimeline(const TimelineProviderContext& context, std::function<void(WidgetTimeline)> completion) override {
    provider_.getTimeline(intent(), context,
                          [completion](Timeline<Entry> t) { completion(widgetkit_detail::erase(std::move(t))); });
  }
  WidgetContent content(const WidgetEntry& entry, const WidgetEnvironment& environment) override {
    const Entry* e = std::any_cast<Entry>(&entry.value);
    return e ? content_(*e, environment) : WidgetContent();
  }

 private:
  Intent intent() const { return intentSource_ ? intentSource_() : Intent{}; }
  Provider provider_;
  Content content_;
  std::function<Intent()> intentSource_;
};

// The extension's entry point: the widgets it offers, in order.
class WidgetBundle {
 public:
  virtual ~WidgetBundle() = default;
  virtual std::vector<std::unique_ptr<Widget>> body() = 0;
};

// An extension with one widget and no bundle.
class SingleWidgetBundle : public WidgetBundle {
 public:
  explicit SingleWidgetBundle(std::function<std::unique_ptr<Widget>()> make) : make_(std::move(make)) {}
  std::vector<std::unique_ptr<Widget>> body() override;

 private:
  std::function<std::unique_ptr<Widget>()> make_;
};

}  // namespace tv
