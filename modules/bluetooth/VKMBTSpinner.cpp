/*
 * A timer advances a phase and asks for a redraw, and drawing turns the phase into the spokes'
 * alpha. Starting and stopping touch only the timer, so the owner shows and hides the view, and a
 * stopped spinner resumes from the phase it had.
 */
#include "modules/bluetooth/VKMBTSpinner.h"

#include "platform/bundle/ClassRegistry.h"

#include <QPainter>
#include <cmath>

TV_REGISTER_CLASS(VKMBTSpinner)

namespace {
constexpr int kSpokes = 12;
}

VKMBTSpinner::VKMBTSpinner(QWidget* parent) : tv::View(QRectF(0, 0, kSize, kSize), parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Twelve steps of 80 ms make one turn in 960 ms.
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % kSpokes;
    setNeedsDisplay(true);
  });
}

void VKMBTSpinner::startAnimation() {
  // Starting an active timer again would restart its interval and delay the next step.
  if (!timer_.isActive()) timer_.start();
}

void VKMBTSpinner::stopAnimation() { timer_.stop(); }

void VKMBTSpinner::setDarkAppearance(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  setNeedsDisplay(true);
}

QColor VKMBTSpinner::spokeColor() const { return dark_ ? QColor(255, 255, 255) : QColor(0, 0, 0); }

void VKMBTSpinner::drawRect(tv::Painter& painter, const QRectF&) {
  QPainter& p = painter.qt();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = bounds().center();
  const double outer = std::min(bounds().width(), bounds().height()) / 2.0;
  const double inner = outer * 0.45;
  QColor color = spokeColor();
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke at the phase is the head; the others fade behind it.
    const int age = (phase_ - i + kSpokes) % kSpokes;
    // The head has age 0 and alpha 1.0, the oldest spoke age 11 and alpha 0.23. Adding kSpokes
    // keeps the age from going negative: phase 0 and spoke 11 give 1.
    color.setAlphaF(float(1.0 - 0.07 * age));
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double a = (M_PI * 2 * i) / kSpokes;
    p.drawLine(QPointF(c.x() + std::sin(a) * inner, c.y() + std::cos(a) * inner),
               QPointF(c.x() + std::sin(a) * outer, c.y() + std::cos(a) * outer));
  }
  p.restore();
}
