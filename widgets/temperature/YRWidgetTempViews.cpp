/*
 * Builds the list and circle views from the model's records. With no records both show the
 * helper's issue text; otherwise they take the hottest sensors from the model and put them in the
 * shared containers.
 */
#include "widgets/temperature/YRWidgetTempViews.h"

#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace temperature {

namespace {
QString titleOf(const YRWidgetTmpData& r) { return r.title ? *r.title : QStringLiteral("-"); }
}  // namespace

View YRWidgetViewList::body() const {
  if (widgetModel.data.empty())
    return YRWidgetViewNoData{widgetModel, widgetModel.objcShortcut->helperIssueText()}.body();
  std::vector<View> rows;
  for (const YRWidgetTmpData& r : widgetModel.sensorsForDisplay(limit))
    rows.push_back(YRWidgetViewRow{titleOf(r), r.valueText()}.body().padding(2, edge::Vertical));
  // Takes up the height left over, so a short list stays at the top.
  rows.push_back(Spacer());
  // The small container serves every list size, so medium and large widgets have the title row
  // too.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack(rows, HAlign::Center, 0));
}

View YRWidgetViewCircleSmall::body() const {
  // Has to come before hottestSensor(), which returns an empty record for no data and would draw
  // an empty ring with "-".
  if (widgetModel.data.empty())
    return YRWidgetViewNoData{widgetModel, widgetModel.objcShortcut->helperIssueText()}.body();
  const YRWidgetTmpData hottest = widgetModel.hottestSensor();
  // `true` selects the inverted colours, which warn at high fractions: 0.95 draws a red arc. A
  // missing percentage leaves just the faint ring.
  const View ring = ZStack({YRWidgetProgressCircle{hottest.percentage.value_or(0), 10, true}.body(),
                            Text(hottest.valueText())
                                .font(Font::system(24, tv::fontWeight::Medium, true))
                                .tag(QStringLiteral("value"))})
                        .padding(8, edge::Top);
  const View name = Text(widgetLocalizedString(titleOf(hottest)))
                        .font(Font::body().withWeight(tv::fontWeight::Medium))
                        .tag(QStringLiteral("name"))
                        .padding(16, edge::Top);
  return YRCommonWidgetSmallCircleViewModifier{widgetModel, widgetModel.objcShortcut->icon()}.body(
      VStack({ring, name}, HAlign::Center, 0));
}

}  // namespace temperature
