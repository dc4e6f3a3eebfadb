#pragma once
// The pieces every widget draws with: the widget background and text colours
// and the theme table, the four containers that frame a widget's content
// (small with a title row, medium, large, small circle), the title row, the
// full-size background, the value row, the battery gauge, the progress ring
// with its warning colours and the message shown when there is nothing to show.
// Each view is a value whose body() builds a declarative view (tv::ui). The
// colour rules read the bridge of the model at each build, so a theme changed
// by another process shows at the next render without a refresh.
#include "platform/gui/DeclarativeUI.h"
#include "widgets/shared/YRCommonWidget.h"

#include <QColor>
#include <QString>

// The theme colours by index (0 to 4); any other index is the dark grey of 0.
QColor themeColor(qint64 index);
// Red, orange or blue by the fraction: the inverted form warns at high
// fractions (0.8 orange, 0.9 red), the plain one at low ones (0.2 orange, 0.1 red).
QColor warningColor(bool isWarningColorsInverted, double fraction);
// Rule 1: the control background colour when the widgets follow the system
// appearance, else the theme colour of the bridge's colorAppSetting.
QColor widgetBackgroundColor(const YRCommonWidgetObjc& bridge);
// Rule 2: the primary label colour when following the system appearance, else
// black on the light theme (1) and white on every other.
QColor widgetTextColor(const YRCommonWidgetObjc& bridge);
// A label of the widget extension's own string table (the main bundle's).
QString widgetLocalizedString(const QString& key);

// A colour fill of all the space it is given, in the widget background colour.
struct ExtendedView {
  const YRCommonWidget& widgetModel;
  tv::ui::View body() const;
};

// Background, title row (module icon and name) and the content under it, with
// default padding, in the text colour.
struct YRCommonWidgetSmallViewModifier {
  const YRCommonWidget& widgetModel;
  tv::ui::View body(const tv::ui::View& content) const;
};

struct YRCommonWidgetLargeViewModifier {
  const YRCommonWidget& widgetModel;
  tv::ui::View body(const tv::ui::View& content) const;
};

// Background and the content with default padding, no title row.
struct YRCommonWidgetMediumViewModifier {
  const YRCommonWidget& widgetModel;
  tv::ui::View body(const tv::ui::View& content) const;
};

// Background, the content, and the module image as a badge in the top-left corner.
struct YRCommonWidgetSmallCircleViewModifier {
  const YRCommonWidget& widgetModel;
  tv::Image moduleImage;
  tv::ui::View body(const tv::ui::View& content) const;
};

// The icon (18 x 18; an empty slot of that size without one) and the title in
// capitals, one line.
struct YRWidgetTitleRow {
  tv::Image image;
  QString title;
  tv::ui::View body() const;
};

// A localised title on the left, the value on the right (callout, bold).
struct YRWidgetViewRow {
  // How far a row's texts shrink to fit (the engine never goes below its
  // legible size) before they are cut.
  static constexpr double kRowTextScale = 0.7;
  QString title;  // a key of the extension's string table
  QString value;
  tv::ui::View body() const;
};

// A battery outline with a bar filled to `perc` (0 to 1): red at 0.15 or less.
struct YRWidgetBattery {
  double perc = 0;
  tv::ui::View body() const;
  static constexpr double kBarFullWidth = 19.5;
};

// A faint full ring and, over it, an arc from twelve o'clock clockwise to
// `perc` of the ring in the warning colour.
struct YRWidgetProgressCircle {
  double perc = 0;
  double width = 10;
  bool isWarningColorsInverted = false;
  tv::ui::View body() const;
};

// The small container around a centred message (a key of the string table).
struct YRWidgetViewNoData {
  const YRCommonWidget& widgetModel;
  QString message;
  tv::ui::View body() const;
};
