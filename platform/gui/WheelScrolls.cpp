#include "platform/gui/WheelScrolls.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace tv {
namespace {

// Set on a control from the click that picked it until its focus goes.
const char* const kFocusFromClick = "tvFocusFromClick";
// A slider's wheel turn short of a whole notch, kept for the next event.
const char* const kWheelRemainder = "tvWheelRemainder";

bool isControl(const QWidget* w) {
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  // A scroll bar is the scrolling itself.
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

// Qt's default for pop-ups and spin boxes takes the focus on a wheel event
// before any filter sees it; the rest of the policy (Tab, click) stays.
void keepFocusFromTheWheel(QWidget* w) {
  if (w->focusPolicy() == Qt::WheelFocus && isControl(w)) w->setFocusPolicy(Qt::StrongFocus);
}

QPointer<WheelScrolls>& installed() {
  static QPointer<WheelScrolls> filter;
  return filter;
}

}  // namespace

void WheelScrolls::install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app) || installed()) return;
  auto* filter = new WheelScrolls(app);  // goes with the application
  installed() = filter;
  app->installEventFilter(filter);
  // Controls shown before now were polished without the filter.
  for (QWidget* w : QApplication::allWidgets()) keepFocusFromTheWheel(w);
}

QWidget* WheelScrolls::controlOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (isControl(w)) return w;
  return nullptr;
}

bool WheelScrolls::takesWheel(const QWidget* control) {
  return control->hasFocus() && control->property(kFocusFromClick).toBool();
}

bool WheelScrolls::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      if (watched->isWidgetType()) keepFocusFromTheWheel(static_cast<QWidget*>(watched));
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      if (!watched->isWidgetType()) break;
      QWidget* control = controlOf(static_cast<QWidget*>(watched));
      if (!control) break;
      // The control's own list opening (the focus going into it) and closing
      // keeps what the focus came from.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::PopupFocusReason || (event->type() == QEvent::FocusOut && QApplication::activePopupWidget()))
        break;
      control->setProperty(kFocusFromClick, event->type() == QEvent::FocusIn && reason == Qt::MouseFocusReason);
      break;
    }
    case QEvent::MouseButtonPress: {
      // A click on a control focused already (by Tab, or as its window
      // showed) picks it too. Qt gives the focus before any filter sees the
      // press, so a control the click focuses is marked already.
      if (!watched->isWidgetType()) break;
      QWidget* control = controlOf(static_cast<QWidget*>(watched));
      if (control && control->hasFocus()) control->setProperty(kFocusFromClick, true);
      break;
    }
    case QEvent::Wheel: {
      if (handing_ || !watched->isWidgetType()) break;
      QWidget* control = controlOf(static_cast<QWidget*>(watched));
      if (!control) break;
      if (takesWheel(control)) {
        auto* slider = qobject_cast<QAbstractSlider*>(control);
        if (!slider || !stepSlider(slider, static_cast<QWheelEvent*>(event))) break;
        event->accept();
        return true;
      }
      handing_ = true;
      handWheelUp(control, static_cast<QWheelEvent*>(event));
      handing_ = false;
      // Taken here even when nothing scrolled (a view at its end): the value stays.
      event->accept();
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

bool WheelScrolls::stepSlider(QAbstractSlider* slider, QWheelEvent* event) {
  // With a modifier Qt moves a page per notch, as asked.
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  // Qt moves a slider as many steps per notch as a view scrolls lines (3):
  // one notch is one step here, as one arrow key press is. Turned up or to
  // the left is more, as Qt has it; a wheel's finer deltas add up to notches.
  const QPoint angle = event->angleDelta();
  int delta = angle.y() != 0 ? angle.y() : -angle.x();
  if (event->inverted()) delta = -delta;
  if (slider->invertedControls()) delta = -delta;
  int total = slider->property(kWheelRemainder).toInt();
  if ((total < 0 && delta > 0) || (total > 0 && delta < 0)) total = 0;  // turned back
  total += delta;
  const int notches = total / QWheelEvent::DefaultDeltasPerStep;
  slider->setProperty(kWheelRemainder, total - notches * QWheelEvent::DefaultDeltasPerStep);
  for (int i = 0; i < std::abs(notches); ++i)
    slider->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  return true;
}

// Qt does not pass an ignored synthetic wheel event on, so the walk is ours.
bool handWheelUp(QWidget* from, QWheelEvent* event) {
  for (QWidget* view = from->isWindow() ? nullptr : from->parentWidget(); view;
       view = (view->isWindow() || view->testAttribute(Qt::WA_NoMousePropagation)) ? nullptr : view->parentWidget()) {
    QWheelEvent handed(view->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                       event->source(), event->pointingDevice());
    handed.setTimestamp(event->timestamp());
    // Delivered as accepted: a view that does not scroll ignores it.
    handed.setAccepted(true);
    if (QCoreApplication::sendEvent(view, &handed) && handed.isAccepted()) return true;
  }
  return false;
}

}  // namespace tv
