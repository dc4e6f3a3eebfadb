#pragma once
// The stand-in for a global mouse monitor: no application hears of clicks in
// other applications' windows, but on X11 the XInput 2 extension hands every
// client that asks the raw button presses of the whole display. While a
// drop-down panel is open, each press (a click on another application's panel,
// the desktop, a tray) reaches the handler with the pointer's position.
// Elsewhere (Wayland, no XInput 2) nothing is reported: isAvailable() is false.
// Several monitors may live at once (one per item); each hears every press.
#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <functional>

class VKMOutsideClickMonitor : public QAbstractNativeEventFilter {
 public:
  using Handler = std::function<void(const QPoint& screenPoint)>;
  explicit VKMOutsideClickMonitor(Handler handler);
  ~VKMOutsideClickMonitor() override;

  // Whether this display can report other applications' clicks.
  static bool isAvailable();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  Handler handler_;
  bool selected_ = false;
};
