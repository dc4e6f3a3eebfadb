#pragma once
// The colour a tray's panel is really drawn in, read off the screen on X11:
// settings only guess (a GTK theme named but not installed, a translucent
// panel over a wallpaper), the pixels around the tray's items tell. Read
// again on the events that may change it (a settings daemon taking over or
// changing its settings, the active window, the work area, the wallpaper),
// settled, and rarely without one; never on the items' refresh.
#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>

class QTimer;

namespace tv {

class PanelPixels : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  // Reads at once where the screen can be read (X11).
  explicit PanelPixels(QObject* parent = nullptr);
  ~PanelPixels() override;

  // Whether pixels can be read here: an X11 connection.
  static bool available();

  // The panel's colour as drawn; invalid while nothing could be read.
  QColor color() const { return colour_; }
  // Reads again once a change has settled, and once more a little later for
  // a panel slow to redraw; `lookAgain`: the panel may have moved.
  void readSoon(bool lookAgain = false);
  // Reads now; true when the colour changed (changed() is emitted too).
  // Windows over part of the tray's area are left out of the read; where
  // they cover most of it, it is read again soon.
  bool readNow();

  // The panel's colour in a picture of it: the colour most of its pixels
  // have, with those near it (a gradient, a translucent panel over a
  // wallpaper). Of these, the one hardest to read on is taken: the darkest
  // tenth of a light panel, the lightest of a dark one. Invalid where no
  // colour holds a quarter of the picture.
  static QColor dominantColor(const QImage& pixels);
  // The part of the screen to read, in X11 pixels: the top-level window
  // (the panel) holding the tray host's window, else the largest dock window
  // of another process, else the panel the work area leaves out; of a long
  // panel its far end only, where trays sit. Empty where there is none.
  static QRect trayArea();

  // The settling time of readSoon() and the later read.
  static constexpr int SettleMs = 250;
  static constexpr int LaterMs = 1500;
  // Without any event, how often the colour is read again.
  static constexpr int RecheckMs = 30000;
  // While windows lie over the tray's area, how soon it is read again.
  static constexpr int CoveredRetryMs = 1000;
  // How long the tray's area found is used before it is looked for again.
  static constexpr int AreaKeptMs = 5000;

 signals:
  void changed();

 protected:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void watchSettingsOwner();

  QColor colour_;
  QTimer* soon_ = nullptr;
  QTimer* later_ = nullptr;
  QTimer* recheck_ = nullptr;
  QTimer* retry_ = nullptr;
  QRect area_;
  QElapsedTimer areaAge_;
  quint32 root_ = 0;
  quint32 settingsSelection_ = 0;  // _XSETTINGS_S0
  quint32 settingsAtom_ = 0;       // _XSETTINGS_SETTINGS
  quint32 managerAtom_ = 0;        // MANAGER
  quint32 settingsOwner_ = 0;      // the settings daemon's window
  quint32 rootAtoms_[4] = {};      // root properties worth a read
};

}  // namespace tv
