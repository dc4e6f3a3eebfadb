/*
 * Builds the visual parts that the widgets share. The colours follow the bridge's appearance
 * settings, read each time a body is built. The size modifiers stack their content over
 * ExtendedView, which paints the background, and set the text colour on the whole stack. Rows,
 * battery, ring and the message for absent data are separate pieces, and the last of them reuses
 * the small modifier.
 */
#include "widgets/shared/YRWidgetCommonViews.h"

#include "platform/bundle/Bundle.h"
#include "platform/gui/Color.h"

using namespace tv::ui;

QColor themeColor(qint64 index) {
  switch (index) {
    case 1: return QColor(255, 255, 255);
    case 2: return QColor(40, 45, 55);
    case 3: return QColor(39, 54, 51);
    case 4: return QColor(54, 42, 39);
    // Index 0, which colorAppSetting() gives for a dark system theme, lands here together with
    // unknown numbers.
    default: return QColor(40, 40, 40);
  }
}

QColor warningColor(bool isWarningColorsInverted, double fraction) {
  // Inverted means that a high fraction is the alarming one: 0.85 gives orange and 0.95 red.
  // Otherwise a low one is: 0.15 gives orange and 0.05 red. The red bound is tested first, since
  // 0.95 would also pass the orange test.
  if (isWarningColorsInverted) {
    if (fraction >= 0.9) return tv::systemColors::red();
    if (fraction >= 0.8) return tv::systemColors::orange();
    return tv::systemColors::blue();
  }
  if (fraction <= 0.1) return tv::systemColors::red();
  if (fraction <= 0.2) return tv::systemColors::orange();
  return tv::systemColors::blue();
}

QColor widgetBackgroundColor(const YRCommonWidgetObjc& bridge) {
  // Tested before the index, because colorAppSetting() reduces the system appearance to 0 or 1 and
  // themeColor() would then give a fixed colour instead of the system's.
  if (bridge.isSameAsSystemAppearance()) return tv::systemColors::controlBackground();
  return themeColor(bridge.colorAppSetting());
}

QColor widgetTextColor(const YRCommonWidgetObjc& bridge) {
  if (bridge.isSameAsSystemAppearance()) return tv::systemColors::primaryLabel();
  // Index 1 is the one light background in themeColor(), so it alone takes black text. Another
  // light colour there needs a matching case here.
  return bridge.colorAppSetting() == 1 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QString widgetLocalizedString(const QString& key) { return tv::Bundle::mainBundle()->localizedString(key); }

View ExtendedView::body() const {
  // The spacers stretch the stack in both directions, so the background covers all the space
  // offered instead of shrinking to empty content.
  return VStack({HStack({Spacer()}, VAlign::Center, 0), Spacer()}, HAlign::Center, 0)
      .background(ColorView(widgetBackgroundColor(*widgetModel.objcShortcut)))
      .tag(QStringLiteral("extended"));
}

namespace {
View smallOrLarge(const YRCommonWidget& model, const View& content) {
  const YRCommonWidgetObjc& bridge = *model.objcShortcut;
  const View title = YRWidgetTitleRow{bridge.icon(), bridge.moduleName()}.body();
  const View column = VStack({title, content.tag(QStringLiteral("content"))}, HAlign::Center, 0).padding();
  // Later children are drawn over earlier ones, so the background has to be first in the list.
  return ZStack({ExtendedView{model}.body(), column}).foregroundColor(widgetTextColor(bridge));
}
}  // namespace

View YRCommonWidgetSmallViewModifier::body(const View& content) const { return smallOrLarge(widgetModel, content); }

View YRCommonWidgetLargeViewModifier::body(const View& content) const { return smallOrLarge(widgetModel, content); }

View YRCommonWidgetMediumViewModifier::body(const View& content) const {
  const YRCommonWidgetObjc& bridge = *widgetModel.objcShortcut;
  // Unlike the small and large layouts, this one adds no title row, so the content gets the whole
  // padded area.
  return ZStack({ExtendedView{widgetModel}.body(), content.tag(QStringLiteral("content")).padding()})
      .foregroundColor(widgetTextColor(bridge));
}

namespace {
// The module image in an 18 x 18 slot that stays even without an image, so
// nothing moves when no module is loaded.
View iconSlot(const tv::Image& image) {
  const View icon = image.isNull() ? View() : ImageView(image).resizableAspectFit();
  return icon.frame(18, 18).tag(QStringLiteral("icon"));
}
}  // namespace

View YRCommonWidgetSmallCircleViewModifier::body(const View& content) const {
  const YRCommonWidgetObjc& bridge = *widgetModel.objcShortcut;
  const View centre = VStack({content.tag(QStringLiteral("content"))}, HAlign::Center, 0).padding();
  // The spacers push the icon into the top leading corner, and the offset lifts it by 4 points. As
  // a layer of its own, the badge does not shift the centred content.
  const View badge = VStack({HStack({iconSlot(moduleImage), Spacer()}, VAlign::Center, 0), Spacer()}, HAlign::Center, 0)
                         .padding()
                         .offset(0, -4)
                         .tag(QStringLiteral("badge"));
  return ZStack({ExtendedView{widgetModel}.body(), centre, badge}).foregroundColor(widgetTextColor(bridge));
}

View YRWidgetTitleRow::body() const {
  const View name = Text(title.toUpper())
                        .font(Font::body().withWeight(tv::fontWeight::Medium))
                        .lineLimit(1)
                        .tag(QStringLiteral("title"));
  return HStack({iconSlot(image), name, Spacer()}, VAlign::Center)
      .padding(6, edge::Bottom)
      .tag(QStringLiteral("titleRow"));
}

View YRWidgetViewRow::body() const {
  // Both shrink before they are cut: the less flexible (most often the
  // figure) keeps its share whole, the other shrinks into what is left.
  return HStack({Text(widgetLocalizedString(title))
                     .lineLimit(1)
                     .minimumScaleFactor(kRowTextScale)
                     .tag(QStringLiteral("row.title")),
                 Spacer(),
                 Text(value)
                     .font(Font::callout().bold())
                     .lineLimit(1)
                     .minimumScaleFactor(kRowTextScale)
                     .tag(QStringLiteral("row.value"))},
                VAlign::Center)
      .tag(QStringLiteral("row"));
}

namespace {
// The "battery.0" symbol at 19 points: an outlined body with a cap on its
// right, drawn here rather than taken from a symbol font.
View batteryOutline() {
  const View body = RoundedRectangle(3.5, 3.5).stroke(StrokeStyle{1.5, Qt::FlatCap, Qt::MiterJoin, 10}).frame(24, 12.5);
  const View cap = RoundedRectangle(1, 1).frame(1.5, 4.5);
  // The widths add up to the 28 points of the battery's frame: 2 of padding, 24 of body, a 0.5 gap
  // and 1.5 of cap. A change to one of them needs a change to that frame.
  return HStack({body, cap}, VAlign::Center, 0.5).padding(2, edge::Leading);
}
}  // namespace

View YRWidgetBattery::body() const {
  // The bound is inclusive, and this battery colour does not go through warningColor(): there is
  // no orange step.
  const QColor barColor = perc <= 0.15 ? tv::systemColors::red() : tv::systemColors::green();
  // The width is proportional, so a perc of 0.5 fills half of kBarFullWidth; perc is expected as a
  // fraction from 0 to 1. The offset of 5 starts the bar 3 points inside the outline, which has 2
  // points of leading padding.
  const View bar = RoundedRectangle(2, 2)
                       .fill(barColor)
                       .frame(perc * kBarFullWidth, 8)
                       .tag(QStringLiteral("battery.bar"))
                       .offset(5, 0.5);
  return ZStack({batteryOutline().opacity(0.7), bar}, kLeading).frame(28, 19).tag(QStringLiteral("battery"));
}

View YRWidgetProgressCircle::body() const {
  const View track = Circle()
                         .stroke(StrokeStyle{width, Qt::FlatCap, Qt::MiterJoin, 10}, tv::systemColors::primaryLabel())
                         .opacity(0.2);
  // A circle's path starts at three o'clock, so the rotation by 270 degrees moves the start to the
  // top: a perc of 0.25 runs from twelve to three o'clock. The same fraction also picks the arc's
  // colour.
  const View arc = Circle()
                       .trim(0, perc)
                       .stroke(StrokeStyle{width, Qt::RoundCap, Qt::RoundJoin, 10},
                               warningColor(isWarningColorsInverted, perc))
                       .rotationEffect(270);
  return ZStack({track, arc}).tag(QStringLiteral("ring"));
}

View YRWidgetViewNoData::body() const {
  const View text = Text(widgetLocalizedString(message))
                        .font(Font::system(16, tv::fontWeight::Medium, true))
                        .multilineTextAlignment(HAlign::Center)
                        .padding()
                        .tag(QStringLiteral("message"));
  // The two spacers share the free height equally and so centre the message below the title row.
  // The small layout is used here whatever the widget's family.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack({Spacer(0), text, Spacer(0)}, HAlign::Center, 0));
}
