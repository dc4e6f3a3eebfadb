/*
 * Picks the extension's view function for the widget family, calls it with the model, and wraps a
 * finished view as a paint function for the host.
 */
#include "widgets/shared/YRWidgetView.h"

tv::ui::View YRWidgetView::body() const {
  const YRWidgetViews::Make* make = nullptr;
  switch (family) {
    case tv::WidgetFamily::Small:
      make = &views.small;
      break;
    case tv::WidgetFamily::Medium:
      make = &views.medium;
      break;
    case tv::WidgetFamily::Large:
      make = &views.large;
      break;
    default:
      break;
  }
  // Both checks are needed: `make` is null for another family, `*make` is empty for an unset view,
  // and calling an empty std::function throws.
  return make && *make ? (*make)(widgetModel) : tv::ui::View();
}

tv::ui::View YRWidgetCircleView::body() const {
  if (!views.circleMedium) return views.circleSmall ? views.circleSmall(widgetModel) : tv::ui::View();
  switch (family) {
    case tv::WidgetFamily::Small:
      return views.circleSmall ? views.circleSmall(widgetModel) : tv::ui::View();
    case tv::WidgetFamily::Medium:
      return views.circleMedium(widgetModel);
    default:
      return tv::ui::View();
  }
}

tv::WidgetContent YRWidgetContent(const tv::ui::View& view, const QColor& foreground) {
  // Captured by copy, since painting happens after this function has returned.
  return [view, foreground](QPainter& painter, const QSizeF& size) {
    tv::ui::paint(tv::ui::layout(view, size), painter, foreground);
  };
}
