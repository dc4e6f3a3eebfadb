#pragma once
// Whether the panel a tray host draws our items on is dark or light, found
// from what the host itself reads, and followed while it runs:
// - Xfce's panel: xfconf's xfce4-panel channel (the tray's panel: its
//   background style and colour, the panels' dark mode) and the GTK theme it
//   draws with (xsettings' /Net/ThemeName, GTK's settings.ini, Adwaita), over
//   xfconf's D-Bus service, following its PropertyChanged signal;
// - LXQt's panel: lxqt.conf's theme (its lxqt-panel.qss) and panel.conf (the
//   tray's panel's own background), through the XDG configuration and data
//   folders, followed by watching those files;
// - Plasma: plasmarc's desktop theme and kdeglobals' colours (read as
//   Appearance reads them for the windows), watched;
// - GNOME Shell: its top bar is dark in the shell's own theme, whatever
//   colour scheme applications are given.
// Anything else tells nothing (empty). docs/architecture.md, "Tray hosts",
// has what each host was found to use.
// Where the screen can be read (X11), what the panel really draws around the
// items wins over all of these (PanelPixels): settings are only a guess at it.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "platform/gui/Appearance.h"
#include "platform/status/TrayHost.h"

class QDBusMessage;
class QTimer;

namespace tv {

class PanelPixels;
namespace dbus {
class NameOwner;
}

class PanelAppearance : public QObject {
  Q_OBJECT
 public:
  enum class Desktop { Other, Xfce, LXQt, Plasma, Gnome };
  static Desktop desktopOf(const QString& process);

  explicit PanelAppearance(const TrayHost& host, QObject* parent = nullptr);
  ~PanelAppearance() override;

  // Dark or light where the panel's pixels or the host's settings tell;
  // empty where neither does.
  std::optional<bool> isDark() const {
    const QColor c = color();
    if (!c.isValid()) return std::nullopt;
    return Appearance::isDarkColor(c);
  }
  // The panel's colour: as drawn where it could be read off the screen, else
  // as near as its settings tell (a theme's colour where they name only a
  // theme); invalid where neither tells.
  QColor color() const;
  // Whether color() was read off the screen.
  bool isDrawnColor() const;
  Desktop desktop() const { return desktop_; }
  // Reads the host's settings again, and the screen soon after; emits
  // changed() when the answer differs.
  void refresh();

  // Where the XDG folders are ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, ...).
  struct Folders {
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    static Folders fromEnvironment();
  };

  // The readers, one a host, for fixtures.
  // LXQt: the colour of the panel holding the statusnotifier plug-in
  // (panel.conf's own background colour, else the theme's), invalid where an
  // image or nothing decides it.
  static QColor lxqtPanelColor(const Folders& folders);
  // Xfce: from the xfce4-panel channel's properties (names as xfconf gives
  // them, "/panels/dark-mode"), the xsettings channel's theme name ("" for
  // none) and the panel plug-in's id (-1 for any panel holding a tray).
  static QColor xfcePanelColor(const QVariantMap& panel, const QString& themeName, const Folders& folders,
                               int pluginId = -1);
  static QColor plasmaPanelColor(const Folders& folders);
  // A colour of a Qt style sheet (#rgb, #rrggbb, rgb(), rgba(), a gradient's
  // stops averaged, palette(role) from `palette`, a name); invalid otherwise.
  static QColor styleSheetColor(const QString& value, const QHash<QString, QColor>& palette = {});

 signals:
  void changed();

 private slots:
  void xfconfPropertyChanged(const QDBusMessage& message);

 private:
  QColor compute() const;
  void recompute();
  // Reads xfconf's two channels without waiting.
  void readXfconf();
  // The host's settings files, relative to each configuration folder,
  // watched through Appearance's watch of the desktop's files.
  static QStringList panelFiles(Desktop desktop);

  Desktop desktop_ = Desktop::Other;
  int pluginId_ = -1;
  QVariantMap xfcePanel_;  // xfconf's last answers
  QString xfceTheme_;
  quint64 xfconfReads_ = 0;
  QColor colour_;  // from the settings
  QColor shown_;   // what color() last answered
  PanelPixels* pixels_ = nullptr;
  QTimer* settle_ = nullptr;
  dbus::NameOwner* xfconf_ = nullptr;  // who owns xfconf's name
};

}  // namespace tv
