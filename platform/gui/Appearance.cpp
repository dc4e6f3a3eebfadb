#include "platform/gui/Appearance.h"

#include "platform/core/Paths.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/Color.h"
#include "platform/gui/ControlStyle.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace tv {
namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// A portal started for us (activated by the call) may take seconds.
constexpr int kPortalWaitMs = 5000;
// Settings files are often replaced rather than written: a burst of changes
// settles first.
constexpr int kFilesSettleMs = 150;

QString currentDesktop() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP"); }

// Read answers a variant inside a variant on older portals; unwrap all levels.
std::optional<uint> schemeFromVariant(QVariant v) {
  while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
    v = v.value<QDBusVariant>().variant();
  bool ok = false;
  const uint value = v.toUInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}
}  // namespace

Appearance& Appearance::instance() {
  static Appearance* appearance = new Appearance;  // lives as long as the process
  return *appearance;
}

Appearance::Appearance() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool Appearance::isDarkColor(const QColor& color) {
  const QColor c = color.toRgb();
  const double l = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
  return 1.0 - l >= 0.5;
}

bool Appearance::isDark() {
  if (drawingDark_) return *drawingDark_;
  if (!initialised_) refresh();
  return dark_;
}

bool Appearance::isStatusBarDark() {
  if (auto forced = forcedDark()) return *forced;
  switch (barLook_) {
    case BarLook::Dark:
    case BarLook::Unknown:  // light content, outlined
      return true;
    case BarLook::Light:
      return false;
    case BarLook::Desktop:
      break;
  }
  if (!initialised_) refresh();
  return dark_;
}

void Appearance::setStatusBarLook(BarLook look, const QColor& colour) {
  const QColor c = look == BarLook::Unknown ? QColor() : colour;
  if (look == barLook_ && c == barColour_) return;
  barLook_ = look;
  barColour_ = c;
  updateStatusBar(true);
}

void Appearance::updateStatusBar(bool announce) {
  const bool dark = isStatusBarDark();
  const bool outline = statusBarNeedsOutline();
  announce = announce || dark != statusBarDark_ || outline != statusBarOutline_;
  statusBarDark_ = dark;
  statusBarOutline_ = outline;
  if (announce) emit statusBarChanged();
}

Appearance::StatusBarDrawing::StatusBarDrawing() {
  Appearance& a = instance();
  saved_ = a.drawingDark_;
  a.drawingDark_ = a.isStatusBarDark();
}

Appearance::StatusBarDrawing::~StatusBarDrawing() { instance().drawingDark_ = saved_; }

std::optional<uint> Appearance::portalColorScheme() {
  if (!initialised_) refresh();
  return scheme_;
}

void Appearance::refresh() {
  QDBusConnection bus = tv::dbus::sessionBus();
  scheme_.reset();
  if (bus.isConnected()) {
    if (!subscribed_ && QThread::currentThread() == thread()) {
      // The portal's signals, told apart by their sender: the owner of its
      // name, followed (a subscription naming it would make Qt wait for it).
      // A portal that starts after us, or again, is asked again, and so is
      // one that spoke before its owner was known.
      portal_ = new dbus::NameOwner(bus, kPortalService, this);
      connect(portal_, &dbus::NameOwner::ownerChanged, this, [this](const QString&, const QString& owner) {
        if (!owner.isEmpty()) refresh();
      });
      connect(portal_, &dbus::NameOwner::missedWhileAsking, this, &Appearance::refresh);
      subscribed_ = bus.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                                SLOT(portalSettingChanged(QDBusMessage)));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceNamespace << kColorSchemeKey;
    // Never waited for: a portal that is still starting (or a bus that goes
    // away meanwhile) must not hold up whoever asked first. The files and
    // the palette answer until the portal does.
    const quint64 asked = ++portalReads_;
    dbus::call(bus, call, kPortalWaitMs, this, [this, asked](const QDBusMessage& reply) {
      // An answer to an earlier read says nothing the later one will not.
      if (asked != portalReads_) return;
      const QVariant value = dbus::firstArgument(reply);
      scheme_ = value.isValid() ? schemeFromVariant(value) : std::nullopt;
      update();
    });
  }
  watchDesktopFiles();
  desktopDark_ = desktopSettingsDark(paths::configHome(), currentDesktop(), paths::configDirs());
  update();
}

void Appearance::followDesktopFiles(const QStringList& relativePaths) {
  for (const QString& path : relativePaths)
    if (!followedFiles_.contains(path)) followedFiles_ << path;
  watchDesktopFiles();
}

void Appearance::watchDesktopFiles() {
  if (!QCoreApplication::instance() || QThread::currentThread() != thread()) return;
  if (!files_) {
    files_ = new QFileSystemWatcher(this);
    filesSettle_ = new QTimer(this);
    filesSettle_->setSingleShot(true);
    filesSettle_->setInterval(kFilesSettleMs);
    connect(files_, &QFileSystemWatcher::fileChanged, filesSettle_, qOverload<>(&QTimer::start));
    connect(files_, &QFileSystemWatcher::directoryChanged, filesSettle_, qOverload<>(&QTimer::start));
    connect(filesSettle_, &QTimer::timeout, this, &Appearance::desktopFilesSettled);
  }
  // Each file where it is, and its folder: a file made, or replaced by a
  // new one (no longer the file watched), is seen there.
  QStringList wanted;
  for (const QString& dir : QStringList{paths::configHome()} + paths::configDirs()) {
    if (dir.isEmpty()) continue;
    for (const QString& relative : desktopSettingsFiles(currentDesktop()) + followedFiles_) {
      const QString path = dir + u'/' + relative;
      for (const QString& p : {path, QFileInfo(path).path()})
        if (!wanted.contains(p) && QFileInfo::exists(p)) wanted << p;
    }
  }
  const QStringList watched = files_->files() + files_->directories();
  QStringList gone;
  for (const QString& path : watched)
    if (!wanted.contains(path)) gone << path;
  if (!gone.isEmpty()) files_->removePaths(gone);
  QStringList added;
  for (const QString& path : std::as_const(wanted))
    if (!watched.contains(path)) added << path;
  if (!added.isEmpty()) files_->addPaths(added);
}

void Appearance::desktopFilesSettled() {
  watchDesktopFiles();
  desktopDark_ = desktopSettingsDark(paths::configHome(), currentDesktop(), paths::configDirs());
  update();
  emit desktopFilesChanged();
}

void Appearance::portalSettingChanged(const QDBusMessage& message) {
  if (!portal_ || !portal_->sentByOwner(message)) return;
  const QVariantList args = message.arguments();
  if (args.size() < 3) return;
  if (args[0].toString() == kAppearanceNamespace && args[1].toString() == kColorSchemeKey)
    scheme_ = schemeFromVariant(args[2]);
  // The desktop's own files changed with it: a portal that answers "no
  // preference" (GTK's, beside KDE's, after a switch of Plasma's colours)
  // leaves the decision to them.
  desktopDark_ = desktopSettingsDark(paths::configHome(), currentDesktop(), paths::configDirs());
  update();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
      !settingPalette_) {
    // Someone else's palette (the platform's theme, the application's own)
    // is the base from now on.
    ownPalette_ = false;
    if (initialised_) update();
    if (paletteFollows_) applyPalette();
  }
  return QObject::eventFilter(watched, event);
}

void Appearance::takeDesktopLook() {
  ControlStyle::install();
  instance().setPaletteFollows(true);
}

void Appearance::setPaletteFollows(bool follows) {
  paletteFollows_ = follows;
  // Asked now where nothing asked yet: a window whose views never ask
  // isDark() (the Bluetooth and battery widgets') kept the platform's
  // palette, and heard of no change, as nothing had subscribed to any.
  if (!initialised_ && follows)
    refresh();
  else if (initialised_)
    applyPalette();
}

void Appearance::applyPalette() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (!ownPalette_) basePalette_ = QGuiApplication::palette();
  QPalette wanted = basePalette_;
  bool own = false;
  if (paletteFollows_ && isDarkColor(basePalette_.color(QPalette::Window)) != dark_) {
    wanted = dark_ ? darkPalette(basePalette_) : lightPalette(basePalette_);
    own = true;
  } else if (paletteFollows_ && !placeholderReadable(basePalette_)) {
    // Qt's KDE theme takes a dark scheme's colours but leaves the placeholder
    // of a light palette: near black on a dark field.
    wanted = withReadablePlaceholder(basePalette_);
    own = true;
  }
  if (own == ownPalette_ && (!own || QGuiApplication::palette() == wanted)) return;
  settingPalette_ = true;
  QGuiApplication::setPalette(wanted);
  settingPalette_ = false;
  ownPalette_ = own;
}

namespace {
// A colour as drawn over an opaque one.
QColor drawnOver(const QColor& top, const QColor& below) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                          float(top.blueF() * a + below.blueF() * (1 - a)));
}

// A field's placeholder, drawn over its background.
QColor placeholderOnField(const QPalette& p, QPalette::ColorGroup group) {
  return drawnOver(p.color(group, QPalette::PlaceholderText), p.color(group, QPalette::Base));
}
}  // namespace

bool Appearance::placeholderReadable(const QPalette& palette) {
  return wcag::contrastRatio(placeholderOnField(palette, QPalette::Active), palette.color(QPalette::Active, QPalette::Base)) >=
         2.0;
}

QPalette Appearance::withReadablePlaceholder(const QPalette& palette) {
  QPalette p = palette;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    QColor text = p.color(g, QPalette::Text);
    text.setAlphaF(0.5f);
    p.setColor(g, QPalette::PlaceholderText, text);
  }
  return p;
}

namespace {
// The least step from `from` toward `to` that reads at `minimum` against
// `from` (the contrast grows all the way), drawn at `coverage` over it; `to`
// itself where even that falls short.
QColor leastStepToward(const QColor& from, const QColor& to, double minimum, double coverage = 1.0) {
  const auto mix = [&](double t) {
    return QColor(qRound(from.red() + (to.red() - from.red()) * t), qRound(from.green() + (to.green() - from.green()) * t),
                  qRound(from.blue() + (to.blue() - from.blue()) * t));
  };
  const auto reads = [&](double t) { return wcag::contrastRatio(mix(t * coverage), from) >= minimum; };
  if (!reads(1)) return to;
  double low = 0, high = 1;
  for (int i = 0; i < 12; ++i) {
    const double t = (low + high) / 2;
    (reads(t) ? high : low) = t;
  }
  return mix(high);
}
}  // namespace

QColor Appearance::secondaryText(const QPalette& palette, QPalette::ColorGroup group) {
  // A little over 4.5, so the colour still reads at 4.5 once drawn in 8-bit
  // pixels (the mix landed on 4.49 on screen).
  constexpr double kMinimum = 4.6;
  const QColor window = palette.color(group, QPalette::Window), text = palette.color(group, QPalette::WindowText);
  const QColor dim = palette.color(group, QPalette::PlaceholderText);
  const QColor start = drawnOver(dim, window), full = drawnOver(text, window);
  const double background = wcag::relativeLuminance(window);
  const bool textLighter = wcag::relativeLuminance(full) > background;
  // The theme's placeholder, where it reads and lies on the text's side (a
  // light theme's placeholder kept under a dark scheme does not).
  if ((wcag::relativeLuminance(start) > background) == textLighter && wcag::contrastRatio(start, window) >= kMinimum)
    return start;
  return leastStepToward(window, full, kMinimum);
}

QColor Appearance::rimColor(const QPalette& palette, QPalette::ColorGroup group, double coverage) {
  // A little over 3, as above.
  constexpr double kMinimum = 3.1;
  const QColor window = palette.color(group, QPalette::Window);
  return leastStepToward(window, drawnOver(palette.color(group, QPalette::WindowText), window), kMinimum,
                         std::clamp(coverage, 0.1, 1.0));
}

double Appearance::leastTintAlpha(const QColor& tint, const QColor& text, double textMinimum, double showThrough) {
  const QColor behind[] = {QColor(0, 0, 0), QColor(255, 255, 255)};
  const auto reads = [&](double alpha) {
    QColor t = tint;
    t.setAlphaF(float(alpha));
    const QColor onBlack = drawnOver(t, behind[0]), onWhite = drawnOver(t, behind[1]);
    if (wcag::contrastRatio(onBlack, onWhite) > showThrough) return false;
    for (const QColor& under : {onBlack, onWhite})
      for (const QColor& beside : {onBlack, onWhite})
        if (wcag::contrastRatio(drawnOver(text, under), beside) < textMinimum) return false;
    return true;
  };
  // Both measures only improve as the tint thickens: the least alpha in
  // steps of 1/256, what a pixel holds.
  int low = 0, high = 256;
  if (!reads(1.0)) return 1.0;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (reads(mid / 256.0) ? high : low) = mid;
  }
  return high / 256.0;
}

namespace {
// One palette in every group, with the disabled group's texts dimmed.
QPalette paletteOf(const QPalette& base, const QColor& window, const QColor& text, const QColor& field,
                   const QColor& alternate, const QColor& button, const QColor& disabledText, const QColor& link,
                   const QColor& visited) {
  QPalette p(base);
  p.setResolveMask(0);
  const QColor highlight = base.color(QPalette::Active, QPalette::Highlight);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = g == QPalette::Disabled;
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, off ? disabledText : text);
    p.setColor(g, QPalette::Base, field);
    p.setColor(g, QPalette::AlternateBase, alternate);
    p.setColor(g, QPalette::Text, off ? disabledText : text);
    p.setColor(g, QPalette::Button, button);
    p.setColor(g, QPalette::ButtonText, off ? disabledText : text);
    p.setColor(g, QPalette::ToolTipBase, button);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, disabledText);
    p.setColor(g, QPalette::BrightText, QColor(255, 69, 58));
    p.setColor(g, QPalette::Link, link);
    p.setColor(g, QPalette::LinkVisited, visited);
    p.setColor(g, QPalette::Highlight, off ? disabledText : highlight);
    p.setColor(g, QPalette::HighlightedText, QColor(255, 255, 255));
    // The bevels the styles draw: lighter above the button, darker below.
    p.setColor(g, QPalette::Light, button.lighter(150));
    p.setColor(g, QPalette::Midlight, button.lighter(125));
    p.setColor(g, QPalette::Mid, button.darker(150));
    p.setColor(g, QPalette::Dark, button.darker(200));
    p.setColor(g, QPalette::Shadow, QColor(0, 0, 0));
  }
  return p;
}
}  // namespace

QPalette Appearance::darkPalette(const QPalette& base) {
  return paletteOf(base, QColor(42, 44, 48), QColor(236, 236, 236), QColor(28, 29, 32), QColor(36, 38, 41),
                   QColor(52, 55, 59), QColor(128, 131, 136), QColor(90, 170, 255), QColor(180, 140, 255));
}

QPalette Appearance::lightPalette(const QPalette& base) {
  return paletteOf(base, QColor(239, 239, 239), QColor(20, 20, 20), QColor(255, 255, 255), QColor(245, 245, 245),
                   QColor(239, 239, 239), QColor(150, 150, 150), QColor(0, 90, 200), QColor(110, 60, 170));
}

std::optional<bool> Appearance::forcedDark() {
  const QString forced = qEnvironmentVariable("TALLYVANE_APPEARANCE").trimmed().toLower();
  if (forced == QLatin1String("dark")) return true;
  if (forced == QLatin1String("light")) return false;
  return std::nullopt;
}

namespace {
// A theme or scheme name that says dark or light, else nothing.
std::optional<bool> darkByName(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n.isEmpty()) return std::nullopt;
  if (n.endsWith(QLatin1String("-dark")) || n.endsWith(QLatin1String(":dark")) || n.endsWith(QLatin1String("dark")) ||
      n.startsWith(QLatin1String("dark")))
    return true;
  return false;
}

std::optional<bool> kdeDark(const QString& configHome, const QStringList& configDirs) {
  const QColor window = Appearance::kdeSchemeWindowColor(configHome, configDirs);
  if (!window.isValid()) return std::nullopt;
  return Appearance::isDarkColor(window);
}

std::optional<bool> lxqtDark(const QString& configHome, const QStringList& configDirs) {
  // A session started by startlxqt has /usr/share in XDG_CONFIG_DIRS, whose
  // lxqt.conf names Clearlooks.
  const QString theme = Appearance::lxqtTheme(configHome, configDirs);
  // Without a theme LXQt's panel draws dark.
  if (theme.isEmpty()) return true;
  const QString t = theme.toLower();
  if (t.contains(QLatin1String("dark")) || t == QLatin1String("ambiance")) return true;
  if (t.contains(QLatin1String("light")) || t == QLatin1String("clearlooks") || t == QLatin1String("kde-plasma") ||
      t == QLatin1String("frost"))
    return false;
  return std::nullopt;
}

std::optional<bool> xfceDark(const QString& configHome) {
  QFile file(configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xsettings.xml"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  static const QRegularExpression theme(
      QStringLiteral("<property\\s+name=\"ThemeName\"[^>]*\\svalue=\"([^\"]*)\""));
  const QRegularExpressionMatch m = theme.match(QString::fromUtf8(file.readAll()));
  return m.hasMatch() ? darkByName(m.captured(1)) : std::nullopt;
}

std::optional<bool> gtkDark(const QString& configHome) {
  for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
    const QString path = configHome + u'/' + QLatin1String(version) + QStringLiteral("/settings.ini");
    if (!QFile::exists(path)) continue;
    QSettings gtk(path, QSettings::IniFormat);
    const QString prefer = gtk.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme")).toString().toLower();
    if (prefer == QLatin1String("1") || prefer == QLatin1String("true")) return true;
    if (auto byName = darkByName(gtk.value(QStringLiteral("Settings/gtk-theme-name")).toString())) return byName;
    if (prefer == QLatin1String("0") || prefer == QLatin1String("false")) return false;
  }
  return std::nullopt;
}
}  // namespace

QColor Appearance::kdeWindowColor(const QSettings& kdeglobals) {
  const QStringList rgb = kdeglobals.value(QStringLiteral("Colors:Window/BackgroundNormal")).toStringList();
  if (rgb.size() < 3) return {};
  return QColor(rgb[0].trimmed().toInt(), rgb[1].trimmed().toInt(), rgb[2].trimmed().toInt());
}

QColor Appearance::breezeWindowColor(bool dark) { return dark ? QColor(0x31, 0x36, 0x3b) : QColor(0xef, 0xf0, 0xf1); }

QColor Appearance::kdeSchemeWindowColor(const QString& configHome, const QStringList& configDirs) {
  for (const QString& dir : QStringList{configHome} + configDirs) {
    const QString path = dir + QStringLiteral("/kdeglobals");
    if (dir.isEmpty() || !QFile::exists(path)) continue;
    const QSettings kde(path, QSettings::IniFormat);
    if (const QColor window = kdeWindowColor(kde); window.isValid()) return window;
    // QSettings reads an INI file's [General] section as its top level.
    if (const auto dark = darkByName(kde.value(QStringLiteral("ColorScheme")).toString()))
      return breezeWindowColor(*dark);
  }
  return {};
}

QStringList Appearance::desktopSettingsFiles(const QString& desktop) {
  const QStringList desktops = desktop.toUpper().split(u':', Qt::SkipEmptyParts);
  QStringList files;
  if (desktops.contains(QLatin1String("KDE"))) files << QStringLiteral("kdeglobals");
  if (desktops.contains(QLatin1String("LXQT"))) files << QStringLiteral("lxqt/lxqt.conf");
  if (desktops.contains(QLatin1String("XFCE")))
    files << QStringLiteral("xfce4/xfconf/xfce-perchannel-xml/xsettings.xml");
  files << QStringLiteral("gtk-4.0/settings.ini") << QStringLiteral("gtk-3.0/settings.ini");
  return files;
}

QString Appearance::lxqtTheme(const QString& configHome, const QStringList& configDirs) {
  for (const QString& dir : QStringList{configHome} + configDirs) {
    const QString path = dir + QStringLiteral("/lxqt/lxqt.conf");
    if (!QFile::exists(path)) continue;
    const QSettings conf(path, QSettings::IniFormat);
    if (conf.contains(QStringLiteral("theme"))) return conf.value(QStringLiteral("theme")).toString().trimmed();
  }
  return {};
}

std::optional<bool> Appearance::desktopSettingsDark(const QString& configHome, const QString& desktop,
                                                    const QStringList& configDirs) {
  const QStringList desktops = desktop.toUpper().split(u':', Qt::SkipEmptyParts);
  if (desktops.contains(QLatin1String("KDE")))
    if (auto dark = kdeDark(configHome, configDirs)) return dark;
  if (desktops.contains(QLatin1String("LXQT")))
    if (auto dark = lxqtDark(configHome, configDirs)) return dark;
  if (desktops.contains(QLatin1String("XFCE")))
    if (auto dark = xfceDark(configHome)) return dark;
  return gtkDark(configHome);
}

bool Appearance::computeDark() const {
  if (auto forced = forcedDark()) return *forced;
  if (scheme_ && *scheme_ == 1) return true;
  if (scheme_ && *scheme_ == 2) return false;
  if (desktopDark_) return *desktopDark_;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  // The platform's palette, never the one put in place for the desktop's appearance.
  return isDarkColor((ownPalette_ ? basePalette_ : QGuiApplication::palette()).color(QPalette::Window));
}

void Appearance::update() {
  const bool dark = computeDark();
  const bool first = !initialised_;
  initialised_ = true;
  if (first || dark != dark_) {
    dark_ = dark;
    // The widgets first, so whoever hears of the change draws with them.
    if (paletteFollows_ || ownPalette_) applyPalette();
    if (!first) emit changed(dark_);
  }
  if (first) {
    statusBarDark_ = isStatusBarDark();
    statusBarOutline_ = statusBarNeedsOutline();
  } else {
    updateStatusBar(false);
  }
}

}  // namespace tv
