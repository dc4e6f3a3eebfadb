#include "app/core/VKMOffScreenRenderer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <utility>

#include "common/modules/VKMTimer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"

namespace {
constexpr double kMenubarHeight = 22.0;

double screensScale() {
  double scale = 1.0;
  for (QScreen* screen : QGuiApplication::screens()) scale = std::max(scale, screen->devicePixelRatio());
  return scale;
}
}  // namespace

VKMOffScreenWindow::VKMOffScreenWindow() : tv::View(QRectF(0, 0, 1, 1)) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_DontShowOnScreen);
  setAttribute(Qt::WA_QuitOnClose, false);
  move(-10000, -10000);
}

bool VKMOffScreenWindow::event(QEvent* event) {
  // Nobody sees this window: its repaints would only paint a backing store.
  if (event->type() == QEvent::UpdateRequest) return true;
  return tv::View::event(event);
}

VKMOffScreenRenderer::VKMOffScreenRenderer() : renderScale_(screensScale()) {
  offscreenWindow_ = new VKMOffScreenWindow;
  // Nothing is shown while inactive, so nothing ticks: the activation reads
  // the interval in force.
  tv::NotificationCenter::defaultCenter().addObserver(this, vkm::kUpdateTimerValue, [this](const tv::Notification&) {
    if (isActive_) timerChanged();
  });
  cview_ = new tv::View(QRectF(0, 0, 1, 1));
  putCViewToOffScreenRenderer();
  offscreenWindow_->show();
  // A panel of another colour: draw again once the views took their colours.
  connect(&tv::Appearance::instance(), &tv::Appearance::statusBarChanged, this, [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (isActive_) render();
        },
        Qt::QueuedConnection);
  });
}

VKMOffScreenRenderer::~VKMOffScreenRenderer() {
  endTimer();
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  // Once the application is being torn down, widgets can no longer be deleted.
  if (QCoreApplication::closingDown()) return;
  if (cview_ && cview_->parentWidget() != offscreenWindow_) delete cview_;
  delete offscreenWindow_;
}

void VKMOffScreenRenderer::setIsActive(bool active) {
  isActive_ = active;
  if (active)
    timerChanged();
  else
    endTimer();
}

void VKMOffScreenRenderer::timerChanged() {
  setTimerInterval(float(vkm::refreshPeriod()));
}

void VKMOffScreenRenderer::setTimerInterval(float seconds) {
  // startTimer puts it in force.
  timerInterval_ = seconds;
  endTimer();
  startTimer();
}

void VKMOffScreenRenderer::startTimer() {
  if (offscreenTimer_) return;
  timerInterval_ = float(vkm::valueInForce(vkm::kIntervalRange, double(timerInterval_)));
  QPointer<VKMOffScreenRenderer> self(this);
  // The first rendering comes one interval later: the layout renders at once.
  offscreenTimer_ = tv::Clock::current().startTimer(timerInterval_, true, [self] {
    if (self) self->updateModuleFromTimer();
  });
}

void VKMOffScreenRenderer::endTimer() {
  if (!offscreenTimer_) return;
  tv::Clock::current().cancelTimer(*offscreenTimer_);
  offscreenTimer_.reset();
}

void VKMOffScreenRenderer::updateModuleFromTimer() {
  if (std::exchange(sampleSinceTick_, false)) return;
  render();
}

void VKMOffScreenRenderer::updateImage() { render(); }

void VKMOffScreenRenderer::scheduleRender() {
  if (!isActive_ || renderPending_) return;
  renderPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!renderPending_ || !isActive_) return;
        sampleSinceTick_ = true;
        render();
      },
      Qt::QueuedConnection);
}

void VKMOffScreenRenderer::render() {
  renderPending_ = false;
  due_ = true;
  tv::perform(delegate_, "updateRendering");
}

QImage VKMOffScreenRenderer::image() {
  if (std::exchange(due_, false)) image_ = imageRepresentation();
  return image_;
}

QImage VKMOffScreenRenderer::imageRepresentation() {
  // Two buffers in turn: the delegate holds the last image while the next one
  // is drawn, and lets go of the older one when it takes the new one, so
  // neither is ever copied or allocated again while the size stays.
  if (!cview_) return QImage();
  ++drawings_;
  {
    // The views draw for the bar the item sits on.
    const tv::Appearance::StatusBarDrawing forTheBar;
    tv::renderToImage(cview_, spare_, renderScale_);
  }
  QImage next = spare_;
  spare_ = image_;
  return next;
}

void VKMOffScreenRenderer::setRenderScale(double scale) {
  if (scale <= 0 || scale == renderScale_) return;
  renderScale_ = scale;
}

void VKMOffScreenRenderer::addSubview(QWidget* view) {
  if (!cview_ || !view) return;
  if (view->parentWidget() == cview_) {
    view->raise();
    return;
  }
  cview_->addSubview(view);
}

QList<QWidget*> VKMOffScreenRenderer::subviews() const { return tv::View::subviewsOf(offscreenWindow_); }

void VKMOffScreenRenderer::setFrame(const QRectF& r) {
  if (!offscreenWindow_) return;
  const QRectF f = offscreenWindow_->frame();
  offscreenWindow_->setFrame(QRectF(f.topLeft(), QSizeF(r.width(), kMenubarHeight)));
  if (cview_ && cview_->parentWidget() == offscreenWindow_) cview_->setFrame(offscreenWindow_->bounds());
}

void VKMOffScreenRenderer::setEffectiveAppearance(const QString& appearance) {
  if (offscreenWindow_ && offscreenWindow_->effectiveAppearance() != appearance)
    offscreenWindow_->setAppearance(appearance);
}

void VKMOffScreenRenderer::putCViewToOffScreenRenderer() {
  if (!cview_ || !offscreenWindow_) return;
  if (cview_->parentWidget() != offscreenWindow_) {
    cview_->setParent(nullptr);
    offscreenWindow_->addSubview(cview_);
  }
  cview_->setFrame(offscreenWindow_->bounds());
}
