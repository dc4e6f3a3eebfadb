#include "app/services/JNColorThemeButton.h"

#include "app/core/VKMBackgroundColor.h"
#include "common/kit/YRColor.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

JNColorThemeButton::JNColorThemeButton(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  // A click only asks; the preferences decide which swatch is selected.
  setAutoExclusive(false);
  setFocusPolicy(Qt::StrongFocus);
}

void JNColorThemeButton::awakeFromNib() {
  themeColorNumber_ = identifier_.toLongLong();
  setChecked(false);
  backgroundColor_ = VKMBackgroundColor::backgroundColor(themeColorNumber_);
  setAccessibleName(VKMBackgroundColor::accessibilityColorLabel(themeColorNumber_));
  update();
}

void JNColorThemeButton::setState(int state) {
  setChecked(state != 0);
  update();
}

void JNColorThemeButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange) update();
  QAbstractButton::changeEvent(event);
}

void JNColorThemeButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(isEnabled() ? 1.0 : 0.7);
  const QRectF bounds = rect();
  const QRectF fill = bounds.adjusted(4, 4, -4, -4);
  if (!isChecked()) {
    // A soft shadow one point below.
    QPainterPath shadow;
    shadow.addRoundedRect(fill.translated(0, 1), 4, 4);
    p.fillPath(shadow, QColor(0, 0, 0, 51));
  }
  QPainterPath swatch;
  swatch.addRoundedRect(fill, 4, 4);
  p.fillPath(swatch, backgroundColor_.isValid() ? backgroundColor_ : QColor(Qt::transparent));
  // A rim that reads on the window: the dark swatch on a dark window, the
  // white one on a light window, are otherwise all but invisible.
  p.setPen(QPen(tv::Appearance::rimColor(palette(), palette().currentColorGroup()), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(fill.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
  if (isChecked()) {
    QColor ring = YRColor::tintColor();
    if (!isActiveWindow()) {
      ring = palette().color(QPalette::WindowText);
      ring.setAlphaF(0.2f);
    }
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(2, 2, -2, -2), 5, 5);
  }
}
