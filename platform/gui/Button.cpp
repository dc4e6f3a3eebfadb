/*
 * A push button that can also act as a check box or radio button: the stored type decides which Qt
 * flags are set, how large the widget asks to be and which style element paints it. Switch and
 * Radio get their own size, painting and hit area, while the other types fall through to
 * QPushButton. Frames are converted by View's static helpers.
 */
#include "platform/gui/Button.h"

#include "platform/gui/View.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tv {

Button::Button(QWidget* parent) : QPushButton(parent) {}

Button::Button(const QString& title, Type type, QWidget* parent) : QPushButton(title, parent) { setButtonType(type); }

QRectF Button::frame() const { return View::frameOf(this); }

void Button::setFrame(const QRectF& frame) { View::setFrameOf(this, frame); }

void Button::setButtonType(Type type) {
  type_ = type;
  // QAbstractButton ignores setChecked() while it is not checkable, so a state set before the type
  // is lost.
  setCheckable(type != Type::MomentaryPushIn);
  // Qt applies auto-exclusion among siblings with the same parent widget.
  setAutoExclusive(type == Type::Radio);
  update();
  updateGeometry();
}

QSize Button::sizeHint() const {
  if (type_ != Type::Switch && type_ != Type::Radio) return QPushButton::sizeHint();
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  const bool radio = type_ == Type::Radio;
  const QSize indicator(
      style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, this),
      style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, this));
  // Measured from option.text because this local hides the text() method, even in its own
  // initializer.
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
  const int spacing =
      style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option, this);
  const QSize contents(indicator.width() + spacing + text.width(), std::max(indicator.height(), text.height()));
  return style()->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox, &option, contents, this);
}

void Button::paintEvent(QPaintEvent* event) {
  if (type_ != Type::Switch && type_ != Type::Radio) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter p(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  // initFrom() fills in enabled, focus and hover state, but neither the check mark nor the press.
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isDown()) option.state |= QStyle::State_Sunken;
  p.drawControl(type_ == Type::Radio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, option);
}

// A check box or radio button answers clicks on its whole frame, label included.
bool Button::hitButton(const QPoint& pos) const {
  if (type_ == Type::Switch || type_ == Type::Radio) return rect().contains(pos);
  return QPushButton::hitButton(pos);
}

}  // namespace tv
