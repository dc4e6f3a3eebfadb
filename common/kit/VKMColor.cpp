/*
 * Works out a theme's colours from a few inputs: a window style, a palette index, a menu-bar
 * preference and the desktop's appearance. Notifications and appearance signals lead into two
 * central methods, setWindowBackgroundStyle and setStatusItemBackgroundStyle, which assign their
 * colours on each call, even for an unchanged style. The results pass through the property setters
 * into assign, which stays quiet about equal values, so a repeated refresh does not disturb
 * listeners. Warning colour, alert colour and fonts are set in awakeFromNib and take no part in
 * later refreshes.
 */
#include "common/kit/VKMColor.h"

#include "common/kit/YRColor.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"

#include <QWidget>

namespace {
QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }
QColor black(double a) { return QColor::fromRgbF(0, 0, 0, float(a)); }
// An invalid colour is handed back unchanged, so it can still be recognised as invalid.
QColor withAlpha(QColor c, double a) {
  if (c.isValid()) c.setAlphaF(float(a));
  return c;
}
// Forces full opacity, whatever alpha the system's indicator colour carries.
QColor focusColor() { return withAlpha(tv::systemColors::keyboardFocusIndicator(), 1.0); }
// Hue 0.9166667 is 330 degrees; in RGB this is about 0.9, 0.23, 0.56.
QColor graphPink() { return QColor::fromHsvF(0.9166667f, 0.75f, 0.9f, 1.0f); }

}  // namespace

VKMColor::VKMColor(QObject* parent) : QObject(parent) { awakeFromNib(); }

// The notification callbacks capture this, so they must go before the object does. The Appearance
// connections need no such step: this is their context object, and Qt drops them on destruction.
VKMColor::~VKMColor() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

// The field is written before the signal goes out, so a slot that calls the getter reads the new
// value. QColor equality also compares the colour model: the same shade given once as RGB and once
// as HSV counts as a change.
template <typename T>
void VKMColor::assign(T& field, const T& value, void (VKMColor::*changed)()) {
  if (field == value && field.isValid() == value.isValid()) return;
  field = value;
  emit(this->*changed)();
}

// QFont has no isValid, so it needs its own version. It must stay above the font setters, because
// a specialisation has to be declared before the first use that would instantiate the general
// template.
template <>
void VKMColor::assign<QFont>(QFont& field, const QFont& value, void (VKMColor::*changed)()) {
  if (field == value) return;
  field = value;
  emit(this->*changed)();
}

void VKMColor::awakeFromNib() {
  // Guards the registration alone: a second call adds no observers, which would make the handlers
  // run twice, but still carries out the assignments below.
  if (!registered_) {
    registered_ = true;
    auto& nc = tv::NotificationCenter::defaultCenter();
    nc.addObserver(this, vkm::kWindowBackgroundStyleDark,
                   [this](const tv::Notification& n) { windowBackgroundStyleChangeDark(n); });
    nc.addObserver(this, vkm::kWindowBackgroundStyleLight,
                   [this](const tv::Notification& n) { windowBackgroundStyleChangeLight(n); });
    nc.addObserver(this, vkm::kBackgroundColorIntegerDidChanged,
                   [this](const tv::Notification& n) { windowBackgroundColorIntegerDidChanged(n); });
    nc.addObserver(this, vkm::kMenubarHighlightMode, [this](const tv::Notification& n) { menubarHighlightMode(n); });
    nc.addObserver(this, vkm::kMenuBarDidChangedThemeNotification,
                   [this](const tv::Notification& n) { menubarColorDidChange(n); });
    // The named status colours have light and dark variants, chosen for the
    // bar the items sit on.
    connect(&tv::Appearance::instance(), &tv::Appearance::statusBarChanged, this, [this] { bsForceRefresh(); });
    // In an extension the window colours are the desktop's appearance, as
    // the ground its windows take from the palette is: both follow its
    // changes, the portal's first answer (which may come after the views
    // are made) among them.
    connect(&tv::Appearance::instance(), &tv::Appearance::changed, this, [this] {
      // Outside an extension this signal changes nothing; the window style then follows the style
      // notifications and direct calls.
      if (YRIsTodayExtenstion::isTodayExtention()) updateColorForTodayExtension();
    });
  }
  // Loads the preference flag and, through it, makes the first assignment of the status colours.
  menubarHighlightMode();
  // Dark is the starting style everywhere. The extension check at the end of this method may
  // replace it, so that check must stay after this line.
  windowBackgroundStyleChangeDark();
  setWarningColor(withAlpha(tv::systemColors::orange(), 0.9));
  setAlertColor(withAlpha(tv::systemColors::red(), 0.9));
  setFontforLeftLabels(tv::systemFont(tv::fontWeight::Regular, 11));
  setFontforTopProcess(tv::systemFont(tv::fontWeight::Regular, 11));
  setFontforRightLabels(tv::systemFont(tv::fontWeight::Medium, 11));
  setFontforModuletitle(tv::systemFont(tv::fontWeight::Medium, 13));
  setFontforMiniModuletitle(tv::systemFont(tv::fontWeight::Medium, 12));
  setFontforMiniOverviewModuletitle(tv::systemFont(tv::fontWeight::Medium, 9));
  setFontforMiniOverviewDoubleString(tv::systemFont(tv::fontWeight::Medium, 8));
  setFontforGPULabels(tv::systemFont(tv::fontWeight::Medium, 11));
  if (YRIsTodayExtenstion::isTodayExtention()) updateColorForTodayExtension();
}

void VKMColor::windowBackgroundStyleChangeDark(const tv::Notification&) { setWindowBackgroundStyle(1); }
void VKMColor::windowBackgroundStyleChangeLight(const tv::Notification&) { setWindowBackgroundStyle(0); }

void VKMColor::windowBackgroundColorIntegerDidChanged(const tv::Notification& notification) {
  windowBackgroundIntegerColor_ = tv::integerValue(notification.object);
  // Passing the current style again recomputes the colours; the index matters only to the two
  // graph colours in the dark style.
  setWindowBackgroundStyle(windowBackgroundStyle_);
}

void VKMColor::menubarHighlightMode(const tv::Notification&) {
  // The notification's content is not used. The value is read from the preferences, so it must be
  // stored there before the notification is posted.
  menuBarHighlightMode_ =
      tv::UserDefaults::boolValue(getValueFromThePrefDico(QStringLiteral("vkmMenubarHighlightType")));
  setStatusItemBackgroundStyle(statusItemBackgroundStyle_);
}

void VKMColor::menubarColorDidChange(const tv::Notification& notification) {
  // The colours come from Appearance; only the log below looks at the notification's object.
  setStatusItemBackgroundStyle(statusItemBackgroundStyle_);
  tv::log(QStringLiteral("[[notification object] boolValue] <VKMColor: 0x%1>, -- %2")
              .arg(quintptr(this), 0, 16)
              .arg(tv::UserDefaults::boolValue(notification.object) ? 1 : 0));
}

void VKMColor::setStatusItemBackgroundStyle(qint64 style) {
  // With the highlight mode on, the style is forced to 0, and that 0 is stored. Example: style 1
  // is stored and the mode goes on, so 0 replaces it; when the mode goes off, the stored 0 is
  // applied again, and 1 returns only when a caller passes it.
  const qint64 s = menuBarHighlightMode_ ? 0 : style;
  if (s != statusItemBackgroundStyle_) {
    statusItemBackgroundStyle_ = s;
    emit statusItemBackgroundStyleChanged();
  }
  // The colours depend on how dark the status bar is, not on the style number. They sit outside
  // the check above so that a call with the current style still refreshes them.
  const bool dark = tv::Appearance::instance().isStatusBarDark();
  setStatusQuarternaryLabelColor(tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel4"), dark));
  setStatusLabelColor(tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1"), dark));
  setStatusIconColor(tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1"), dark));
}

void VKMColor::setWindowBackgroundStyle(qint64 style) {
  if (style != windowBackgroundStyle_) {
    windowBackgroundStyle_ = style;
    // Goes out before the colours below are replaced, so a directly connected slot still reads the
    // old ones.
    emit windowBackgroundStyleChanged();
  }
  const bool dark = style != 0;
  const bool extension = YRIsTodayExtenstion::isTodayExtention();
  // Index 0 keeps the coloured graph lines. Dark with index 0 gives the focus colour and pink,
  // dark with index 3 gives white at 0.9 and 0.5, and light gives the focus colour and pink for
  // any index.
  const bool plainDark = windowBackgroundIntegerColor_ == 0;
  setWindowLabelColor(dark ? white(0.9) : black(0.9));
  setWindowSecondaryLabelColor(dark ? white(0.75) : black(0.75));
  setWindowTertiaryLabelColor(dark ? white(0.7) : black(0.75));
  setWindowTitleLabelColor(dark ? white(0.85) : black(0.7));
  // An extension takes the system blue in both styles, so there the bar does not change with light
  // and dark.
  setWindowProgressbarColor(extension ? withAlpha(tv::systemColors::blue(), 0.8) : (dark ? white(0.6) : black(0.4)));
  setWindowProgressbarPurgeableColor(dark ? black(0.4) : white(0.4));
  setWindowIconActiveColor(dark ? white(0.95) : black(0.95));
  setWindowIconInactiveColor(dark ? white(0.35) : black(0.25));
  setWindowTrafficLightInactiveColor(dark ? white(0.25) : black(0.15));
  setWindowTitleBarColor(dark ? black(0.13) : black(0.03));
  setWindowIconPushedColor(dark ? white(0.7) : black(0.8));
  setWindowGraphBlueColor(dark && !plainDark ? white(0.9) : focusColor());
  setWindowGraphBlueColor2(dark && !plainDark ? white(0.5) : graphPink());
}

// Each child is tested before its own children, and a branch without a match gives way to the next
// sibling. The starting view itself is not tested. Matching the class by name spares this file its
// header.
QWidget* VKMColor::statusItemView(QWidget* view) const {
  for (QWidget* sub : tv::View::subviewsOf(view)) {
    if (sub->inherits("VKMStatusItemView")) return sub;
    if (!tv::View::subviewsOf(sub).isEmpty())
      if (QWidget* found = statusItemView(sub)) return found;
  }
  return nullptr;
}

void VKMColor::refreshColorForView(QWidget* view) {
  if (!view) return;
  // The search starts at the window, as the status-item view may lie outside the branch below
  // `view`.
  QWidget* content = tv::View::windowOf(view);
  if (!content) return;
  QWidget* item = statusItemView(content);
  // The method is looked up by name. Without an item view, or with one that lacks the method, the
  // style stays as it is.
  if (item && tv::responds(item, "statusBarHighlight"))
    setStatusItemBackgroundStyle(tv::perform(item, "statusBarHighlight").toBool() ? 1 : 0);
}

void VKMColor::bsForceRefresh() { setStatusItemBackgroundStyle(statusItemBackgroundStyle_); }

void VKMColor::updateColorForTodayExtension() {
  if (isDarkMenuBar())
    windowBackgroundStyleChangeDark();
  else
    windowBackgroundStyleChangeLight();
}

// This asks for the system theme, a separate query from the isStatusBarDark that picks the status
// colours.
bool VKMColor::isDarkMenuBar() const { return YRColor::isSystemDarkTheme(); }

QVariant VKMColor::getValueFromThePrefDico(const QString& key) const {
  return VKMUserDefaults::appUserDefaults().object(key);
}

QFont VKMColor::fontForTextWithWeight(double weight, float size) const { return tv::systemFont(weight, size); }

qint64 VKMColor::currentRelease() { return YRColor::currentRelease(); }

// Stores and announces the flag only; no colour is recomputed.
void VKMColor::setStatusBarHighlight(bool highlight) {
  if (highlight == statusBarHighlight_) return;
  statusBarHighlight_ = highlight;
  emit statusBarHighlightChanged();
}

// The setters from here on pair a field with its signal. The signals share one type, so a wrong
// pairing would still compile and would notify the wrong listeners.
void VKMColor::setStatusLabelColor(const QColor& value) {
  assign(statusLabelColor_, value, &VKMColor::statusLabelColorChanged);
}
void VKMColor::setStatusSecondaryLabelColor(const QColor& value) {
  assign(statusSecondaryLabelColor_, value, &VKMColor::statusSecondaryLabelColorChanged);
}
void VKMColor::setStatusTertiaryLabelColor(const QColor& value) {
  assign(statusTertiaryLabelColor_, value, &VKMColor::statusTertiaryLabelColorChanged);
}
void VKMColor::setStatusQuarternaryLabelColor(const QColor& value) {
  assign(statusQuarternaryLabelColor_, value, &VKMColor::statusQuarternaryLabelColorChanged);
}
void VKMColor::setStatusIconColor(const QColor& value) {
  assign(statusIconColor_, value, &VKMColor::statusIconColorChanged);
}
// A window colour set by a caller lasts until the next setWindowBackgroundStyle, which assigns the
// whole group.
void VKMColor::setWindowLabelColor(const QColor& value) {
  assign(windowLabelColor_, value, &VKMColor::windowLabelColorChanged);
}
void VKMColor::setWindowSecondaryLabelColor(const QColor& value) {
  assign(windowSecondaryLabelColor_, value, &VKMColor::windowSecondaryLabelColorChanged);
}
void VKMColor::setWindowTertiaryLabelColor(const QColor& value) {
  assign(windowTertiaryLabelColor_, value, &VKMColor::windowTertiaryLabelColorChanged);
}
void VKMColor::setWindowTitleLabelColor(const QColor& value) {
  assign(windowTitleLabelColor_, value, &VKMColor::windowTitleLabelColorChanged);
}
void VKMColor::setWindowTitleBarColor(const QColor& value) {
  assign(windowTitleBarColor_, value, &VKMColor::windowTitleBarColorChanged);
}
void VKMColor::setWindowProgressbarColor(const QColor& value) {
  assign(windowProgressbarColor_, value, &VKMColor::windowProgressbarColorChanged);
}
void VKMColor::setWindowProgressbarPurgeableColor(const QColor& value) {
  assign(windowProgressbarPurgeableColor_, value, &VKMColor::windowProgressbarPurgeableColorChanged);
}
void VKMColor::setWindowIconActiveColor(const QColor& value) {
  assign(windowIconActiveColor_, value, &VKMColor::windowIconActiveColorChanged);
}
void VKMColor::setWindowIconInactiveColor(const QColor& value) {
  assign(windowIconInactiveColor_, value, &VKMColor::windowIconInactiveColorChanged);
}
void VKMColor::setWindowTrafficLightInactiveColor(const QColor& value) {
  assign(windowTrafficLightInactiveColor_, value, &VKMColor::windowTrafficLightInactiveColorChanged);
}
void VKMColor::setWindowIconPushedColor(const QColor& value) {
  assign(windowIconPushedColor_, value, &VKMColor::windowIconPushedColorChanged);
}
// Within the class only awakeFromNib calls these two, so a caller's value survives style changes.
void VKMColor::setWarningColor(const QColor& value) { assign(warningColor_, value, &VKMColor::warningColorChanged); }
void VKMColor::setAlertColor(const QColor& value) { assign(alertColor_, value, &VKMColor::alertColorChanged); }
void VKMColor::setWindowGraphBlueColor(const QColor& value) {
  assign(windowGraphBlueColor_, value, &VKMColor::windowGraphBlueColorChanged);
}
void VKMColor::setWindowGraphBlueColor2(const QColor& value) {
  assign(windowGraphBlueColor2_, value, &VKMColor::windowGraphBlueColor2Changed);
}
// The font setters resolve to the QFont version of assign, where equality alone decides.
void VKMColor::setFontforLeftLabels(const QFont& value) {
  assign(fontforLeftLabels_, value, &VKMColor::fontforLeftLabelsChanged);
}
void VKMColor::setFontforRightLabels(const QFont& value) {
  assign(fontforRightLabels_, value, &VKMColor::fontforRightLabelsChanged);
}
void VKMColor::setFontforModuletitle(const QFont& value) {
  assign(fontforModuletitle_, value, &VKMColor::fontforModuletitleChanged);
}
void VKMColor::setFontforMiniModuletitle(const QFont& value) {
  assign(fontforMiniModuletitle_, value, &VKMColor::fontforMiniModuletitleChanged);
}
void VKMColor::setFontforMiniOverviewModuletitle(const QFont& value) {
  assign(fontforMiniOverviewModuletitle_, value, &VKMColor::fontforMiniOverviewModuletitleChanged);
}
void VKMColor::setFontforMiniOverviewDoubleString(const QFont& value) {
  assign(fontforMiniOverviewDoubleString_, value, &VKMColor::fontforMiniOverviewDoubleStringChanged);
}
void VKMColor::setFontforTopProcess(const QFont& value) {
  assign(fontforTopProcess_, value, &VKMColor::fontforTopProcessChanged);
}
void VKMColor::setFontforGPULabels(const QFont& value) {
  assign(fontforGPULabels_, value, &VKMColor::fontforGPULabelsChanged);
}
