/*
 * Holds theme values in which a few inputs (two style numbers, a palette index and a preference
 * flag) decide many results. Setting a style recomputes the colours that belong to it, and each
 * result that differs is announced by its own signal, which has no arguments, so a listener reads
 * the getter again. Results can also be set directly, but a later refresh writes over those it
 * computes. The constructor runs the full setup, so the computed values can be read straight away.
 */
#pragma once
// The colour object: the theme of one tree of views (status colours, window
// colours, warning and alert colours, fonts) as observable properties. Views
// connect to a property's change signal or read it while drawing. One per
// interface file or host view, never shared; all of them follow the host's
// in-process notifications, so they stay alike. Main thread only.
//
// A property's change signal fires when its value changes (assigning an equal
// colour or font notifies no one). The status colours come from the main
// bundle's named colours "VKLevel1" and "VKLevel4", which have light and dark
// variants: they are assigned again when the desktop's appearance changes.
#include "platform/core/NotificationCenter.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariant>

// A forward declaration is enough here, as widgets appear only as pointers.
class QWidget;

namespace vkm {
// Names are matched as text, so a poster must use the same strings; inline constants give the
// program one copy of each. This one leads to window style 1.
inline const QString kWindowBackgroundStyleDark = QStringLiteral("VKMWindowBackgroundStyleDark");
// Leads to window style 0.
inline const QString kWindowBackgroundStyleLight = QStringLiteral("VKMWindowBackgroundStyleLight");
// The object of this notification carries the new index, read as an integer.
inline const QString kBackgroundColorIntegerDidChanged = QStringLiteral("VKMBackgroundColorIntegerDidChanged");
// A bare prompt to read the preference again; its object is not used.
inline const QString kMenubarHighlightMode = QStringLiteral("VKMMenubarHighlightMode");
// The text begins with YR, unlike the other four, and must match the posted name letter for
// letter.
inline const QString kMenuBarDidChangedThemeNotification = QStringLiteral("YRMenuBarDidChangedThemeNotification");
}  // namespace vkm

// As a QObject it cannot be copied, so holders keep a pointer, and a parent given to the
// constructor deletes it. Signals raised during construction come before a view can connect, so a
// view reads a value once and then listens for changes.
class VKMColor : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      bool statusBarHighlight READ statusBarHighlight WRITE setStatusBarHighlight NOTIFY statusBarHighlightChanged)
  Q_PROPERTY(qint64 windowBackgroundStyle READ windowBackgroundStyle WRITE setWindowBackgroundStyle NOTIFY
                 windowBackgroundStyleChanged)
  Q_PROPERTY(qint64 statusItemBackgroundStyle READ statusItemBackgroundStyle WRITE setStatusItemBackgroundStyle NOTIFY
                 statusItemBackgroundStyleChanged)
  Q_PROPERTY(QColor statusLabelColor READ statusLabelColor WRITE setStatusLabelColor NOTIFY statusLabelColorChanged)
  Q_PROPERTY(QColor statusSecondaryLabelColor READ statusSecondaryLabelColor WRITE setStatusSecondaryLabelColor NOTIFY
                 statusSecondaryLabelColorChanged)
  Q_PROPERTY(QColor statusTertiaryLabelColor READ statusTertiaryLabelColor WRITE setStatusTertiaryLabelColor NOTIFY
                 statusTertiaryLabelColorChanged)
  Q_PROPERTY(QColor statusQuarternaryLabelColor READ statusQuarternaryLabelColor WRITE setStatusQuarternaryLabelColor
                 NOTIFY statusQuarternaryLabelColorChanged)
  Q_PROPERTY(QColor statusIconColor READ statusIconColor WRITE setStatusIconColor NOTIFY statusIconColorChanged)
  Q_PROPERTY(QColor windowLabelColor READ windowLabelColor WRITE setWindowLabelColor NOTIFY windowLabelColorChanged)
  Q_PROPERTY(QColor windowSecondaryLabelColor READ windowSecondaryLabelColor WRITE setWindowSecondaryLabelColor NOTIFY
                 windowSecondaryLabelColorChanged)
  Q_PROPERTY(QColor windowTertiaryLabelColor READ windowTertiaryLabelColor WRITE setWindowTertiaryLabelColor NOTIFY
                 windowTertiaryLabelColorChanged)
  Q_PROPERTY(QColor windowTitleLabelColor READ windowTitleLabelColor WRITE setWindowTitleLabelColor NOTIFY
                 windowTitleLabelColorChanged)
  Q_PROPERTY(QColor windowTitleBarColor READ windowTitleBarColor WRITE setWindowTitleBarColor NOTIFY
                 windowTitleBarColorChanged)
  Q_PROPERTY(QColor windowProgressbarColor READ windowProgressbarColor WRITE setWindowProgressbarColor NOTIFY
                 windowProgressbarColorChanged)
  Q_PROPERTY(QColor windowProgressbarPurgeableColor READ windowProgressbarPurgeableColor WRITE
                 setWindowProgressbarPurgeableColor NOTIFY windowProgressbarPurgeableColorChanged)
  Q_PROPERTY(QColor windowIconActiveColor READ windowIconActiveColor WRITE setWindowIconActiveColor NOTIFY
                 windowIconActiveColorChanged)
  Q_PROPERTY(QColor windowIconInactiveColor READ windowIconInactiveColor WRITE setWindowIconInactiveColor NOTIFY
                 windowIconInactiveColorChanged)
  Q_PROPERTY(QColor windowTrafficLightInactiveColor READ windowTrafficLightInactiveColor WRITE
                 setWindowTrafficLightInactiveColor NOTIFY windowTrafficLightInactiveColorChanged)
  Q_PROPERTY(QColor windowIconPushedColor READ windowIconPushedColor WRITE setWindowIconPushedColor NOTIFY
                 windowIconPushedColorChanged)
  Q_PROPERTY(QColor warningColor READ warningColor WRITE setWarningColor NOTIFY warningColorChanged)
  Q_PROPERTY(QColor alertColor READ alertColor WRITE setAlertColor NOTIFY alertColorChanged)
  Q_PROPERTY(QColor windowGraphBlueColor READ windowGraphBlueColor WRITE setWindowGraphBlueColor NOTIFY
                 windowGraphBlueColorChanged)
  Q_PROPERTY(QColor windowGraphBlueColor2 READ windowGraphBlueColor2 WRITE setWindowGraphBlueColor2 NOTIFY
                 windowGraphBlueColor2Changed)
  Q_PROPERTY(QFont fontforLeftLabels READ fontforLeftLabels WRITE setFontforLeftLabels NOTIFY fontforLeftLabelsChanged)
  Q_PROPERTY(
      QFont fontforRightLabels READ fontforRightLabels WRITE setFontforRightLabels NOTIFY fontforRightLabelsChanged)
  Q_PROPERTY(
      QFont fontforModuletitle READ fontforModuletitle WRITE setFontforModuletitle NOTIFY fontforModuletitleChanged)
  Q_PROPERTY(QFont fontforMiniModuletitle READ fontforMiniModuletitle WRITE setFontforMiniModuletitle NOTIFY
                 fontforMiniModuletitleChanged)
  Q_PROPERTY(QFont fontforMiniOverviewModuletitle READ fontforMiniOverviewModuletitle WRITE
                 setFontforMiniOverviewModuletitle NOTIFY fontforMiniOverviewModuletitleChanged)
  Q_PROPERTY(QFont fontforMiniOverviewDoubleString READ fontforMiniOverviewDoubleString WRITE
                 setFontforMiniOverviewDoubleString NOTIFY fontforMiniOverviewDoubleStringChanged)
  Q_PROPERTY(QFont fontforTopProcess READ fontforTopProcess WRITE setFontforTopProcess NOTIFY fontforTopProcessChanged)
  Q_PROPERTY(QFont fontforGPULabels READ fontforGPULabels WRITE setFontforGPULabels NOTIFY fontforGPULabelsChanged)

 public:
  // Set up at once, like an object revived from an interface file.
  explicit VKMColor(QObject* parent = nullptr);
  ~VKMColor() override;

  // The constructor already calls this. Calling it again is allowed, but it resets the object: the
  // window style goes back to dark (or to the system theme in an extension), and the warning
  // colour, alert colour and fonts return to their defaults, replacing what callers had set.
  Q_INVOKABLE void awakeFromNib();

  // Notification handlers; each may also be called directly with no notification.
  void windowBackgroundStyleChangeDark(const tv::Notification& notification = {});
  // Neither style handler looks at the notification; which of the two runs is the whole message.
  void windowBackgroundStyleChangeLight(const tv::Notification& notification = {});
  // Keeps the current style and recomputes the window colours with the new index.
  void windowBackgroundColorIntegerDidChanged(const tv::Notification& notification = {});
  // Updates the flag that can force the status-item style to 0, then applies it at once.
  void menubarHighlightMode(const tv::Notification& notification = {});
  // Refreshes the status colours but does not read the highlight preference again.
  void menubarColorDidChange(const tv::Notification& notification = {});

  // The value stored may differ from the one passed, as the highlight mode turns any style into 0.
  // The call assigns the label, quarternary label and icon colours; the other status colours are
  // left alone.
  void setStatusItemBackgroundStyle(qint64 style);
  // Zero is light, anything else dark. Numbers are compared as given, so going from 1 to 2 signals
  // a style change although the colours stay the same.
  void setWindowBackgroundStyle(qint64 style);
  // Applies the highlight of the status-item view that shows `view`.
  Q_INVOKABLE void refreshColorForView(QWidget* view);
  // The first view of class VKMStatusItemView (or a subclass) below `view`,
  // depth first; null when there is none or the class does not exist here.
  QWidget* statusItemView(QWidget* view) const;
  // Assigns the status colours again under the current style; it runs when the status bar turns
  // light or dark.
  void bsForceRefresh();
  // Takes the window style from the system theme. It does not check for an extension itself; its
  // callers in this class do that first.
  void updateColorForTodayExtension();
  bool isDarkMenuBar() const;
  // Returns the stored value unconverted; menubarHighlightMode, for one, turns it into a bool
  // itself.
  QVariant getValueFromThePrefDico(const QString& key) const;
  // The weight is on the scale of tv::fontWeight. The font is handed back without being stored, so
  // no property changes and no signal is raised.
  QFont fontForTextWithWeight(double weight, float size) const;
  static qint64 currentRelease();

  bool statusBarHighlight() const { return statusBarHighlight_; }
  void setStatusBarHighlight(bool highlight);
  // 1 after the dark notification and 0 after the light one; setWindowBackgroundStyle keeps other
  // numbers as given.
  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  // The palette index the last VKMBackgroundColorIntegerDidChanged gave.
  qint64 windowBackgroundIntegerColor() const { return windowBackgroundIntegerColor_; }
  qint64 statusItemBackgroundStyle() const { return statusItemBackgroundStyle_; }
  // The getters return copies, so a view that keeps one must fetch it again when the change signal
  // arrives.
  QColor statusLabelColor() const { return statusLabelColor_; }
  void setStatusLabelColor(const QColor& value);
  QColor statusSecondaryLabelColor() const { return statusSecondaryLabelColor_; }
  void setStatusSecondaryLabelColor(const QColor& value);
  QColor statusTertiaryLabelColor() const { return statusTertiaryLabelColor_; }
  void setStatusTertiaryLabelColor(const QColor& value);
  QColor statusQuarternaryLabelColor() const { return statusQuarternaryLabelColor_; }
  void setStatusQuarternaryLabelColor(const QColor& value);
  QColor statusIconColor() const { return statusIconColor_; }
  void setStatusIconColor(const QColor& value);
  // The label colours are white at 0.9, 0.75 and 0.7 on dark, and black at 0.9, 0.75 and 0.75 on
  // light, so the secondary and tertiary ones differ only in the dark style.
  QColor windowLabelColor() const { return windowLabelColor_; }
  void setWindowLabelColor(const QColor& value);
  QColor windowSecondaryLabelColor() const { return windowSecondaryLabelColor_; }
  void setWindowSecondaryLabelColor(const QColor& value);
  QColor windowTertiaryLabelColor() const { return windowTertiaryLabelColor_; }
  void setWindowTertiaryLabelColor(const QColor& value);
  QColor windowTitleLabelColor() const { return windowTitleLabelColor_; }
  void setWindowTitleLabelColor(const QColor& value);
  // Black in both styles, at 0.13 on dark and 0.03 on light.
  QColor windowTitleBarColor() const { return windowTitleBarColor_; }
  void setWindowTitleBarColor(const QColor& value);
  QColor windowProgressbarColor() const { return windowProgressbarColor_; }
  void setWindowProgressbarColor(const QColor& value);
  // The reverse of the normal bar: black at 0.4 on dark, where the bar is light, and white at 0.4
  // on light.
  QColor windowProgressbarPurgeableColor() const { return windowProgressbarPurgeableColor_; }
  void setWindowProgressbarPurgeableColor(const QColor& value);
  // Active icons are nearly opaque at 0.95 in both styles, while inactive ones drop to 0.35 on
  // dark and 0.25 on light.
  QColor windowIconActiveColor() const { return windowIconActiveColor_; }
  void setWindowIconActiveColor(const QColor& value);
  QColor windowIconInactiveColor() const { return windowIconInactiveColor_; }
  void setWindowIconInactiveColor(const QColor& value);
  QColor windowTrafficLightInactiveColor() const { return windowTrafficLightInactiveColor_; }
  void setWindowTrafficLightInactiveColor(const QColor& value);
  QColor windowIconPushedColor() const { return windowIconPushedColor_; }
  void setWindowIconPushedColor(const QColor& value);
  // Warning and alert are the system orange and red at 0.9 alpha, the same in both styles.
  QColor warningColor() const { return warningColor_; }
  void setWarningColor(const QColor& value);
  QColor alertColor() const { return alertColor_; }
  void setAlertColor(const QColor& value);
  // Not blue in every case: in the dark style with a non-zero palette index it is white at 0.9,
  // otherwise the keyboard focus colour.
  QColor windowGraphBlueColor() const { return windowGraphBlueColor_; }
  void setWindowGraphBlueColor(const QColor& value);
  // Switches together with the first graph colour, between white at 0.5 and pink, so the pair
  // stays distinguishable.
  QColor windowGraphBlueColor2() const { return windowGraphBlueColor2_; }
  void setWindowGraphBlueColor2(const QColor& value);
  // Left labels and the top-process list use the regular weight at 11 points, right labels and GPU
  // labels the medium weight at the same size.
  QFont fontforLeftLabels() const { return fontforLeftLabels_; }
  void setFontforLeftLabels(const QFont& value);
  QFont fontforRightLabels() const { return fontforRightLabels_; }
  void setFontforRightLabels(const QFont& value);
  // The title fonts are medium and step down in size: 13 here, 12 for the mini title, 9 for the
  // mini overview title and 8 for its double string.
  QFont fontforModuletitle() const { return fontforModuletitle_; }
  void setFontforModuletitle(const QFont& value);
  QFont fontforMiniModuletitle() const { return fontforMiniModuletitle_; }
  void setFontforMiniModuletitle(const QFont& value);
  QFont fontforMiniOverviewModuletitle() const { return fontforMiniOverviewModuletitle_; }
  void setFontforMiniOverviewModuletitle(const QFont& value);
  QFont fontforMiniOverviewDoubleString() const { return fontforMiniOverviewDoubleString_; }
  void setFontforMiniOverviewDoubleString(const QFont& value);
  QFont fontforTopProcess() const { return fontforTopProcess_; }
  void setFontforTopProcess(const QFont& value);
  QFont fontforGPULabels() const { return fontforGPULabels_; }
  void setFontforGPULabels(const QFont& value);

 signals:
  void statusBarHighlightChanged();
  // Comes before the colour signals of the same change, so slots that need a new colour should
  // connect to that colour's own signal.
  void windowBackgroundStyleChanged();
  // Follows the stored number, so it is also raised when the highlight mode forces 1 to 0.
  void statusItemBackgroundStyleChanged();
  // A refresh raises the colour signals one by one. A slot that reads several colours can
  // therefore see a mix of old and new until the last has been assigned.
  void statusLabelColorChanged();
  void statusSecondaryLabelColorChanged();
  void statusTertiaryLabelColorChanged();
  void statusQuarternaryLabelColorChanged();
  void statusIconColorChanged();
  void windowLabelColorChanged();
  void windowSecondaryLabelColorChanged();
  void windowTertiaryLabelColorChanged();
  void windowTitleLabelColorChanged();
  void windowTitleBarColorChanged();
  void windowProgressbarColorChanged();
  void windowProgressbarPurgeableColorChanged();
  void windowIconActiveColorChanged();
  void windowIconInactiveColorChanged();
  void windowTrafficLightInactiveColorChanged();
  void windowIconPushedColorChanged();
  void warningColorChanged();
  void alertColorChanged();
  void windowGraphBlueColorChanged();
  void windowGraphBlueColor2Changed();
  void fontforLeftLabelsChanged();
  void fontforRightLabelsChanged();
  void fontforModuletitleChanged();
  void fontforMiniModuletitleChanged();
  void fontforMiniOverviewModuletitleChanged();
  void fontforMiniOverviewDoubleStringChanged();
  void fontforTopProcessChanged();
  void fontforGPULabelsChanged();

 private:
  // Defined in the source file, so only code there can use it. Field and value must have the same
  // type, as T is deduced from both.
  template <typename T>
  void assign(T& field, const T& value, void (VKMColor::*changed)());

  // Set by the first awakeFromNib and never cleared, so the observers are added once per object.
  bool registered_ = false;
  // A copy of the stored preference, updated only by menubarHighlightMode; a changed preference
  // has no effect before that runs.
  bool menuBarHighlightMode_ = false;
  // Stays zero until a notification brings another index, so a new object has coloured graph lines
  // in the dark style too.
  qint64 windowBackgroundIntegerColor_ = 0;
  bool statusBarHighlight_ = false;
  // Starts as light, but the constructor switches to dark, so outside an extension a new object
  // reports 1.
  qint64 windowBackgroundStyle_ = 0;
  qint64 statusItemBackgroundStyle_ = 0;
  // Colours start out invalid, so the first valid value counts as a change.
  QColor statusLabelColor_;
  QColor statusSecondaryLabelColor_;
  QColor statusTertiaryLabelColor_;
  QColor statusQuarternaryLabelColor_;
  QColor statusIconColor_;
  QColor windowLabelColor_;
  QColor windowSecondaryLabelColor_;
  QColor windowTertiaryLabelColor_;
  QColor windowTitleLabelColor_;
  QColor windowTitleBarColor_;
  QColor windowProgressbarColor_;
  QColor windowProgressbarPurgeableColor_;
  QColor windowIconActiveColor_;
  QColor windowIconInactiveColor_;
  QColor windowTrafficLightInactiveColor_;
  QColor windowIconPushedColor_;
  QColor warningColor_;
  QColor alertColor_;
  QColor windowGraphBlueColor_;
  QColor windowGraphBlueColor2_;
  // Fonts start as default-constructed QFonts, which stand for the application's default font,
  // until awakeFromNib assigns the system fonts.
  QFont fontforLeftLabels_;
  QFont fontforRightLabels_;
  QFont fontforModuletitle_;
  QFont fontforMiniModuletitle_;
  QFont fontforMiniOverviewModuletitle_;
  QFont fontforMiniOverviewDoubleString_;
  QFont fontforTopProcess_;
  QFont fontforGPULabels_;
};
