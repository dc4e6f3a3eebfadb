#pragma once
// The wheel scrolls; it does not change a choice. Over a pop-up button, a
// slider or a spin box the wheel goes to the views around it (one that can
// scroll scrolls) and leaves the value alone, unless a click picked the
// control (it gave it the focus, or landed on it while it had the focus): the
// wheel then steps its value. A control focused any other way (Tab, the window
// coming back, code) counts as not picked, since the pointer may pass over it
// while a page scrolls. So does it where nothing around it scrolls: a wheel
// turned over a panel must not switch what the panel shows.
//
// No control takes the focus from the wheel either (Qt gives it to pop-ups and
// spin boxes by default): a scroll passing over one would leave it focused and
// take the focus away from a field being edited.
//
// A slider the wheel may change moves one step per notch, as an arrow key
// moves it (Qt moves it as many steps as a view scrolls lines, which skips
// values of a short range).
//
// One application-wide event filter does it for every window; each program's
// start-up installs it, before it shows any control.
#include <QObject>

class QAbstractSlider;
class QWheelEvent;
class QWidget;

namespace tv {

class WheelScrolls : public QObject {
  Q_OBJECT
 public:
  // Installs the filter once per application; later calls do nothing.
  static void install();

  // Whether `control` (a pop-up, slider or spin box) takes the wheel now: it
  // has the focus, and a click picked it.
  static bool takesWheel(const QWidget* control);
  // The pop-up, slider or spin box that `widget` is or is part of, if any.
  static QWidget* controlOf(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelScrolls(QObject* parent) : QObject(parent) {}
  // Moves `slider` one step per notch of `event`; false where Qt's own
  // handling stays (a modifier held).
  static bool stepSlider(QAbstractSlider* slider, QWheelEvent* event);
  bool handing_ = false;
};

// Hands `event` to the widgets enclosing `from` within its window, innermost
// first, until one takes it (a view that scrolls, or one that hands it on in
// turn). True when one did. Qt passes only events from the window system up
// by itself; this walk serves every event.
bool handWheelUp(QWidget* from, QWheelEvent* event);

}  // namespace tv
