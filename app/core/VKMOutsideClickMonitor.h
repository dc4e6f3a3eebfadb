#pragma once
// The stand-in for a global mouse monitor: no application hears of clicks in
// other applications' windows, but on X11 the XInput 2 extension hands every
// client that asks the raw button presses of the whole display. While a
// drop-down panel is open, each press (a click on another application's panel,
// the desktop, a tray) reaches the handler with the pointer's position.
//
// Under Xwayland (a Wayland session running our windows on X11) presses reach
// an X client only over X windows, and the pointer is seen only there: the
// monitor lays see-through windows of its own over the rest of the screens
// (all but the panel, our other windows and the desktop's panels), and a
// press on them is the outside click; it goes no further (as a Wayland
// pop-up's dismissing click). A desktop panel stays free: its tray tells of
// clicks on our items itself (the view closes the panel for those), and a
// click elsewhere on it goes unheard. Each screen gets rectangles of its own,
// so each window is mapped by its own screen's scale, and the cover follows
// each screen's size and its panels (its usable area) as they change.
// Elsewhere (Wayland itself, no XInput 2) nothing is reported: kind() is None.
// Several monitors may live at once (one per item); each hears every press.
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <functional>

class QScreen;
class QWidget;

class VKMOutsideClickMonitor : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  using Handler = std::function<void(const QPoint& screenPoint)>;
  enum class Kind { None, RawPresses, Cover };

  explicit VKMOutsideClickMonitor(Handler handler, QWidget* panel = nullptr);
  ~VKMOutsideClickMonitor() override;

  // How this session lets the application hear clicks outside its windows.
  static Kind kindHere();
  // Monitors made from now on are of this kind, whatever the session (tests:
  // a cover on a display that is not Xwayland); None ends the override.
  static void setKindOverride(Kind kind);
  // Whether this display can report other applications' clicks.
  static bool isAvailable() { return kindHere() != Kind::None; }
  Kind kind() const { return kind_; }

  // The panel the cover leaves free (it follows its moves and resizes).
  void setPanel(QWidget* panel);
  // Whether a window is one of a cover's.
  static bool isCover(const QWidget* window);
  // The cover's windows, shown or not (tests).
  QList<QWidget*> coverWindows() const;
  // The rectangles of the cover that lie on a screen, in Qt's global
  // coordinates: its usable area less the panel and our other windows.
  static QList<QRect> coverOf(const QScreen* screen, const QWidget* panel);
  // What the cover holds now: the screens less the panel, our other windows
  // and the desktop's panels (empty while the panel is hidden).
  QRegion coveredRegion() const { return covered_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleCover();
  void updateCover();
  void followScreen(QScreen* screen);

  Handler handler_;
  Kind kind_ = Kind::None;
  bool selected_ = false;
  QPointer<QWidget> panel_;
  QList<QPointer<QWidget>> cover_;
  // Each shown cover window's screen and rectangle, in the order of cover_.
  QList<QPair<QPointer<QScreen>, QRect>> pieces_;
  QRegion covered_;
  bool coverPending_ = false;
};
