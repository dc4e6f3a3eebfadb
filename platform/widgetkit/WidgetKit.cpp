/*
 * Maps widget families to sizes and names and back, and holds the chained setters and the
 * one-widget bundle.
 */
#include "platform/widgetkit/WidgetKit.h"

namespace tv {

QSizeF widgetFamilySize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::Small:
      return {170, 170};
    case WidgetFamily::Medium:
      return {364, 170};
    case WidgetFamily::Large:
      return {364, 382};
    case WidgetFamily::ExtraLarge:
      return {748, 382};
  }
  // Reached only by a value outside the enumerators, which gets the small size.
  return {170, 170};
}

QString widgetFamilyName(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::Small:
      return QStringLiteral("small");
    case WidgetFamily::Medium:
      return QStringLiteral("medium");
    case WidgetFamily::Large:
      return QStringLiteral("large");
    case WidgetFamily::ExtraLarge:
      return QStringLiteral("extraLarge");
  }
  return {};
}

// Compares against widgetFamilyName, so both directions share one spelling; case is ignored, so
// "extralarge" finds ExtraLarge, and an unknown name gives nothing.
std::optional<WidgetFamily> widgetFamilyNamed(const QString& name) {
  for (WidgetFamily f : {WidgetFamily::Small, WidgetFamily::Medium, WidgetFamily::Large, WidgetFamily::ExtraLarge})
    if (name.compare(widgetFamilyName(f), Qt::CaseInsensitive) == 0) return f;
  return std::nullopt;
}

Widget& Widget::setConfigurationDisplayName(QString name) {
  displayName_ = std::move(name);
  return *this;
}

Widget& Widget::setDescription(QString description) {
  description_ = std::move(description);
  return *this;
}

Widget& Widget::setSupportedFamilies(QList<WidgetFamily> families) {
  families_ = std::move(families);
  return *this;
}

// Calls the factory anew each time. An empty factory or a null result gives an empty list, so the
// list never holds a null widget.
std::vector<std::unique_ptr<Widget>> SingleWidgetBundle::body() {
  std::vector<std::unique_ptr<Widget>> widgets;
  if (make_)
    if (auto w = make_()) widgets.push_back(std::move(w));
  return widgets;
}

}  // namespace tv
