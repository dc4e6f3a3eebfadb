// The regular Bluetooth widget's lists.
#include "widgets/bluetooth/YRWidgetBtModel.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace {

View valueText(const QString& value) {
  return Text(value).font(Font::callout().bold()).lineLimit(1).tag(QStringLiteral("row.value"));
}

// Callers pass 0 to 100 and the battery gauge takes a fraction, so 80 becomes 0.8.
View gauge(double progress) { return YRWidgetBattery{progress / 100.0}.body(); }

// Common frame of the three lists: the model picks at most `limit` devices, makeRow turns each
// into a view, and the closing spacer keeps short lists at the top.
template <class MakeRow>
View list(const YRWidgetBtModel& model, qsizetype limit, MakeRow makeRow) {
  std::vector<View> stack;
  for (const YRWidgetBtData& d : model.devicesForDisplay(limit)) stack.push_back(makeRow(d).padding(1, edge::Vertical));
  stack.push_back(Spacer());
  return YRCommonWidgetSmallViewModifier{model}.body(VStack(std::move(stack), HAlign::Center, 0));
}

View namedList(const YRWidgetBtModel& model, qsizetype limit) {
  return list(model, limit, [](const YRWidgetBtData& d) {
    // A device without a name still gets a row, titled "-", so its level is not lost.
    return YRWidgetViewRowBattery{d.name.value_or(QStringLiteral("-")), d.batteryText(), d.progress()}.body();
  });
}

}  // namespace

tv::Image YRWidgetBtGlyph(const YRWidgetBtModel& model, const YRWidgetBtData& row) {
  // The clamp comes before the narrowing to 32 bits, so a huge identifier cannot wrap into another
  // valid one: 5000000000 becomes 1000, -7 becomes -1, and an absent one counts as 0.
  return model.objcShortcut->btIconForDeviceType(qint32(std::clamp<qint64>(row.iconIdentifier.value_or(0), -1, 1000)));
}

View YRWidgetViewRowBattery::body() const {
  return HStack({Text(widgetLocalizedString(title)).lineLimit(1).tag(QStringLiteral("row.title")), Spacer(),
                 valueText(value), gauge(progress)},
                VAlign::Center)
      .tag(QStringLiteral("row"));
}

View YRWidgetViewRowBatteryIcon::body() const {
  return HStack({ImageView(icon).resizableAspectFit().frame(16, 16).tag(QStringLiteral("row.icon")), Spacer(),
                 valueText(value), gauge(progress)},
                VAlign::Center)
      .tag(QStringLiteral("row"));
}

View YRWidgetViewSmall::body() const {
  // The small view replaces the name with the device's icon. The lambda may capture `this` because
  // list() calls it before returning.
  return list(widgetModel, kLimit, [this](const YRWidgetBtData& d) {
    return YRWidgetViewRowBatteryIcon{YRWidgetBtGlyph(widgetModel, d), d.batteryText(), d.progress()}.body();
  });
}

View YRWidgetViewMedium::body() const { return namedList(widgetModel, kLimit); }

View YRWidgetViewLarge::body() const { return namedList(widgetModel, kLimit); }
