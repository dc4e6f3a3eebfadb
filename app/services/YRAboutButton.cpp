/*
 * Draws a round button from two stacked shape layers and reports clicks to a target by method
 * name. Hover changes the circle layer's colour, while pressing changes the alpha read during
 * painting, so both need just a repaint. The layers take their size from the widget through
 * layout, which runs at construction, on resize and again in paintEvent if the sizes differ.
 */
#include "app/services/YRAboutButton.h"

#include "common/kit/YRColor.h"
#include "platform/core/Perform.h"

#include <QPainter>

YRAboutButton::YRAboutButton(qint64 tag, QWidget* parent) : QAbstractButton(parent), tag_(tag) {
  initControl();
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The button passes itself as the sender, so the target can read its tag. Without a live
    // target or an action name the click does nothing.
    if (target_ && !action_.isEmpty()) tv::perform(target_, action_.constData(), {QVariant::fromValue<QObject*>(this)});
  });
  // Pressing and releasing change the alpha.
  connect(this, &QAbstractButton::pressed, this, [this] { update(); });
  connect(this, &QAbstractButton::released, this, [this] { update(); });
}

YRAboutButton::~YRAboutButton() = default;

void YRAboutButton::initControl() {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_TranslucentBackground);
  circleLayer_ = std::make_unique<YRAboutButtonLayer>();
  circleLayer_->setContentsScale(devicePixelRatioF());
  circleLayer_->setIconPath(18);
  circleLayer_->setPathColor(normalColor());
  socialLayer_ = std::make_unique<YRAboutButtonLayer>();
  socialLayer_->setContentsScale(devicePixelRatioF());
  socialLayer_->setPathColor(YRColor::whiteColor());
  showsGlyph_ = tag_ >= 200 && tag_ <= 203;
  // The offset maps tags to icon indexes: tag 202 gives 202 - 181 = 21.
  if (showsGlyph_) socialLayer_->setIconPath(int32_t(tag_ - 181));
  layout();
}

void YRAboutButton::setTarget(QObject* target, const QByteArray& action) {
  target_ = target;
  action_ = action;
}

void YRAboutButton::layout() {
  const QRectF bounds(0, 0, width(), height());
  circleLayer_->setBounds(bounds);
  socialLayer_->setBounds(bounds);
}

void YRAboutButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  layout();
}

void YRAboutButton::mouseEntered() {
  // The colour stays in the layer until the pointer leaves, so paintEvent needs no hover test.
  circleLayer_->setPathColor(pointerInsideColor());
  update();
}

void YRAboutButton::mouseExited() {
  circleLayer_->setPathColor(normalColor());
  update();
}

// Qt reports entering and leaving the widget's current area, so the pointer
// area follows the button's size.
void YRAboutButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  mouseEntered();
}

void YRAboutButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  mouseExited();
}

void YRAboutButton::paintEvent(QPaintEvent*) {
  // A size set while hidden reaches resizeEvent only when shown.
  if (circleLayer_->bounds() != QRectF(rect())) layout();
  const double scale = devicePixelRatioF();
  // Read again at each paint, since the ratio can change when the window moves to another screen.
  circleLayer_->setContentsScale(scale);
  socialLayer_->setContentsScale(scale);
  // The button fades as a whole: body and glyph are composed first.
  QImage layers(size() * scale, QImage::Format_ARGB32_Premultiplied);
  // A 32 by 32 button at scale 2 gets a 64 by 64 pixel image, and the layers still draw in 0 to 32
  // coordinates.
  layers.setDevicePixelRatio(scale);
  layers.fill(Qt::transparent);
  {
    QPainter p(&layers);
    circleLayer_->draw(p);
    if (showsGlyph_) socialLayer_->draw(p);
  }
  QPainter painter(this);
  // Opacity is applied once to the finished image. Applied to each layer, it would let the circle
  // show through the glyph at 0.7.
  painter.setOpacity(alphaValue());
  painter.drawImage(QPointF(0, 0), layers);
}
