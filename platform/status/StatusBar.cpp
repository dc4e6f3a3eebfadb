#include "platform/status/StatusBar.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/core/Log.h"
#include "platform/core/QuitSteps.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusPresenter.h"
#include "platform/status/StripPresenter.h"
#include "platform/status/TrayHost.h"

namespace tv {

namespace {
// A tray that restarts comes back within moments; do not flip to the strip meanwhile.
constexpr int kTrayGraceMs = 3000;

// Holds the items, showing none, until it is known where they go.
class WaitingPresenter : public StatusPresenter {
 public:
  QString kind() const override { return QStringLiteral("waiting"); }

 protected:
  void itemAdded(StatusItem*) override {}
  void itemRemoved(StatusItem*) override {}
};

QPointer<StatusBar> gSystemBar;
}  // namespace

StatusBar* StatusBar::systemStatusBar() {
  if (!gSystemBar) {
    gSystemBar = new StatusBar(QCoreApplication::instance());
    // A quit takes the items off the desktop first, while the event loop
    // runs: the tray may read them until it lets them go.
    quitSteps::add(gSystemBar, SniPresenter::LeaveLimitMs,
                   [](std::function<void()> done) { leaveTray(std::move(done)); });
    // Its windows must go while the application can still destroy widgets.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, gSystemBar,
                     [] { delete gSystemBar; });
  }
  return gSystemBar;
}

void StatusBar::leaveTray(std::function<void()> done) {
  if (!gSystemBar || !gSystemBar->presenter_) return done();
  gSystemBar->presenter_->leave(std::move(done));
}

StatusBar::StatusBar(QObject* parent) : QObject(parent) {}

StatusBar::~StatusBar() { delete presenter_; }

QString StatusBar::configuredPresenterKind() {
  const QString kind = qEnvironmentVariable("TALLYVANE_STATUS_PRESENTER").trimmed().toLower();
  if (kind.isEmpty() || kind == QLatin1String("auto")) return {};
  if (kind == QLatin1String("sni") || kind == QLatin1String("strip") || kind == QLatin1String("headless")) return kind;
  tv::log(QStringLiteral("TALLYVANE_STATUS_PRESENTER: unknown presenter \"%1\", choosing automatically").arg(tv::forLog(kind)));
  return {};
}

StatusPresenter* StatusBar::createPresenter(const QString& kind, QObject* parent) {
  if (kind == QLatin1String("sni")) return new SniPresenter(parent);
  if (kind == QLatin1String("strip")) return new StripPresenter(parent);
  if (kind == QLatin1String("headless")) return new HeadlessPresenter(parent);
  return nullptr;
}

StatusPresenter* StatusBar::presenter() {
  if (presenter_) return presenter_;
  const QString forced = configuredPresenterKind();
  automatic_ = forced.isEmpty();
  if (!automatic_) {
    install(createPresenter(forced));
    return presenter_;
  }
  // The tray while a watcher runs, the strip while none does. Until the bus
  // daemon has said which (at once while it runs; TrayHostWatch::AnswerLimitMs
  // at most), the items wait, shown nowhere: a strip shown for a moment on a
  // desktop with a tray would flicker.
  TrayHostWatch& watch = TrayHostWatch::shared();
  trayGone_ = new QTimer(this);
  trayGone_->setSingleShot(true);
  trayGone_->setInterval(kTrayGraceMs);
  connect(trayGone_, &QTimer::timeout, this, [this, &watch] {
    if (!watch.hasWatcher()) followTray(false);
  });
  connect(&watch, &TrayHostWatch::watcherCame, this, [this] {
    trayGone_->stop();
    followTray(true);
  });
  connect(&watch, &TrayHostWatch::watcherWent, this, [this] { trayGone_->start(); });
  if (watch.isKnown()) {
    install(createPresenter(watch.hasWatcher() ? QStringLiteral("sni") : QStringLiteral("strip")));
  } else {
    install(new WaitingPresenter);
    connect(&watch, &TrayHostWatch::known, this, [this, &watch] { followTray(watch.hasWatcher()); });
  }
  return presenter_;
}

void StatusBar::followTray(bool available) {
  if (!automatic_ || !presenter_) return;
  const QString want = available ? QStringLiteral("sni") : QStringLiteral("strip");
  if (presenter_->kind() == want) return;
  install(createPresenter(want));
}

void StatusBar::setPresenter(StatusPresenter* presenter) {
  if (!presenter || presenter == presenter_) return;
  automatic_ = false;
  if (trayGone_) trayGone_->stop();
  install(presenter);
}

void StatusBar::install(StatusPresenter* presenter) {
  StatusPresenter* old = presenter_;
  if (old) old->takeItems();
  presenter_ = presenter;
  presenter_->setParent(this);
  for (const QPointer<StatusItem>& item : std::as_const(items_))
    if (item) presenter_->addItem(item);
  delete old;
  emit presenterChanged(presenter_);
}

StatusItem* StatusBar::statusItem(double length, QObject* parent, int order) {
  auto* item = new StatusItem(length, parent);
  // Set before it is shown: a tray places an item as it comes.
  item->setOrder(order);
  addStatusItem(item);
  return item;
}

void StatusBar::addStatusItem(StatusItem* item) {
  if (!item) return;
  items_.removeAll(nullptr);
  for (const QPointer<StatusItem>& p : std::as_const(items_))
    if (p == item) return;
  items_.append(item);
  connect(item, &StatusItem::menuShown, this, &StatusBar::menuShown, Qt::UniqueConnection);
  presenter()->addItem(item);
}

void StatusBar::removeStatusItem(StatusItem* item) {
  if (!item) return;
  items_.removeAll(item);
  items_.removeAll(nullptr);
  disconnect(item, &StatusItem::menuShown, this, &StatusBar::menuShown);
  if (presenter_) presenter_->removeItem(item);
}

QList<StatusItem*> StatusBar::items() const {
  QList<StatusItem*> out;
  for (const QPointer<StatusItem>& p : items_)
    if (p) out.append(p);
  return out;
}

}  // namespace tv
