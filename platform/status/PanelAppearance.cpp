/*
 * Works out the colour of the panel that holds the tray, so that items can be matched to it. The
 * host's process name picks the desktop, and each desktop has its own reader: xfconf and the GTK
 * theme for Xfce, configuration files and style sheets for LXQt, the desktop theme and colour
 * scheme for Plasma. An invalid colour means not known. File changes and xfconf signals lead to
 * refresh() and recompute(), which emits changed() only when the visible colour differs. A valid
 * colour from PanelPixels goes before the computed one.
 */
#include "platform/status/PanelAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/core/Paths.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/Appearance.h"
#include "platform/status/PanelPixels.h"

namespace tv {

namespace {
const QString kXfconfService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfInterface = QStringLiteral("org.xfce.Xfconf");
const QString kPanelChannel = QStringLiteral("xfce4-panel");
const QString kSettingsChannel = QStringLiteral("xsettings");
// Files are often replaced rather than written: let a burst of changes settle.
constexpr int kSettleMs = 150;
constexpr int kXfconfWaitMs = 2000;

// Unwraps D-Bus variants and arrays of variants (xfconf sends arrays as av).
QVariant plain(QVariant v) {
  while (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  // A container Qt has not unpacked yet: it is read element by element between beginArray and
  // endArray. Anything but an array, such as a map, is returned as it came.
  if (v.userType() == qMetaTypeId<QDBusArgument>()) {
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::ArrayType) {
      QVariantList list;
      arg.beginArray();
      while (!arg.atEnd()) {
        QDBusVariant item;
        arg >> item;
        list << plain(item.variant());
      }
      arg.endArray();
      return list;
    }
  }
  // An array Qt has already unpacked may still hold wrapped elements.
  if (v.userType() == QMetaType::QVariantList) {
    QVariantList list = v.toList();
    for (QVariant& item : list) item = plain(item);
    return list;
  }
  return v;
}

// GetAllProperties' answer: property -> value.
QVariantMap xfconfProperties(const QDBusMessage& reply) {
  // An error reply or one without arguments reads as no properties.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QVariant first = reply.arguments().constFirst();
  if (first.userType() != qMetaTypeId<QDBusArgument>()) return {};
  QVariantMap out;
  const QDBusArgument arg = first.value<QDBusArgument>();
  arg.beginMap();
  while (!arg.atEnd()) {
    QString key;
    QDBusVariant value;
    // Key and value must be read in this order between the two entry calls, or the argument's read
    // position goes wrong.
    arg.beginMapEntry();
    arg >> key >> value;
    arg.endMapEntry();
    out.insert(key, plain(value.variant()));
  }
  arg.endMap();
  return out;
}

// The first file of that name in the user's folder, then the system's.
QString firstExisting(const QString& home, const QStringList& dirs, const QString& relative) {
  for (const QString& dir : QStringList{home} + dirs) {
    // An empty folder would turn the relative path into one from the file system's root.
    if (dir.isEmpty()) continue;
    const QString path = dir + u'/' + relative;
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

// A colour drawn translucent: without a compositor the panel shows it over
// black, which is what we can know of what lies under it.
QColor overBlack(const QColor& c) {
  // An invalid colour passes through, so "not known" is not turned into black.
  if (!c.isValid() || c.alpha() == 255) return c;
  // Over black, blending is just scaling by alpha: white at alpha 0.5 becomes the opaque grey 0.5,
  // 0.5, 0.5.
  const double a = c.alphaF();
  return QColor::fromRgbF(float(c.redF() * a), float(c.greenF() * a), float(c.blueF() * a));
}

// ---- Xfce ----

// GTK themes that come with a dark variant the panel's dark mode asks for:
// the built-in Adwaita and any theme folder with a gtk-dark.css.
QStringList themeDirs(const PanelAppearance::Folders& folders) {
  QStringList dirs{folders.dataHome + QStringLiteral("/themes"), QDir::homePath() + QStringLiteral("/.themes")};
  for (const QString& d : folders.dataDirs) dirs << d + QStringLiteral("/themes");
  return dirs;
}

// GTK carries these themes itself, so there may be no theme folder to find.
bool isBuiltInTheme(const QString& theme) {
  return theme == QLatin1String("Adwaita") || theme == QLatin1String("HighContrast") ||
         theme == QLatin1String("HighContrastInverse");
}

// A theme GTK can load; it falls back to Adwaita for any other name.
bool isInstalledTheme(const QString& theme, const PanelAppearance::Folders& folders) {
  if (isBuiltInTheme(theme)) return true;
  for (const QString& d : themeDirs(folders))
    if (QFileInfo::exists(d + u'/' + theme + QStringLiteral("/gtk-3.0/gtk.css"))) return true;
  return false;
}

bool hasDarkVariant(const QString& theme, const PanelAppearance::Folders& folders) {
  if (theme == QLatin1String("Adwaita")) return true;
  for (const QString& d : themeDirs(folders))
    if (QFileInfo::exists(d + u'/' + theme + QStringLiteral("/gtk-3.0/gtk-dark.css"))) return true;
  return false;
}

bool nameSaysDark(const QString& theme) {
  const QString t = theme.toLower();
  // The name is in lower case by now. "foodark" matches by its ending, "foo-dark-blue" by its
  // middle part.
  return t.endsWith(QLatin1String("-dark")) || t.endsWith(QLatin1String("dark")) || t.contains(QLatin1String("-dark-"));
}

// The theme's name and the dark preference, in that order. The list has two entries even without a
// file; the preference is in lower case, so "True" and "true" compare alike.
QStringList gtkSettings(const PanelAppearance::Folders& folders) {
  QStringList out;
  const QString ini = firstExisting(folders.configHome, folders.configDirs, QStringLiteral("gtk-3.0/settings.ini"));
  if (ini.isEmpty()) return {QString(), QString()};
  QSettings s(ini, QSettings::IniFormat);
  return {s.value(QStringLiteral("Settings/gtk-theme-name")).toString(),
          s.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme")).toString().toLower()};
}

// ---- LXQt ----

QHash<QString, QColor> lxqtPalette(const QSettings& conf) {
  // Qt's own palette where lxqt.conf sets none (what the panel then gets).
  QHash<QString, QColor> palette{{QStringLiteral("window"), QColor(0xef, 0xef, 0xef)},
                                 {QStringLiteral("window-text"), Qt::black},
                                 {QStringLiteral("base"), Qt::white},
                                 {QStringLiteral("alternate-base"), QColor(0xf7, 0xf7, 0xf7)},
                                 {QStringLiteral("text"), Qt::black},
                                 {QStringLiteral("button"), QColor(0xef, 0xef, 0xef)},
                                 {QStringLiteral("button-text"), Qt::black},
                                 {QStringLiteral("highlight"), QColor(0x30, 0x8c, 0xc6)},
                                 {QStringLiteral("highlighted-text"), Qt::white}};
  // One key may feed two roles: window_color also sets the button, text_color both texts. Roles
  // not listed here, such as alternate-base, keep the default above.
  const struct {
    const char* key;
    const char* role;
  } roles[] = {{"window_color", "window"},       {"text_color", "window-text"}, {"text_color", "text"},
               {"base_color", "base"},           {"window_color", "button"},    {"highlight_color", "highlight"},
               {"highlighted_text_color", "highlighted-text"}};
  for (const auto& r : roles) {
    const QColor c = PanelAppearance::styleSheetColor(conf.value(QStringLiteral("Palette/") + QLatin1String(r.key)).toString());
    // A missing or unreadable entry leaves the default in place.
    if (c.isValid()) palette.insert(QLatin1String(r.role), c);
  }
  return palette;
}

// The background of LXQtPanel's #BackgroundWidget in a panel style sheet,
// the rule for the panel's position winning over the general one.
QString qssBackground(const QString& qss, const QString& position) {
  static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                           QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
  static const QRegularExpression declaration(QStringLiteral("(?:^|;)\\s*(background(?:-color)?)\\s*:\\s*([^;]+)"));
  // Comments go first, since a brace or semicolon inside one would upset the patterns for rules
  // and declarations. Those patterns accept only "background" and "background-color": in
  // "background-image" the name is not followed by a colon at the place they expect it.
  const QString text = QString(qss).remove(comments);
  QString general, specific;
  for (auto m = rule.globalMatch(text); m.hasNext();) {
    const QRegularExpressionMatch r = m.next();
    const QString selectors = r.captured(1).simplified();
    bool generalRule = false, positionRule = false;
    // A rule may list several selectors, and one match is enough. The whole selector is compared,
    // so a rule for a child or a state of the widget does not count.
    for (const QString& selector : selectors.split(u',')) {
      const QString s = selector.simplified();
      if (s == QLatin1String("LXQtPanel #BackgroundWidget")) generalRule = true;
      if (!position.isEmpty() &&
          s.compare(QStringLiteral("LXQtPanel[position=\"%1\"] #BackgroundWidget").arg(position), Qt::CaseInsensitive) ==
              0)
        positionRule = true;
    }
    if (!generalRule && !positionRule) continue;
    // Later declarations overwrite earlier ones, within a rule and between rules of the same kind,
    // as in a style sheet's cascade.
    for (auto d = declaration.globalMatch(r.captured(2)); d.hasNext();) {
      const QString value = d.next().captured(2).trimmed();
      (positionRule ? specific : general) = value;
    }
  }
  return specific.isEmpty() ? general : specific;
}

}  // namespace

PanelAppearance::Folders PanelAppearance::Folders::fromEnvironment() {
  Folders f;
  f.configHome = paths::configHome();
  f.configDirs = paths::configDirs();
  f.dataHome = paths::dataHome();
  f.dataDirs = paths::dataDirs();
  return f;
}

// Xfce may run a plug-in in a process of its own, so besides the panel's name the wrapper's and
// names such as "panel-7-systray" count as Xfce.
PanelAppearance::Desktop PanelAppearance::desktopOf(const QString& process) {
  if (process == QLatin1String("xfce4-panel") || process == QLatin1String("wrapper-2.0") ||
      (process.startsWith(QLatin1String("panel-")) && process.endsWith(QLatin1String("-systray"))))
    return Desktop::Xfce;
  if (process == QLatin1String("lxqt-panel")) return Desktop::LXQt;
  if (process == QLatin1String("plasmashell") || process == QLatin1String("kded5") || process == QLatin1String("kded6"))
    return Desktop::Plasma;
  if (process == QLatin1String("gnome-shell")) return Desktop::Gnome;
  return Desktop::Other;
}

// Reads a colour name or #hex value, palette(role), rgb() and rgba(), and gradients. Anything
// else, url() among them, gives an invalid colour. Without a palette, palette(role) is invalid
// too.
QColor PanelAppearance::styleSheetColor(const QString& value, const QHash<QString, QColor>& palette) {
  const QString v = value.trimmed();
  if (v.isEmpty()) return {};
  static const QRegularExpression function(QStringLiteral("^(\\w+)\\s*\\((.*)\\)\\s*$"));
  const QRegularExpressionMatch f = function.match(v);
  if (!f.hasMatch()) {
    if (v.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0) return QColor(0, 0, 0, 0);
    // Only the first word counts: "#202020 no-repeat" is read as "#202020".
    QColor c = QColor::fromString(v.section(u' ', 0, 0));
    return c;
  }
  const QString name = f.captured(1).toLower();
  const QString args = f.captured(2);
  if (name == QLatin1String("palette")) return palette.value(args.trimmed().toLower());
  if (name == QLatin1String("rgb") || name == QLatin1String("rgba")) {
    const QStringList parts = args.split(u',');
    if (parts.size() < 3) return {};
    // Brings a component to 0..1: "50%" gives 0.5, "128" about 0.502, "300" is cut to 1. -1 marks
    // text that is no number.
    auto component = [](QString s) {
      s = s.trimmed();
      bool ok = false;
      if (s.endsWith(u'%')) {
        const double p = s.chopped(1).toDouble(&ok);
        return ok ? std::clamp(p / 100.0, 0.0, 1.0) : -1.0;
      }
      const double n = s.toDouble(&ok);
      return ok ? std::clamp(n / 255.0, 0.0, 1.0) : -1.0;
    };
    const double r = component(parts[0]), g = component(parts[1]), b = component(parts[2]);
    if (r < 0 || g < 0 || b < 0) return {};
    double a = 1.0;
    if (parts.size() > 3) {
      QString s = parts[3].trimmed();
      bool ok = false;
      // "50%" and "0.5" both give 0.5, while "128" is above 1 and is divided by 255 below, to
      // about 0.502. A plain "1" stays 1, opaque.
      a = s.endsWith(u'%') ? s.chopped(1).toDouble(&ok) / 100.0 : s.toDouble(&ok);
      // Qt reads a plain alpha as 0..255.
      if (ok && !parts[3].contains(u'%') && a > 1.0) a /= 255.0;
      if (!ok) return {};
    }
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0)));
  }
  // A gradient is reduced to one colour, the plain mean of its stops; their positions are not
  // weighed. Stops of black and white give the middle grey.
  if (name.endsWith(QLatin1String("gradient"))) {
    // stop:POSITION COLOUR, where the colour may itself be a function.
    static const QRegularExpression stop(QStringLiteral("stop\\s*:\\s*[0-9.]+\\s+((?:\\w+\\s*\\([^)]*\\))|[#\\w]+)"));
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (auto m = stop.globalMatch(args); m.hasNext();) {
      const QColor c = styleSheetColor(m.next().captured(1), palette);
      // One stop that cannot be read makes the whole gradient unknown, rather than a mean of the
      // remaining ones.
      if (!c.isValid()) return {};
      r += c.redF();
      g += c.greenF();
      b += c.blueF();
      a += c.alphaF();
      ++n;
    }
    if (n == 0) return {};
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n), float(a / n));
  }
  return {};
}

// Tries the panel's own colour first, then the theme's style sheet. Black stands for a panel
// without a theme or without a background rule; an invalid colour for an image or a style sheet
// that cannot be read.
QColor PanelAppearance::lxqtPanelColor(const Folders& folders) {
  // lxqt.conf: the user's settings over the system's (in a session, the
  // system's are /usr/share/lxqt's defaults through XDG_CONFIG_DIRS).
  const QString theme = Appearance::lxqtTheme(folders.configHome, folders.configDirs);
  QHash<QString, QColor> palette;
  for (const QString& dir : QStringList{folders.configHome} + folders.configDirs) {
    const QString path = dir + QStringLiteral("/lxqt/lxqt.conf");
    if (!QFileInfo::exists(path)) continue;
    palette = lxqtPalette(QSettings(path, QSettings::IniFormat));
    // lxqtPalette() starts from its defaults and is never empty, so the first lxqt.conf found
    // decides.
    if (!palette.isEmpty()) break;
  }
  if (palette.isEmpty()) palette = lxqtPalette(QSettings(QString(), QSettings::IniFormat));

  // panel.conf: the panel holding the statusnotifier plug-in, its own colour.
  QString position;
  const QString panelConf = firstExisting(folders.configHome, folders.configDirs, QStringLiteral("lxqt/panel.conf"));
  if (!panelConf.isEmpty()) {
    QSettings conf(panelConf, QSettings::IniFormat);
    QString chosen;
    for (const QString& panel : conf.value(QStringLiteral("panels")).toStringList()) {
      // The first panel is the fallback where none holds a tray.
      if (chosen.isEmpty()) chosen = panel;
      const QStringList plugins = conf.value(panel + QStringLiteral("/plugins")).toStringList();
      for (const QString& plugin : plugins) {
        // A plug-in's section may leave out its type; the section's name then stands for it.
        const QString type = conf.value(plugin + QStringLiteral("/type"), plugin).toString();
        if (type == QLatin1String("statusnotifier") || type == QLatin1String("tray")) {
          chosen = panel;
          break;
        }
      }
    }
    if (!chosen.isEmpty()) {
      position = conf.value(chosen + QStringLiteral("/position"), QStringLiteral("Bottom")).toString();
      // The colour of an image is not known from the settings.
      if (!conf.value(chosen + QStringLiteral("/background-image")).toString().trimmed().isEmpty()) return {};
      const QVariant v = conf.value(chosen + QStringLiteral("/background-color"));
      // The settings may hold a stored QColor or plain text.
      QColor own = v.userType() == QMetaType::QColor ? v.value<QColor>() : styleSheetColor(v.toString());
      if (own.isValid()) {
        // A percentage: white at opacity 60 gets alpha 0.6 and ends as a grey of 0.6 over black.
        // Without an entry the colour is opaque.
        const int opacity = conf.value(chosen + QStringLiteral("/opacity"), 100).toInt();
        own.setAlphaF(float(std::clamp(opacity, 0, 100) / 100.0));
        return overBlack(own);
      }
    }
  }

  // No theme: the panel has no style sheet and draws black.
  if (theme.isEmpty()) return QColor(Qt::black);
  const QString qss = firstExisting(folders.dataHome, folders.dataDirs,
                                    QStringLiteral("lxqt/themes/") + theme + QStringLiteral("/lxqt-panel.qss"));
  QFile file(qss);
  // A theme is set but its style sheet cannot be read, so the colour is left unknown.
  if (qss.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  const QString background = qssBackground(QString::fromUtf8(file.readAll()), position);
  // The sheet was read but sets no background for the panel.
  if (background.isEmpty()) return QColor(Qt::black);
  return overBlack(styleSheetColor(background, palette));
}

QColor PanelAppearance::xfcePanelColor(const QVariantMap& panel, const QString& themeName, const Folders& folders,
                                       int pluginId) {
  // The panel holding the tray plug-in (the one whose id the plug-in's
  // process carries, else any systray), else the first panel.
  QList<int> trays;
  for (auto it = panel.cbegin(); it != panel.cend(); ++it) {
    static const QRegularExpression plugin(QStringLiteral("^/plugins/plugin-(\\d+)$"));
    // The pattern is anchored at both ends: "/plugins/plugin-12" with the value "systray" gives
    // 12, while a setting below it, such as "/plugins/plugin-12/size", is passed over.
    const QRegularExpressionMatch m = plugin.match(it.key());
    if (m.hasMatch() && it.value().toString() == QLatin1String("systray")) trays << m.captured(1).toInt();
  }
  // The id narrows the search only when the settings know it as a systray; otherwise each systray
  // found stays a candidate.
  if (pluginId >= 0 && trays.contains(pluginId)) trays = {pluginId};
  QString chosen;
  // A list of panel numbers: an entry 2 leads to the settings under "/panels/panel-2".
  const QVariantList panels = panel.value(QStringLiteral("/panels")).toList();
  for (const QVariant& p : panels) {
    const QString prefix = QStringLiteral("/panels/panel-%1").arg(p.toInt());
    if (chosen.isEmpty()) chosen = prefix;
    bool holds = false;
    for (const QVariant& id : panel.value(prefix + QStringLiteral("/plugin-ids")).toList())
      holds = holds || trays.contains(id.toInt());
    if (holds) {
      chosen = prefix;
      break;
    }
  }
  if (!chosen.isEmpty()) {
    // Only 1 and 2 are handled here. Other values, and a style of 1 without a usable colour, go on
    // to the GTK theme below.
    const int style = panel.value(chosen + QStringLiteral("/background-style"), 0).toInt();
    if (style == 2) return {};  // an image
    if (style == 1) {
      // Components from 0 to 1; a missing fourth one counts as opaque.
      const QVariantList rgba = panel.value(chosen + QStringLiteral("/background-rgba")).toList();
      if (rgba.size() >= 3)
        return overBlack(QColor::fromRgbF(float(rgba[0].toDouble()), float(rgba[1].toDouble()),
                                          float(rgba[2].toDouble()), float(rgba.value(3, 1.0).toDouble())));
      // Read only where the entry above has fewer than three values; these components are 16-bit,
      // with 65535 as full.
      const QVariantList rgb16 = panel.value(chosen + QStringLiteral("/background-color")).toList();
      if (rgb16.size() >= 3)
        return QColor::fromRgba64(quint16(rgb16[0].toUInt()), quint16(rgb16[1].toUInt()), quint16(rgb16[2].toUInt()));
    }
  }
  // The GTK theme, in its dark variant where the panel asks for one.
  const QStringList gtk = gtkSettings(folders);
  // The theme from the desktop's settings goes before the one in settings.ini.
  QString theme = themeName.trimmed();
  if (theme.isEmpty()) theme = gtk.value(0).trimmed();
  // A theme named but not installed: GTK draws Adwaita, light whatever the
  // dark mode asks (seen with Xfce's default "Xfce", which Debian lacks).
  const bool missing = !theme.isEmpty() && !isInstalledTheme(theme, folders);
  if (theme.isEmpty() || missing) theme = QStringLiteral("Adwaita");
  // The panel's own dark mode or GTK's general preference is enough, but it changes the result
  // only where the theme has a dark variant. A theme that is not installed ignores both: it
  // becomes Adwaita and gives the light colour.
  const bool preferDark = !missing && (panel.value(QStringLiteral("/panels/dark-mode")).toBool() ||
                                       gtk.value(1) == QLatin1String("1") || gtk.value(1) == QLatin1String("true"));
  // Adwaita's panel colours; another theme's only say dark or light.
  const bool dark = nameSaysDark(theme) || (preferDark && hasDarkVariant(theme, folders));
  return dark ? QColor(0x35, 0x35, 0x35) : QColor(0xf6, 0xf5, 0xf4);
}

QColor PanelAppearance::plasmaPanelColor(const Folders& folders) {
  // The desktop theme: Breeze's own dark and light ones, or "default", which
  // takes the colour scheme's colours.
  const QString plasmarc = firstExisting(folders.configHome, folders.configDirs, QStringLiteral("plasmarc"));
  const QString theme =
      plasmarc.isEmpty() ? QString()
                         : QSettings(plasmarc, QSettings::IniFormat).value(QStringLiteral("Theme/name")).toString().toLower();
  // The name is in lower case by now, so the spelling in plasmarc does not matter.
  if (theme == QLatin1String("breeze-dark") || theme.endsWith(QLatin1String("-dark")))
    return Appearance::breezeWindowColor(true);
  if (theme == QLatin1String("breeze-light") || theme == QLatin1String("oxygen"))
    return Appearance::breezeWindowColor(false);
  // Another theme brings colours of its own that are not read here, so the answer is unknown.
  if (!theme.isEmpty() && theme != QLatin1String("default")) return {};
  // The colour scheme, read as the windows read it.
  const QColor scheme = Appearance::kdeSchemeWindowColor(folders.configHome, folders.configDirs);
  return scheme.isValid() ? scheme : Appearance::breezeWindowColor(false);  // Breeze Light, Plasma's default scheme
}

PanelAppearance::PanelAppearance(const TrayHost& host, QObject* parent)
    : QObject(parent), desktop_(desktopOf(host.process)) {
  static const QRegularExpression xfcePlugin(QStringLiteral("^panel-(\\d+)-systray$"));
  const QRegularExpressionMatch m = xfcePlugin.match(host.process);
  // "panel-7-systray" gives 7, which lets xfcePanelColor() pick the right one of several panels.
  // It must be set before compute() runs below.
  if (m.hasMatch()) pluginId_ = m.captured(1).toInt();

  settle_ = new QTimer(this);
  // Each start() begins the wait anew, so a burst leads to one refresh, 150 ms after its last
  // change.
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, &PanelAppearance::refresh);
  if (desktop_ == Desktop::Xfce) {
    QDBusConnection bus = tv::dbus::sessionBus();
    if (bus.isConnected()) {
      // xfconf's changes, told apart by their sender: the owner of its name,
      // followed (a subscription naming it would make Qt wait for it). An
      // xfconfd that starts again, or that told of a change before its
      // owner was known, is read again.
      xfconf_ = new dbus::NameOwner(bus, kXfconfService, this);
      connect(xfconf_, &dbus::NameOwner::ownerChanged, this, [this](const QString&, const QString& owner) {
        // An empty owner means xfconfd has gone; the values read last stay in use until a new one
        // appears.
        if (!owner.isEmpty()) settle_->start();
      });
      connect(xfconf_, &dbus::NameOwner::missedWhileAsking, settle_, qOverload<>(&QTimer::start));
      bus.connect(QString(), kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), this,
                  SLOT(xfconfPropertyChanged(QDBusMessage)));
    }
  }
  // The host's files, watched with the desktop's own by the appearance: a
  // switch reaches the windows and the items at once, read one way.
  if (const QStringList files = panelFiles(desktop_); !files.isEmpty()) {
    Appearance& appearance = Appearance::instance();
    appearance.followDesktopFiles(files);
    connect(&appearance, &Appearance::desktopFilesChanged, this, &PanelAppearance::refresh);
  }
  // A first colour from what is at hand, so color() has an answer right after construction. For
  // Xfce that is the GTK files alone, as the xfconf maps are still empty; their answers come later
  // and end in recompute().
  colour_ = compute();
  if (desktop_ == Desktop::Xfce) readXfconf();
  if (PanelPixels::available()) {
    pixels_ = new PanelPixels(this);
    connect(pixels_, &PanelPixels::changed, this, [this] {
      // Compares the colour that counts, not the one just read: when the pixels stop giving a
      // valid colour, color() falls back to the computed one.
      if (color() == shown_) return;
      shown_ = color();
      emit changed();
    });
  }
  // Taken last, once pixels_ is set, as the value later changes are measured against; nothing is
  // emitted for it.
  shown_ = color();
}

QColor PanelAppearance::color() const { return isDrawnColor() ? pixels_->color() : colour_; }

bool PanelAppearance::isDrawnColor() const { return pixels_ && pixels_->color().isValid(); }

PanelAppearance::~PanelAppearance() = default;

// Paths relative to the configuration folders. An empty list means the constructor follows no
// files for that desktop.
QStringList PanelAppearance::panelFiles(Desktop desktop) {
  switch (desktop) {
    case Desktop::LXQt:
      return {QStringLiteral("lxqt/lxqt.conf"), QStringLiteral("lxqt/panel.conf")};
    case Desktop::Plasma:
      return {QStringLiteral("plasmarc"), QStringLiteral("kdeglobals")};
    case Desktop::Xfce:
      return {QStringLiteral("gtk-3.0/settings.ini")};
    default:
      return {};
  }
}

void PanelAppearance::xfconfPropertyChanged(const QDBusMessage& message) {
  // The subscription names no sender, so signals from other programs arrive here too and are
  // dropped.
  if (!xfconf_ || !xfconf_->sentByOwner(message)) return;
  const QString channel = message.arguments().value(0).toString();
  // The first argument names the channel; the panel's gives its background, the settings' the
  // theme. Other channels have no part in the colour.
  if (channel == kPanelChannel || channel == kSettingsChannel) settle_->start();
}

// Reads the files anew on each call, but takes Xfce's settings from the maps the last xfconf
// answers left, so it never waits for the bus.
QColor PanelAppearance::compute() const {
  const Folders folders = Folders::fromEnvironment();
  QColor c;
  switch (desktop_) {
    case Desktop::Xfce:
      c = xfcePanelColor(xfcePanel_, xfceTheme_, folders, pluginId_);
      break;
    case Desktop::LXQt:
      c = lxqtPanelColor(folders);
      break;
    case Desktop::Plasma:
      c = plasmaPanelColor(folders);
      break;
    case Desktop::Gnome:
      c = QColor(Qt::black);  // the shell's top bar
      break;
    case Desktop::Other:
      break;
  }
  if (c.isValid()) c.setAlpha(255);
  return c;
}

// For Xfce the colour is made twice: now, from the changed files and the xfconf values already
// held, and again when the new answers arrive.
void PanelAppearance::refresh() {
  if (desktop_ == Desktop::Xfce) readXfconf();
  recompute();
}

void PanelAppearance::recompute() {
  colour_ = compute();
  // The panel redraws for its new settings a moment later.
  if (pixels_) pixels_->readSoon(true);
  // While the pixels give the colour, a new computed one changes nothing visible and is not
  // announced.
  if (color() == shown_) return;
  shown_ = color();
  emit changed();
}

void PanelAppearance::readXfconf() {
  QDBusConnection bus = tv::dbus::sessionBus();
  if (!bus.isConnected()) return;
  // Both channels, without waiting; the colour is made again once both
  // answered (an answer that never comes leaves the last one standing).
  const quint64 asked = ++xfconfReads_;
  // Shared by the two calls, whose callbacks outlive this function.
  auto answers = std::make_shared<int>(0);
  const auto read = [this, asked, answers, bus](const QString& channel, std::function<void(const QVariantMap&)> keep) {
    QDBusMessage call = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfInterface,
                                                       QStringLiteral("GetAllProperties"));
    call << channel << QStringLiteral("/");
    dbus::call(bus, call, kXfconfWaitMs, this, [this, asked, answers, keep](const QDBusMessage& reply) {
      if (asked != xfconfReads_) return;
      keep(xfconfProperties(reply));
      // Waiting for the second answer keeps a new panel setting from being paired with an old
      // theme name, and a change of both from being announced twice.
      if (++*answers == 2) recompute();
    });
  };
  read(kPanelChannel, [this](const QVariantMap& panel) { xfcePanel_ = panel; });
  read(kSettingsChannel,
       [this](const QVariantMap& settings) { xfceTheme_ = settings.value(QStringLiteral("/Net/ThemeName")).toString(); });
}

}  // namespace tv
