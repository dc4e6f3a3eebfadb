#pragma once
// Whether the desktop is in its dark appearance. TALLYVANE_APPEARANCE ("dark"
// or "light") forces one. Otherwise the desktop portal's colour-scheme setting
// (org.freedesktop.appearance color-scheme, read over the session bus) decides
// where it says "prefer dark" (1) or "prefer light" (2); without a portal, or
// with "no preference", the desktop's own settings files where they say
// (desktopSettingsDark), and last the application palette by the luminance of
// its window colour. Main thread only.
//
// The desktop's settings files are watched: a portal without the desktop's
// own backend (Plasma's colours beside GTK's portal) tells of no change, so
// a file changed is read again as the portal's SettingChanged is. Whatever
// else reads those files for what it draws (the status items' guess at their
// panel) follows the same watch (followDesktopFiles, desktopFilesChanged), so
// windows and status items change together.
//
// The status bar has a look of its own: a tray's panel may be dark on a light
// desktop and the other way round. Its presenter says what it learnt
// (setStatusBarLook); menu-bar content draws for it (isStatusBarDark, and
// isDark() inside a StatusBarDrawing scope).
#include <QColor>
#include <QDBusMessage>
#include <QObject>
#include <QPalette>
#include <QString>
#include <optional>

class QFileSystemWatcher;
class QSettings;
class QTimer;

namespace tv {

namespace dbus {
class NameOwner;
}

// Appearance names, as windows report them.
namespace appearanceName {
inline const QString Aqua = QStringLiteral("NSAppearanceNameAqua");
inline const QString DarkAqua = QStringLiteral("NSAppearanceNameDarkAqua");
inline const QString VibrantLight = QStringLiteral("NSAppearanceNameVibrantLight");
inline const QString VibrantDark = QStringLiteral("NSAppearanceNameVibrantDark");
}  // namespace appearanceName

class Appearance : public QObject {
  Q_OBJECT
 public:
  static Appearance& instance();

  bool isDark();
  // The current appearance's name: DarkAqua or Aqua.
  QString currentName() { return isDark() ? appearanceName::DarkAqua : appearanceName::Aqua; }
  // The portal's last colour-scheme value (0, 1, 2), empty without a portal.
  std::optional<uint> portalColorScheme();

  // Reads the desktop's files again at once, and the portal (subscribing to
  // its changes) without waiting: its answer comes through the event loop;
  // until then the files and the palette decide. Emits changed() when the
  // answer differs.
  void refresh();

  // The dark or light preference of the desktop's settings files under
  // `configHome` ($XDG_CONFIG_HOME), for the desktop named in `desktop`
  // ($XDG_CURRENT_DESKTOP): KDE's kdeglobals window colour or colour scheme,
  // LXQt's lxqt.conf theme (its panels are dark without one), Xfce's xsettings
  // theme, GTK's settings.ini (gtk-application-prefer-dark-theme, a theme name
  // ending in "-dark"). Empty where the files do not say.
  // `configDirs` ($XDG_CONFIG_DIRS) hold the system's files under the user's
  // (LXQt's lxqt.conf).
  static std::optional<bool> desktopSettingsDark(const QString& configHome, const QString& desktop,
                                                 const QStringList& configDirs = {});
  // The files desktopSettingsDark reads for `desktop`, relative to each
  // configuration folder.
  static QStringList desktopSettingsFiles(const QString& desktop);
  // KDE's window colour in a kdeglobals file (Colors:Window/BackgroundNormal,
  // "R,G,B"); invalid where the file has none.
  static QColor kdeWindowColor(const QSettings& kdeglobals);
  // The window colour of KDE's colour scheme: the first kdeglobals, the
  // user's under `configHome` over the system's in `configDirs`, that tells
  // it, by its colours or else by its scheme's name (Breeze's colours for a
  // name that says dark or not); invalid where none does. What Plasma's panel
  // and Plasma's windows are drawn with alike.
  static QColor kdeSchemeWindowColor(const QString& configHome, const QStringList& configDirs = {});
  // Breeze's window colour, dark or light.
  static QColor breezeWindowColor(bool dark);

  // Files under the configuration folders ("plasmarc", relative as in
  // desktopSettingsFiles) watched beside the appearance's own: any change of
  // either, settled, reads the appearance again and tells
  // desktopFilesChanged() after changed(). Starts the watch.
  void followDesktopFiles(const QStringList& relativePaths);
  // LXQt's theme: the first lxqt.conf, the user's under `configHome` over
  // the system's in `configDirs`, that names one; trimmed, empty without.
  static QString lxqtTheme(const QString& configHome, const QStringList& configDirs);
  // TALLYVANE_APPEARANCE: true for "dark", false for "light", else empty.
  static std::optional<bool> forcedDark();

  // What the status bar is drawn on. Desktop: the desktop's appearance (the
  // strip, which paints its own background by it); Light or Dark: a tray's
  // panel whose colour its host's settings tell; Unknown: a panel nothing
  // tells about.
  enum class BarLook { Desktop, Light, Dark, Unknown };
  BarLook statusBarLook() const { return barLook_; }
  // `colour`: the bar's colour where known (Light and Dark; the strip's
  // background for Desktop), so status items can keep what they draw
  // legible on it (statusBarColor).
  void setStatusBarLook(BarLook look, const QColor& colour = QColor());
  QColor statusBarColor() const { return barColour_; }
  // Whether menu-bar texts and glyphs draw for a dark bar. TALLYVANE_APPEARANCE
  // decides where set; an Unknown bar gets light content, which status items
  // then outline so it reads on light panels too (needsOutline).
  bool isStatusBarDark();
  // Status items outline their content: the bar's colour is not known.
  bool statusBarNeedsOutline() const { return barLook_ == BarLook::Unknown && !forcedDark(); }

  // While one lives, isDark() answers for the status bar, so named and system
  // colours resolved while drawing a status item suit the bar it sits on.
  class StatusBarDrawing {
   public:
    StatusBarDrawing();
    ~StatusBarDrawing();
    StatusBarDrawing(const StatusBarDrawing&) = delete;
    StatusBarDrawing& operator=(const StatusBarDrawing&) = delete;

   private:
    std::optional<bool> saved_;
  };

  // Widgets follow the desktop's appearance: where isDark() and the
  // platform's palette disagree (Qt's own themes read no portal and follow no
  // live switch), the application's palette becomes one of the right kind,
  // so windows, pop-ups and menus match on any style; where they agree the
  // platform's palette stays. Off until turned on (the application does at
  // start); turning it off gives the platform's palette back.
  void setPaletteFollows(bool follows);
  bool paletteFollows() const { return paletteFollows_; }
  // What every program of ours that shows windows does at start, before it
  // makes one: the application's style (ControlStyle; first, since a new
  // style resets the palette), and the palette following the desktop.
  static void takeDesktopLook();
  // The palettes put in place: dark or light colours over `base`, whose
  // highlight (the accent) is kept.
  static QPalette darkPalette(const QPalette& base);
  static QPalette lightPalette(const QPalette& base);
  // Whether a field's placeholder stands out from its background (2:1), and
  // the palette with a placeholder of its text colour at half strength.
  static bool placeholderReadable(const QPalette& palette);
  static QPalette withReadablePlaceholder(const QPalette& palette);
  // A dimmed text for the window's background (a pane's "nothing here"
  // line): the placeholder colour drawn over the window colour, moved toward
  // the window's text just as far as it takes to read at 4.5:1 (WCAG's
  // minimum for body text), whatever the theme's placeholder is.
  static QColor secondaryText(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);
  // The outline of a control (a check box, a field, a colour swatch) on the
  // window's background: the least step from the window colour toward its
  // text that reads at 3:1 (WCAG's minimum for what identifies a control).
  // `coverage`: the share of its best pixels a thin curved rim covers (a
  // circle's covers none whole), which must read at 3:1 all the same.
  static QColor rimColor(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active,
                         double coverage = 1.0);
  // The least alpha of a see-through `tint`, drawn over whatever lies behind
  // (black to white), at which `text` (with its own alpha) drawn on it reads
  // at `textMinimum` against the tint beside it, whatever lies under either,
  // and what lies behind shows through at no more than `showThrough` (the
  // contrast of black and white behind, seen through the tint).
  static double leastTintAlpha(const QColor& tint, const QColor& text, double textMinimum, double showThrough);

  // The luminance rule shared with the colour classes: dark when
  // 1 - (0.299 r + 0.587 g + 0.114 b) >= 0.5.
  static bool isDarkColor(const QColor& color);

 signals:
  void changed(bool dark);
  // isStatusBarDark(), statusBarNeedsOutline() or statusBarColor() changed.
  void statusBarChanged();
  // A watched settings file of the desktop changed (made, replaced, written
  // or removed), a moment ago; the appearance has read it already.
  void desktopFilesChanged();

 private slots:
  void portalSettingChanged(const QDBusMessage& message);

 protected:
  bool eventFilter(QObject* watched, class QEvent* event) override;

 private:
  Appearance();
  void update();
  bool computeDark() const;
  void updateStatusBar(bool announce);
  void applyPalette();
  // Watches the files of the desktop (and those followed) in the folders
  // the environment names now.
  void watchDesktopFiles();
  void desktopFilesSettled();

  bool initialised_ = false;
  bool subscribed_ = false;
  dbus::NameOwner* portal_ = nullptr;  // who owns the portal's name
  bool dark_ = false;
  std::optional<uint> scheme_;
  quint64 portalReads_ = 0;  // the latest read's number
  std::optional<bool> desktopDark_;
  BarLook barLook_ = BarLook::Desktop;
  QColor barColour_;
  std::optional<bool> drawingDark_;  // inside a StatusBarDrawing
  bool statusBarDark_ = false;
  bool statusBarOutline_ = false;
  bool paletteFollows_ = false;
  bool ownPalette_ = false;      // the application's palette is ours
  bool settingPalette_ = false;  // our own palette change on its way
  QPalette basePalette_;         // the platform's (or the application's own) palette
  QFileSystemWatcher* files_ = nullptr;
  QTimer* filesSettle_ = nullptr;
  QStringList followedFiles_;
};

}  // namespace tv
