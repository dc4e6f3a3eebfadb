/*
 * Paints the panel's background in one of two ways. With window transparency on, a child effect
 * view lowered beneath the content paints a tint cut to the rounded outline; with it off, the
 * content view itself fills that outline with the background colour at the chosen opacity. Size
 * and mode changes both end in frameChanged, which resizes the effect view, rebuilds its mask and
 * then has the window update its shape. The effect view exists only after awakeFromNib; until then
 * the setters keep their values and skip it.
 */
#include "app/core/VKMWindowContentView.h"

#include <QPainter>
#include <QResizeEvent>

#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowPlacement.h"
#include "common/kit/VKMColor.h"
#include "common/kit/YRBezierPath.h"
#include "common/modules/VKMGlobalSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Appearance.h"

namespace {
const QString kUpdateVibrancyImageMask = QStringLiteral("VKMUpdateVibrancyImageMask");
// Shared by all content views: -1 asks the window whether a compositor runs, 1 forces yes, and 0
// or another positive value forces no.
int compositingOverride = -1;
}  // namespace

// --- VKMVisualEffectView ---

VKMVisualEffectView::VKMVisualEffectView(QWidget* parent) : tv::View(parent) {
  // Mouse events pass through the tint, so a press on the background reaches the widgets it
  // covers.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VKMVisualEffectView::setAppearance(Appearance appearance) {
  if (appearance_ == appearance) return;
  appearance_ = appearance;
  update();
}

// A null image means no mask: drawRect then tints the whole rectangle, square corners included.
void VKMVisualEffectView::setMaskImage(const QImage& mask) {
  mask_ = mask;
  update();
}

void VKMVisualEffectView::setTranslucent(bool translucent) {
  if (translucent_ == translucent) return;
  translucent_ = translucent;
  update();
}

void VKMVisualEffectView::setBlurred(bool blurred) {
  if (blurred_ == blurred) return;
  blurred_ = blurred;
  update();
}

QColor VKMVisualEffectView::tintColor(Appearance appearance, bool translucent, bool blurred) {
  const bool dark = appearance == Appearance::VibrantDark;
  QColor c = dark ? QColor(30, 30, 32) : QColor(236, 236, 238);
  if (!translucent) return c;
  if (blurred) {
    c.setAlphaF(0.86f);
    return c;
  }
  // Unblurred, the labels of a window behind read through a thin tint (1.6:1
  // at 0.86). Thick enough that what lies behind differs by no more than
  // 1.1:1, and that the panels' faintest label (the tertiary label colour)
  // reads at 4.5:1 over any of it.
  static const double alpha[2] = {
      tv::Appearance::leastTintAlpha(QColor(236, 236, 238), QColor(0, 0, 0, qRound(0.75 * 255)), 4.5, 1.1),
      tv::Appearance::leastTintAlpha(QColor(30, 30, 32), QColor(255, 255, 255, qRound(0.7 * 255)), 4.5, 1.1)};
  // The table holds light at 0 and dark at 1. It is worked out once, on the first see-through,
  // unblurred request.
  c.setAlphaF(float(alpha[dark ? 1 : 0]));
  return c;
}

void VKMVisualEffectView::drawRect(tv::Painter& painter, const QRectF&) {
  const QColor tint = tintColor(appearance_, translucent_, blurred_);
  if (mask_.isNull()) {
    painter.fillRect(bounds(), tint);
    return;
  }
  // The tint, kept only where the mask is opaque.
  const qreal ratio = mask_.devicePixelRatio();
  // The buffer is kept between paints and reallocated only when the mask's pixel size changes; the
  // fill below overwrites what the last paint left.
  if (scratch_.size() != mask_.size()) scratch_ = QImage(mask_.size(), QImage::Format_ARGB32_Premultiplied);
  scratch_.setDevicePixelRatio(ratio);
  scratch_.fill(tint);
  {
    // DestinationIn multiplies the tint by the mask's alpha: a 0.86 tint under a half-covered edge
    // pixel becomes 0.43, which smooths the corners. The inner scope ends this painter before the
    // buffer is drawn.
    QPainter p(&scratch_);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPointF(0, 0), mask_);
  }
  painter.drawImage(scratch_, bounds());
}

// --- VKMWindowContentView ---

VKMWindowContentView::VKMWindowContentView(QWidget* parent) : tv::View(parent) {}

// The observer's lambda holds a bare this, so it must be gone before the view is.
VKMWindowContentView::~VKMWindowContentView() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMWindowContentView::awakeFromNib() {
  // A second call would add another observer and another effect view.
  if (awake_) return;
  awake_ = true;
  tv::NotificationCenter::defaultCenter().addObserver(this, kUpdateVibrancyImageMask,
                                                      [this](const tv::Notification&) { updateVibrancyImageMask(); });
  vibrancyView_ = new VKMVisualEffectView(this);
  vibrancyView_->setFrame(bounds());
  vibrancyView_->lower();
  vibrancyView_->setAppearance(VKMVisualEffectView::Appearance::VibrantDark);
  vibrancyView_->setMaterial(0);
  vibrancyView_->setTranslucent(compositing());
  vibrancyView_->setVisible(isWindowTransparency_);
  setBackgroundOpacity(100);
}

bool VKMWindowContentView::compositing() {
  if (compositingOverride >= 0) return compositingOverride == 1;
  return VKMWindow::compositorRunning();
}

void VKMWindowContentView::setCompositingOverride(int value) { compositingOverride = value; }

void VKMWindowContentView::setIsWindowTransparency(bool transparent) {
  isWindowTransparency_ = transparent;
  if (vibrancyView_) vibrancyView_->setVisible(transparent);
  if (auto* window = qobject_cast<VKMWindow*>(this->window()); window && window != static_cast<QWidget*>(this))
    window->updateBlurBehind();
  update();
}

void VKMWindowContentView::setWindowMode(qint64 mode) {
  if (vibrancyView_) vibrancyView_->setMaskImage(QImage());
  windowMode_ = mode;
  // The size is unchanged here, and setFrame rebuilds only on a new size. The explicit
  // frameChanged below is what gives the new mode's corner radius its mask, so windowMode_ must be
  // set before it.
  setFrameSize(frame().size());
  frameChanged();
  update();
  if (auto* window = qobject_cast<VKMWindow*>(this->window()); window && window != static_cast<QWidget*>(this))
    if (window->isVisible()) window->reorderFront();
}

void VKMWindowContentView::setWindowBackgroundColor(const QColor& colour) {
  windowBackgroundColor_ = colour;
  const bool dark = windowBackgroundStyle() == 1;
  const auto appearance = dark ? VKMVisualEffectView::Appearance::VibrantDark : VKMVisualEffectView::Appearance::VibrantLight;
  if (vibrancyView_) {
    vibrancyView_->setAppearance(appearance);
    vibrancyView_->setMaterial(6);
  }
  tv::NotificationCenter::defaultCenter().post(dark ? vkm::kWindowBackgroundStyleDark : vkm::kWindowBackgroundStyleLight);
  if (auto* window = qobject_cast<VKMWindow*>(this->window())) window->setVibrantAppearance(dark);
  update();
}

// Only records and announces the index; the colour itself changes through
// setWindowBackgroundColor.
void VKMWindowContentView::setWindowBackgroundColorInteger(qint64 index) {
  windowBackgroundColorInteger_ = index;
  tv::NotificationCenter::defaultCenter().post(vkm::kBackgroundColorIntegerDidChanged, QVariant::fromValue<qint64>(index));
}

void VKMWindowContentView::setBackgroundOpacity(qint64 opacity) {
  // The slider's rule, whoever sets it: the window shows what the preferences do.
  backgroundOpacity_ = vkm::sliderValueInForce(vkm::kOpacityRange, QVariant(opacity));
  update();
}

// Returns 1 for a dark background, 0 for a light one, and 1 for an invalid colour. Pure red has
// luma 0.299, and 0.701 passes the threshold, so it is dark; pure green has 0.587, leaving 0.413,
// so it is light.
qint64 VKMWindowContentView::styleForColor(const QColor& colour) {
  if (!colour.isValid()) return 1;
  const float l = 0.299f * float(colour.redF()) + 0.587f * float(colour.greenF()) + 0.114f * float(colour.blueF());
  // Colour components are stored in 16 bits: 0.5 is a hair above it, and must
  // still count as the middle grey it stands for.
  return 1.0f - l >= 0.5f - 1e-4f ? 1 : 0;
}

tv::BezierPath VKMWindowContentView::pathForWindowMode() const {
  const float r = float(VKMWindowPlacement::cornerRadius(windowMode_));
  tv::BezierPath path;
  YRBezierPath::appendBezierPathWithRoundedRectangle(path, bounds(), r, r);
  return path;
}

QImage VKMWindowContentView::maskImageWithPath(const tv::BezierPath& path) const {
  const qreal ratio = devicePixelRatioF();
  // Device pixels: 300 by 200 at ratio 1.5 gives 450 by 300. The minimum of 1 keeps an empty view
  // from producing a null image, which would count as no mask.
  const QSize pixels(qMax(1, qRound(bounds().width() * ratio)), qMax(1, qRound(bounds().height() * ratio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  tv::Painter painter(&image, bounds().height());
  painter.qt().setRenderHint(QPainter::Antialiasing);
  painter.fill(path, Qt::black);
  return image;
}

void VKMWindowContentView::updateVibrancyImageMask() {
  if (vibrancyView_) vibrancyView_->setMaskImage(maskImageWithPath(pathForWindowMode()));
}

void VKMWindowContentView::setFrame(const QRectF& frame) {
  // Read before the base class applies the new frame, so that a mere move does not rebuild the
  // mask.
  const QSizeF before = this->frame().size();
  tv::View::setFrame(frame);
  if (this->frame().size() != before) frameChanged();
}

void VKMWindowContentView::frameChanged() {
  if (!vibrancyView_) return;
  vibrancyView_->setFrame(QRectF(0, 0, bounds().width(), bounds().height()));
  updateVibrancyImageMask();
  if (auto* window = qobject_cast<VKMWindow*>(this->window())) window->updateShapeMask();
}

void VKMWindowContentView::drawRect(tv::Painter& painter, const QRectF&) {
  const bool opaque = !compositing();
  if (!isWindowTransparency_) {
    // Source mode replaces the old pixels, where drawing transparent over them would change
    // nothing. This comes before the clip so that the corners outside the outline are cleared too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.qt().setRenderHint(QPainter::Antialiasing);
  const tv::BezierPath outline = pathForWindowMode();
  painter.clip(outline);
  if (!isWindowTransparency_) {
    QColor c = windowBackgroundColor_;
    // An unset colour leaves the area cleared. Otherwise an opacity of 80 gives alpha 0.8 under a
    // compositor and 1.0 without one.
    if (!c.isValid()) return;
    // Without a compositor a see-through background would show garbage.
    c.setAlphaF(opaque ? 1.0f : float(backgroundOpacity_) / 100.0f);
    painter.fillRect(bounds(), c);
  }
}
