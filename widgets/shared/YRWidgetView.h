#pragma once
// The view of a regular widget, chosen by the widget family of its
// environment, and the view of a circle widget. Each extension gives its own
// views by family (YRWidgetViews); a family without one draws nothing.
#include "platform/gui/DeclarativeUI.h"
#include "platform/widgetkit/WidgetKit.h"

#include <functional>

class YRCommonWidget;

struct YRWidgetViews {
  using Make = std::function<tv::ui::View(const YRCommonWidget&)>;
  Make small, medium, large;  // YRWidgetViewSmall, YRWidgetViewMedium, YRWidgetViewLarge
  Make circleSmall;           // YRWidgetViewCircleSmall
  Make circleMedium;          // only the Bluetooth circle widget has one

  // The extension's view `V` of its own model `M` (the shared widget model is
  // always the extension's).
  template <class V, class M>
  static Make of() {
    return [](const YRCommonWidget& m) { return V{static_cast<const M&>(m)}.body(); };
  }
};

struct YRWidgetView {
  const YRCommonWidget& widgetModel;
  tv::WidgetFamily family;
  const YRWidgetViews& views;
  // Small, medium or large: the extension's view of that family; any other
  // family, or one the extension has no view for: an empty view.
  tv::ui::View body() const;
};

struct YRWidgetCircleView {
  const YRCommonWidget& widgetModel;
  tv::WidgetFamily family;
  const YRWidgetViews& views;
  // The small circle view whatever the family, the circle widgets offering the
  // small family only; where an extension has a medium circle view too, small
  // and medium pick theirs and other families draw nothing.
  tv::ui::View body() const;
};

// A declarative view as the widget host draws it: laid out in the box offered,
// painted in points with the given default foreground colour.
tv::WidgetContent YRWidgetContent(const tv::ui::View& view, const QColor& foreground = Qt::black);
