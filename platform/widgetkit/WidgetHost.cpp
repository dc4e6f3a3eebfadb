/*
 * Draws a bundle's widgets in two ways: once, into PNG files with a JSON index, or live, in a
 * window of surfaces that follow their timelines. A live surface asks its widget for a timeline,
 * keeps it sorted, renders the entry due now into an image, and its paint event copies that image.
 * The host keeps one timer, set to the earliest date a surface waits for; when it fires, surfaces
 * move to their due entry or ask for a new timeline, and the timer is set again. Requests made as
 * a batch hold drawing back until the last is out, so the surfaces show one state of the model
 * they share.
 */
#include "platform/widgetkit/WidgetHost.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Appearance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainterPath>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tv {
namespace {

// A timer may fire a little before its date (the clock's timers round to
// milliseconds); what falls due within this counts as due.
constexpr double kDueTolerance = 0.005;

// Turns a call with a completion into a plain return value. A completion called at once costs no
// event loop; otherwise a nested loop runs until the value comes or the time is up, and a timeout
// returns nullopt. Other events are handled meanwhile, so callers must expect their own state to
// change during the wait.
template <class T, class Call>
std::optional<T> waitForCompletion(Call call, int timeoutMs) {
  struct State {
    std::optional<T> value;
    QEventLoop* loop = nullptr;
  };
  // Shared with the completion, not kept on the stack: a widget may answer after the timeout, when
  // this function has long returned.
  auto state = std::make_shared<State>();
  call([state](T v) {
    if (state->value) return;  // a completion is called once; later calls change nothing
    state->value = std::move(v);
    if (state->loop) state->loop->quit();
  });
  if (!state->value) {
    QEventLoop loop;
    state->loop = &loop;
    // The loop is the timer's context, so an early answer takes the timer away with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // A late completion must not reach the loop, which dies at the end of this block; it then only
    // stores its value.
    state->loop = nullptr;
  }
  return state->value;
}

// Seconds since 1970 as UTC text, rounded to the nearest millisecond: 1.5 gives
// 1970-01-01T00:00:01.500Z.
QString isoDate(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC).toString(Qt::ISODateWithMs);
}

// These words are written to index.json as a timeline's reload policy, so changing one changes
// that format.
QString policyName(TimelineReloadPolicy::Kind kind) {
  switch (kind) {
    case TimelineReloadPolicy::Kind::AtEnd:
      return QStringLiteral("atEnd");
    case TimelineReloadPolicy::Kind::After:
      return QStringLiteral("after");
    case TimelineReloadPolicy::Kind::Never:
      return QStringLiteral("never");
  }
  return {};
}

// A kind as part of a file name: anything but letters, digits, dots, dashes and
// underscores becomes an underscore, and no name starts with a dot.
QString fileSafe(const QString& kind) {
  QString out;
  out.reserve(kind.size());
  for (QChar c : kind) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                       c == u'.' || c == u'-' || c == u'_';
    out.append(plain ? c : QChar(u'_'));
  }
  // An empty kind becomes "_", and ".a/b" becomes "_.a_b".
  if (out.isEmpty() || out.startsWith(u'.')) out.prepend(u'_');
  return out;
}

QStringList familyNames(const QList<WidgetFamily>& families) {
  QStringList names;
  for (WidgetFamily f : families) names << widgetFamilyName(f);
  return names;
}

}  // namespace

// A null bundle is allowed and leaves the host without widgets: the listing is empty and
// showWindow fails with "no widgets".
WidgetHost::WidgetHost(std::unique_ptr<WidgetBundle> bundle) : bundle_(std::move(bundle)) {
  if (bundle_) widgets_ = bundle_->body();
}

// The surfaces are the window's children and hold plain pointers to this host and its widgets, so
// the window is deleted here, while both still exist.
WidgetHost::~WidgetHost() {
  if (timer_) Clock::current().cancelTimer(timer_);
  delete window_.data();
}

Widget* WidgetHost::widget(const QString& kind) const {
  for (const auto& w : widgets_)
    if (w->kind() == kind) return w.get();
  return nullptr;
}

// One line for each widget, its four fields parted by tabs and the families within the last one by
// commas.
QString WidgetHost::listing() const {
  QString out;
  for (const auto& w : widgets_) {
    out += QStringList{w->kind(), w->configurationDisplayName(), w->description(),
                       familyNames(w->supportedFamilies()).join(u',')}
               .join(u'\t');
    out += u'\n';
  }
  return out;
}

// The family's size is in points and the image in pixels, so scale 2 doubles both sides while the
// widget still draws in points. An image passed as reuse keeps its buffer when size and format
// match; it is cleared either way, so nothing of the last entry shows through.
QImage WidgetHost::render(Widget& widget, const WidgetEntry& entry, WidgetFamily family, double scale, QImage reuse) {
  const QSizeF size = widgetFamilySize(family);
  const QSize pixels(qRound(size.width() * scale), qRound(size.height() * scale));
  QImage image = std::move(reuse);
  if (image.size() != pixels || image.format() != QImage::Format_ARGB32_Premultiplied)
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  if (WidgetContent content = widget.content(entry, WidgetEnvironment{family, size})) {
    // The content may leave a clip or transform on the painter; restoring drops it before the
    // corners are cut.
    painter.save();
    content(painter, size);
    painter.restore();
  }
  // The corners outside the rounded surface are cleared, edges antialiased.
  QPainterPath corners;
  // With the odd-even rule, the area inside both the rectangle and the rounded one counts twice
  // and is left alone; only the four corners are filled. DestinationOut then erases where the
  // opaque fill lands, whatever its colour.
  corners.setFillRule(Qt::OddEvenFill);
  corners.addRect(QRectF(QPointF(0, 0), size));
  corners.addRoundedRect(QRectF(QPointF(0, 0), size), kWidgetCornerRadius, kWidgetCornerRadius);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  painter.fillPath(corners, Qt::black);
  return image;
}

void WidgetHost::drainMainQueue() {
  // dispatch::mainAsync posts meta-calls to the application object.
  if (QCoreApplication* app = QCoreApplication::instance()) QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
}

std::optional<WidgetEntry> WidgetHost::snapshotOf(Widget& widget, const TimelineProviderContext& context,
                                                  int timeoutMs) {
  return waitForCompletion<WidgetEntry>(
      [&](std::function<void(WidgetEntry)> done) { widget.getSnapshot(context, std::move(done)); }, timeoutMs);
}

std::optional<WidgetTimeline> WidgetHost::timelineOf(Widget& widget, const TimelineProviderContext& context,
                                                     int timeoutMs) {
  return waitForCompletion<WidgetTimeline>(
      [&](std::function<void(WidgetTimeline)> done) { widget.getTimeline(context, std::move(done)); }, timeoutMs);
}

// Asks every widget for a snapshot and drops the answer, so that what the widgets load or measure
// is ready before the real drawing. Returns the number of rounds made, counting those in which a
// widget did not answer. With zero seconds or less there is exactly one round.
int WidgetHost::warmUp(double seconds) {
  int rounds = 0;
  auto round = [this, &rounds] {
    for (const auto& w : widgets_) {
      const QList<WidgetFamily> families = w->supportedFamilies();
      const WidgetFamily family = families.isEmpty() ? WidgetFamily::Small : families.first();
      snapshotOf(*w, TimelineProviderContext{family, widgetFamilySize(family), false});
      drainMainQueue();
    }
    ++rounds;
  };
  round();
  if (seconds <= 0) return rounds;
  Clock& clock = Clock::current();
  QEventLoop loop;
  // The timer's callback refers to locals of this function, so it must be cancelled before the
  // return.
  const Clock::TimerId repeat = clock.startTimer(kWarmupInterval, true, round);
  const Clock::TimerId stop = clock.startTimer(seconds, false, [&loop] { loop.quit(); });
  loop.exec();
  clock.cancelTimer(repeat);
  clock.cancelTimer(stop);
  return rounds;
}

// Writes placeholder, snapshot and timeline entries of every widget in every family it supports.
// The first failure ends the run; pictures written until then stay in the folder, and files is
// filled only on success.
bool WidgetHost::renderAll(const QString& dir, double scale, QString* error, QStringList* files) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QDir().mkpath(dir)) return fail(QStringLiteral("cannot make the folder %1").arg(dir));
  const QDir out(dir);
  QStringList written;
  // Draws one entry in all families and returns its part of the index. A failure is told through
  // why, not through the returned object, so callers must test why before going on.
  auto draw = [&](Widget& w, const WidgetEntry& entry, const QString& stem, QString* why) {
    QJsonObject byFamily;
    for (WidgetFamily f : w.supportedFamilies()) {
      const QString name = QStringLiteral("%1-%2-%3.png").arg(fileSafe(w.kind()), stem, widgetFamilyName(f));
      if (!render(w, entry, f, scale).save(out.filePath(name), "PNG")) {
        *why = QStringLiteral("cannot write %1").arg(out.filePath(name));
        return QJsonObject();
      }
      written << name;
      byFamily.insert(widgetFamilyName(f), name);
    }
    return QJsonObject{{QStringLiteral("date"), isoDate(entry.date)}, {QStringLiteral("files"), byFamily}};
  };

  QJsonArray widgetsJson;
  QString why;
  for (const auto& w : widgets_) {
    const QList<WidgetFamily> families = w->supportedFamilies();
    const WidgetFamily first = families.isEmpty() ? WidgetFamily::Small : families.first();
    const TimelineProviderContext context{first, widgetFamilySize(first), false};
    QJsonObject wj{{QStringLiteral("kind"), w->kind()},
                   {QStringLiteral("name"), w->configurationDisplayName()},
                   {QStringLiteral("description"), w->description()},
                   {QStringLiteral("families"), QJsonArray::fromStringList(familyNames(families))}};

    const WidgetEntry placeholder = w->placeholder(context);
    // Work the widget posted to the main queue runs before the picture is made, as it would in a
    // running application.
    drainMainQueue();
    wj.insert(QStringLiteral("placeholder"), draw(*w, placeholder, QStringLiteral("placeholder"), &why));
    if (!why.isEmpty()) return fail(why);

    const std::optional<WidgetEntry> snapshot = snapshotOf(*w, context);
    drainMainQueue();
    if (!snapshot) return fail(QStringLiteral("%1 gave no snapshot").arg(w->kind()));
    wj.insert(QStringLiteral("snapshot"), draw(*w, *snapshot, QStringLiteral("snapshot"), &why));
    if (!why.isEmpty()) return fail(why);

    const std::optional<WidgetTimeline> timeline = timelineOf(*w, context);
    drainMainQueue();
    if (!timeline) return fail(QStringLiteral("%1 gave no timeline").arg(w->kind()));
    QJsonArray entries;
    int n = 0;
    for (const WidgetEntry& e : timeline->entries) {
      entries.append(draw(*w, e, QStringLiteral("timeline%1").arg(n++), &why));
      if (!why.isEmpty()) return fail(why);
    }
    QJsonObject reload{{QStringLiteral("policy"), policyName(timeline->policy.kind)}};
    if (timeline->policy.kind == TimelineReloadPolicy::Kind::After)
      reload.insert(QStringLiteral("date"), isoDate(timeline->policy.date));
    wj.insert(QStringLiteral("timeline"),
              QJsonObject{{QStringLiteral("entries"), entries}, {QStringLiteral("reload"), reload}});
    widgetsJson.append(wj);
  }

  // Written last and put in place by commit() as a whole: an index from this run names only
  // pictures that are already on disk.
  QSaveFile index(out.filePath(QStringLiteral("index.json")));
  const QJsonObject root{{QStringLiteral("scale"), scale}, {QStringLiteral("widgets"), widgetsJson}};
  if (!index.open(QIODevice::WriteOnly) || index.write(QJsonDocument(root).toJson()) < 0 || !index.commit())
    return fail(QStringLiteral("cannot write %1").arg(index.fileName()));
  written << QStringLiteral("index.json");
  if (files) *files = written;
  return true;
}

// Fills rows greedily, in order, and returns how many surfaces each takes. If the spacing were 10
// and the margin 20, three widths of 100 in 260 would give {2, 1}: two need 40 + 210 = 250, a
// third would need 360. A surface wider than the space still gets a row of its own, and the counts
// add up to the number of widths, which showWindow relies on when it walks the surfaces.
std::vector<int> WidgetHost::rowsFor(const std::vector<double>& widths, double available) {
  std::vector<int> rows;
  double used = 0;
  for (double w : widths) {
    const double next = used + kWindowSpacing + w;
    if (rows.empty() || 2 * kWindowMargin + next > available) {
      rows.push_back(1);
      used = w;
    } else {
      ++rows.back();
      used = next;
    }
  }
  return rows;
}

QWidget* WidgetHost::showWindow(std::optional<WidgetFamily> family, QString* error, const QString& title) {
  // A window already open is returned as it is; the family and title passed now have no effect.
  if (window_) return window_;
  auto* win = new QWidget;
  // Named before it is shown: a task list takes the first name it sees.
  win->setWindowTitle(title);
  for (const auto& w : widgets_) {
    for (WidgetFamily f : w->supportedFamilies()) {
      if (family && f != *family) continue;
      surfaces_.push_back(new WidgetSurface(this, w.get(), f, win));
    }
  }
  // Several extensions offer six or more surfaces: a single row would leave
  // the screen, so the surfaces wrap to the screen's width.
  std::vector<double> widths;
  for (WidgetSurface* s : surfaces_) widths.push_back(widgetFamilySize(s->family()).width());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double available = screen ? screen->availableGeometry().width() : 1280.0;
  auto* column = new QVBoxLayout(win);
  column->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
  column->setSpacing(kWindowSpacing);
  // The window takes the size of its rows and cannot be resized by the user.
  column->setSizeConstraint(QLayout::SetFixedSize);
  std::size_t next = 0;
  for (int count : rowsFor(widths, available)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(kWindowSpacing);
    for (int i = 0; i < count; ++i) row->addWidget(surfaces_[next++], 0, Qt::AlignTop);
    // Takes up the space left in a shorter row, so its surfaces stay at the left.
    row->addStretch(1);
    column->addLayout(row);
  }
  if (surfaces_.empty()) {
    delete win;
    if (error)
      *error = family ? QStringLiteral("no widget offers the %1 family").arg(widgetFamilyName(*family))
                      : QStringLiteral("no widgets");
    return nullptr;
  }
  window_ = win;
  // What the surfaces draw may follow the desktop's appearance (a widget
  // set to the menu bar's colours), as the window's ground does: a switch
  // draws them again at once, not at their next entry.
  connect(&Appearance::instance(), &Appearance::changed, win, [this] {
    for (WidgetSurface* s : surfaces_) s->redraw();
  });
  win->show();
  // Held before the first request: a widget that answers at once only sets its surface's entry,
  // and all are drawn together at the release. An answer that comes after the release draws its
  // own surface.
  holdDraws();
  for (WidgetSurface* s : surfaces_) {
    requestTimeline(s);
    drainMainQueue();
  }
  releaseDraws();
  schedule();
  return win;
}

// Asks for one surface's timeline without waiting. The answer may come inside this call, later, or
// never. While it is out, the pending flag keeps the surface's old reload date from waking the
// timer or asking again.
void WidgetHost::requestTimeline(WidgetSurface* surface) {
  ++timelineRequests_;
  surface->reloadPending_ = true;
  // Numbers the request, so that of two in flight only the newer one's answer is taken, in
  // whatever order they arrive.
  const int generation = ++surface->generation_;
  const double askedAt = Clock::current().now();
  // The guard covers the host as well: the host's destructor deletes the window and with it the
  // surfaces.
  QPointer<WidgetSurface> guard(surface);
  const TimelineProviderContext context{surface->family(), widgetFamilySize(surface->family()), false};
  auto called = std::make_shared<bool>(false);
  surface->widget()->getTimeline(context, [this, guard, generation, askedAt, called](WidgetTimeline t) {
    if (*called) return;
    *called = true;
    // A surface gone, or a newer request under way: this answer is stale.
    if (!guard || guard->generation_ != generation) return;
    // The date of the asking is passed on, not that of the answer: the minimum spacing between
    // reloads counts from there.
    guard->setTimeline(std::move(t), askedAt);
    schedule();
  });
}

// Only marks the surfaces and posts one flush, so several calls before the flush runs cost one
// request for each surface.
void WidgetHost::reloadAllTimelines() {
  for (WidgetSurface* s : surfaces_) s->reloadQueued_ = true;
  if (!flushQueued_ && !surfaces_.empty()) {
    flushQueued_ = true;
    dispatch::mainAsync(this, [this] { flushReloads(); });
  }
}

// As above, for the surfaces of one kind; a kind that is not shown posts nothing.
void WidgetHost::reloadTimelines(const QString& kind) {
  bool any = false;
  for (WidgetSurface* s : surfaces_) {
    if (s->widget()->kind() != kind) continue;
    s->reloadQueued_ = true;
    any = true;
  }
  if (any && !flushQueued_) {
    flushQueued_ = true;
    dispatch::mainAsync(this, [this] { flushReloads(); });
  }
}

void WidgetHost::flushReloads() {
  // Cleared before the requests, as are the surfaces' marks: a widget that calls for a reload
  // while it is being asked gets a new flush instead of being lost.
  flushQueued_ = false;
  holdDraws();
  for (WidgetSurface* s : surfaces_) {
    if (!s->reloadQueued_) continue;
    s->reloadQueued_ = false;
    requestTimeline(s);
    drainMainQueue();
  }
  releaseDraws();
  schedule();
}

// A count, not a flag: draining the main queue within one flush can run another that was posted,
// and only the outermost release may draw.
void WidgetHost::holdDraws() { ++drawsHeld_; }

void WidgetHost::releaseDraws() {
  if (--drawsHeld_ > 0) return;
  // Every request refreshed the model the widgets share, and every entry
  // shows it as it is now: drawn after the last request, all surfaces show
  // one refresh, also those whose timeline was not asked for.
  for (WidgetSurface* s : surfaces_) s->redraw();
}

// Runs when the timer fires. A surface due for a reload is not moved to its next entry here; the
// new timeline decides what it shows. Flushing ends with schedule() itself, so both branches set
// the timer again.
void WidgetHost::tick() {
  const double now = Clock::current().now();
  bool reload = false;
  for (WidgetSurface* s : surfaces_) {
    if (!s->reloadPending_ && s->reloadDate_ && *s->reloadDate_ <= now + kDueTolerance) {
      s->reloadQueued_ = true;
      reload = true;
    } else {
      s->showEntryFor(now);
    }
  }
  if (reload)
    flushReloads();
  else
    schedule();
}

// Sets the timer to the earliest date among the surfaces' next entries and reloads. It is cheap to
// call after every change: an unchanged date keeps the running timer, and without a date no timer
// runs.
void WidgetHost::schedule() {
  Clock& clock = Clock::current();
  const double now = clock.now();
  std::optional<double> next;
  for (WidgetSurface* s : surfaces_)
    if (std::optional<double> d = s->nextDate(now)) next = next ? std::min(*next, *d) : *d;
  if (next == nextWake_ && (timer_ || !next)) return;
  if (timer_) clock.cancelTimer(timer_);
  timer_ = 0;
  nextWake_ = next;
  if (!next) return;
  QPointer<WidgetHost> self(this);
  timer_ = clock.startTimer(std::max(0.0, *next - now), false, [self] {
    if (!self) return;
    // The timer has fired and is spent. If the id and date stayed, schedule() could find the same
    // date again and return without starting a new timer.
    self->timer_ = 0;
    self->nextWake_.reset();
    self->tick();
  });
}

WidgetSurface::WidgetSurface(WidgetHost* host, Widget* widget, WidgetFamily family, QWidget* parent)
    : QWidget(parent), host_(host), widget_(widget), family_(family) {
  setFixedSize(widgetFamilySize(family).toSize());
  setAccessibleName(QStringLiteral("%1 (%2)").arg(widget->configurationDisplayName(), widgetFamilyName(family)));
  setAttribute(Qt::WA_TranslucentBackground);
}

// Null before the first timeline and after an empty one.
const WidgetEntry* WidgetSurface::currentEntry() const {
  if (index_ < 0 || index_ >= static_cast<int>(timeline_.entries.size())) return nullptr;
  return &timeline_.entries[static_cast<size_t>(index_)];
}

void WidgetSurface::setTimeline(WidgetTimeline timeline, double requestedAt) {
  reloadPending_ = false;
  timeline_ = std::move(timeline);
  // Showing and scheduling both rely on ascending dates. Entries with equal dates keep the
  // widget's order, and the last of them is the one shown.
  std::stable_sort(timeline_.entries.begin(), timeline_.entries.end(),
                   [](const WidgetEntry& a, const WidgetEntry& b) { return a.date < b.date; });
  // No policy may reload sooner than this, so a date already past cannot make the widget reload in
  // a tight circle. Were the spacing 60 s, a timeline asked for at 1000 with a reload date of 1010
  // would be renewed at 1060.
  const double earliest = requestedAt + WidgetHost::kMinimumReloadSpacing;
  switch (timeline_.policy.kind) {
    case TimelineReloadPolicy::Kind::After:
      reloadDate_ = std::max(timeline_.policy.date, earliest);
      break;
    case TimelineReloadPolicy::Kind::AtEnd:
      reloadDate_ = timeline_.entries.empty() ? earliest : std::max(timeline_.entries.back().date, earliest);
      break;
    case TimelineReloadPolicy::Kind::Never:
      reloadDate_.reset();
      break;
  }
  index_ = -1;  // a new timeline is drawn even when its entry has the old index
  showEntryFor(Clock::current().now());
}

// Picks the last entry whose date has come, or the first when none has: with dates 10, 20 and 30,
// the time 5 gives the first and 20 the second. Returns whether the entry changed. The index moves
// even while draws are held; the release then draws it.
bool WidgetSurface::showEntryFor(double now) {
  if (timeline_.entries.empty()) return false;  // the last drawn entry stays
  int due = 0;
  for (int i = 0; i < static_cast<int>(timeline_.entries.size()); ++i)
    if (timeline_.entries[static_cast<size_t>(i)].date <= now + kDueTolerance) due = i;
  if (due == index_) return false;
  index_ = due;
  redraw();
  return true;
}

// The next moment this surface needs the timer: its first entry still to come or its reload,
// whichever is earlier. The tolerance matches showEntryFor: for a date of 100.000, a timer firing
// at 99.997 shows the entry, and it is not waited for again.
std::optional<double> WidgetSurface::nextDate(double now) const {
  std::optional<double> next;
  for (const WidgetEntry& e : timeline_.entries)
    if (e.date > now + kDueTolerance) {
      next = e.date;
      break;
    }
  if (reloadDate_ && !reloadPending_) next = next ? std::min(*next, *reloadDate_) : *reloadDate_;
  return next;
}

void WidgetSurface::redraw() {
  const WidgetEntry* entry = currentEntry();
  // Without an entry the old image stays. While draws are held nothing is lost, since the release
  // redraws every surface.
  if (!entry || host_->drawsHeld_ > 0) return;
  // The old image is handed over so that its buffer can be used again; the result takes its place.
  image_ = WidgetHost::render(*widget_, *entry, family_, devicePixelRatioF(), std::move(image_));
  ++renders_;
  update();
}

void WidgetSurface::paintEvent(QPaintEvent*) {
  // The window may have moved to a screen with another scale, so the entry is rendered anew at
  // that scale. When redraw() declines, the old image is still painted, at the right size in
  // points but less sharp or finer than the screen.
  if (!image_.isNull() && !qFuzzyCompare(image_.devicePixelRatio(), devicePixelRatioF())) redraw();
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), image_);
}

}  // namespace tv
