#pragma once
// The wheel scrolls; it does not change a choice. Over a pop-up button, a
// slider or a spin box inside a view that can scroll, the wheel scrolls that
// view and leaves the value alone, unless the control has the focus from a
// click: the user picked it, and the wheel then steps its value. A control
// focused any other way (Tab, the window coming back, code) counts as not
// picked, since the pointer may pass over it while the page scrolls. Where
// nothing around the control can scroll, it takes the wheel as Qt has it.
//
// No control takes the focus from the wheel either (Qt gives it to pop-ups and
// spin boxes by default): a scroll passing over one would leave it focused and
// take the focus away from a field being edited.
//
// One application-wide event filter does it for every window: the platform's
// pop-up button installs it, and so does the application at start for the
// controls Qt has no class of ours for (sliders, spin boxes).
#include <QObject>

class QWheelEvent;
class QWidget;

namespace tv {

class WheelScrolls : public QObject {
  Q_OBJECT
 public:
  // Installs the filter once per application; later calls do nothing.
  static void install();

  // Whether `control` (a pop-up, slider or spin box) takes `wheel` now: it
  // has the focus from a click, or no view around it can scroll that way.
  static bool takesWheel(const QWidget* control, const QWheelEvent* wheel);
  // The pop-up, slider or spin box that `widget` is or is part of, if any.
  static QWidget* controlOf(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelScrolls(QObject* parent) : QObject(parent) {}
  bool handing_ = false;
};

// Hands `event` to the widgets enclosing `from` within its window, innermost
// first, until one takes it (a view that scrolls, or one that hands it on in
// turn). True when one did. Qt passes only events from the window system up
// by itself; this walk serves every event.
bool handWheelUp(QWidget* from, QWheelEvent* event);

}  // namespace tv
