/*
 * Lays out the CPU widget's small and medium views from the texts of the model's data. The small
 * view puts uptime and load in columns, with the title above the value, and the two counts in
 * rows; the medium view uses rows for all four. Missing values need no handling here, since the
 * model's texts already contain "-".
 */
#include "widgets/cpu/YRWidgetCpuViews.h"

#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

View YRWidgetViewColumn::body() const {
  // Shrinks as the rows beside it do, so a long load stays whole and the
  // two stay alike when the view is short of room.
  return VStack({Text(widgetLocalizedString(title))
                     .lineLimit(1)
                     .minimumScaleFactor(YRWidgetViewRow::kRowTextScale)
                     .tag(QStringLiteral("column.title")),
                 Text(value)
                     .font(Font::callout().bold())
                     .lineLimit(1)
                     .minimumScaleFactor(YRWidgetViewRow::kRowTextScale)
                     .tag(QStringLiteral("column.value"))},
                HAlign::Center, 0)
      .tag(QStringLiteral("column"));
}

namespace cpu {

namespace {
// Takes the title as Latin-1, so titles passed here must stay within that character set.
View row(const char* title, const QString& value) {
  return YRWidgetViewRow{QString::fromLatin1(title), value}.body();
}
}  // namespace

View YRWidgetViewSmall::body() const {
  // A reference into the model, not a copy, so the model must outlive this call.
  const YRWidgetCpuData& d = widgetModel.data;
  // Uptime and load are the longer texts, so each gets a line of its own below its title, while
  // the short counts share a line with theirs.
  const View stack = VStack({YRWidgetViewColumn{QStringLiteral("Uptime"), d.upTimeText()}.body().padding(2, edge::Bottom),
                             YRWidgetViewColumn{QStringLiteral("Load"), d.loadAverageText()}.body().padding(3, edge::Vertical),
                             row("Threads", d.threadsText()).padding(2, edge::Vertical), row("Tasks", d.tasksText()),
                             Spacer()},
                            HAlign::Center, 0);
  // The offset applies to the modifier's result, so it moves the whole small view and not just the
  // stack.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(stack).offset(0, 4);
}

View YRWidgetViewMedium::body() const {
  const YRWidgetCpuData& d = widgetModel.data;
  const View stack = VStack({row("Uptime", d.upTimeText()).padding(2, edge::Vertical),
                             row("Load", d.loadAverageText()).padding(2, edge::Vertical),
                             row("Threads", d.threadsText()).padding(2, edge::Vertical),
                             row("Tasks", d.tasksText()).padding(2, edge::Vertical), Spacer()},
                            HAlign::Center, 0);
  // Uses the same modifier as the small view, without the offset, so a change to that modifier
  // affects both sizes.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(stack);
}

}  // namespace cpu
