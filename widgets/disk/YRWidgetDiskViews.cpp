/*
 * Builds the disk widget's list and circle views from the model's stored records. The records' own
 * methods supply the texts and shares, which pass into small value structs whose body() returns a
 * view; the shared modifiers then wrap the finished stack in its container. The three regular
 * sizes run through YRWidgetViewList and differ only in its arguments.
 */
#include "widgets/disk/YRWidgetDiskViews.h"

#include "platform/gui/Color.h"
#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace disk {

namespace {
// A volume without a name keeps its row, under an underscore as title.
QString titleOf(const YRWidgetDiskData& d) { return d.name ? *d.name : QStringLiteral("_"); }
}  // namespace

View YRWidgetProgressBar::body() const {
  const View track = Rectangle().fill(tv::systemColors::primaryLabel()).opacity(0.2);
  // A share of 0 (or less) leaves the track alone.
  const View fill = perc > 0 ? RoundedRectangle(4, 4).fill(warningColor(true, perc)) : View();
  // The fill comes second in the stack so that it lies over the track.
  return ZStack({track, fill.relativeWidth(perc, kLeading).tag(QStringLiteral("bar.fill"))}, kLeading)
      .frame(std::nullopt, kHeight)
      .clipped(4)
      .tag(QStringLiteral("bar"));
}

View YRWidgetProgressBarWithTitle::body() const {
  return VStack({YRWidgetViewRow{title, value}.body().padding(2, edge::Bottom),
                 YRWidgetProgressBar{perc}.body().padding(6, edge::Bottom)},
                HAlign::Center, 0);
}

View YRWidgetViewList::body() const {
  std::vector<View> rows;
  // With limit 3, two volumes give two rows and five give the first three; the extra slot reserved
  // below is for the spacer.
  const size_t count = std::min(limit, widgetModel.data.size());
  rows.reserve(count + 1);
  for (size_t i = 0; i < count; ++i) {
    const YRWidgetDiskData& d = widgetModel.data[i];
    rows.push_back(
        YRWidgetProgressBarWithTitle{titleOf(d), freeOnly ? d.freeText() : d.capacityText(), d.barFraction()}.body());
  }
  rows.push_back(Spacer());
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack(rows, HAlign::Center, 0));
}

View YRWidgetViewCircleSmall::body() const {
  const YRWidgetSelectedDiskData& d = widgetModel.selectedData;
  // The share and the percentage both derive from ringComplement on the same stored record, so
  // they describe the same side, used or free.
  const View ring = ZStack({YRWidgetProgressCircle{d.ringFraction(), 10, widgetModel.displayShowUsedSetting()}.body(),
                            Text(d.percentText())
                                .font(Font::system(24, tv::fontWeight::Medium, true))
                                .tag(QStringLiteral("percent"))})
                        .padding(8, edge::Top);
  const View capacity = Text(d.capacityText())
                            .font(Font::body().withWeight(tv::fontWeight::Medium))
                            .tag(QStringLiteral("capacity"))
                            .padding(16, edge::Top);
  return YRCommonWidgetSmallCircleViewModifier{widgetModel, widgetModel.objcShortcut->icon()}.body(
      VStack({ring, capacity}, HAlign::Center, 0));
}

}  // namespace disk
