/*
 * Builds the battery widget's view trees from the texts and figures of YRWidgetBatteryModel. The
 * small, medium and circle views each ask the bridge first whether the machine is a MacBook and
 * show a message in place of figures if not. Otherwise they lay out rows or a ring and pass the
 * result to a shared container modifier. The views hold the model by reference, so it must outlive
 * the call to body().
 */
#include "widgets/battery/YRWidgetBatteryViews.h"

#include "platform/bundle/Bundle.h"
#include "platform/gui/Color.h"
#include "widgets/shared/YRWidgetCommonViews.h"

#include <QFile>
#include <limits>

using namespace tv::ui;

namespace {
// Shared layout of both gauge rows. The title goes through localization while the value is shown
// as given, and the spacer between them pushes value and gauge to the trailing edge.
View gaugeRow(const QString& title, const QString& value, const View& gauge) {
  return HStack({Text(widgetLocalizedString(title)).lineLimit(1).tag(QStringLiteral("row.title")), Spacer(),
                 Text(value).font(Font::callout().bold()).lineLimit(1).tag(QStringLiteral("row.value")), gauge},
                VAlign::Center)
      .tag(QStringLiteral("row"));
}

View padded(const View& row) { return row.padding(2, edge::Vertical); }
}  // namespace

// Rows take progress from 0 to 100 but the gauges take a fraction, so 57 becomes 0.57 here.
View YRWidgetViewRowBattery::body() const { return gaugeRow(title, value, YRWidgetBattery{progress / 100}.body()); }

View YRWidgetViewRowHealth::body() const {
  return gaugeRow(title, value, YRWidgetBatteryHealth{progress / 100}.body());
}

View YRWidgetBatteryHealth::body() const {
  const View track = Rectangle().fill(tv::systemColors::primaryLabel()).opacity(0.2);
  // The width follows the fraction: 0.5 gives 14 of the 28 points. A negative value is raised to
  // 0, since a frame cannot have a negative width; a value above 1 is cut by the clip on the whole
  // stack.
  const View bar = Rectangle()
                       .fill(tv::systemColors::blue())
                       .frame(std::max(0.0, perc) * kWidth, std::nullopt)
                       .clipped(4)
                       .tag(QStringLiteral("health.bar"));
  // Leading alignment makes the bar grow from the track's starting edge; centred, it would spread
  // both ways.
  return ZStack({track, bar}, kLeading).frame(kWidth, 13).clipped(4).tag(QStringLiteral("health"));
}

View YRWidgetViewNoDataNoModule::body() const {
  const View text = Text(widgetLocalizedString(message))
                        .font(Font::system(16, tv::fontWeight::Medium, true))
                        .multilineTextAlignment(HAlign::Center)
                        .padding()
                        .tag(QStringLiteral("message"));
  // Without a container nothing else sets the text colour; the theme's rule
  // keeps the message readable on the widget's background. Nor does anything
  // else fill the widget: the flexible frame lets the background cover it all,
  // not just the message's width.
  constexpr double fill = std::numeric_limits<double>::infinity();
  return VStack({Spacer(0), text, Spacer(0)}, HAlign::Center, 0)
      .frame(0, fill, 0, fill, kCenter)
      .foregroundColor(widgetTextColor(*widgetModel.objcShortcut));
}

namespace battery {

tv::Image pictoLaptop() {
  tv::Bundle* main = tv::Bundle::mainBundle();
  QString path = main->pathForResource(QStringLiteral("picto_laptop"), QStringLiteral("svg"));
  // The bundle's own file wins; the picture compiled into the Qt resources is used only when the
  // bundle has none.
  if (path.isEmpty()) path = QStringLiteral(":/battery/picto_laptop.svg");
  tv::Image image;
  QFile file(path);
  // A file that cannot be opened leaves the image empty, and it is still returned, so callers get
  // no error to handle.
  if (file.open(QIODevice::ReadOnly)) image = tv::Image::fromSvgData(file.readAll());
  image.setTemplate(true);
  return image;
}

View YRWidgetViewSmall::body() const {
  // This test comes before any figure is used and rests on the machine type, not on the
  // batteryInstalled field.
  if (!widgetModel.objcShortcut->isItMacbook())
    return YRWidgetViewNoDataNoModule{widgetModel, YRWidgetBatteryModel::noBatteryText()}.body();
  const YRWidgetBatData& d = widgetModel.data;
  // The closing spacer takes the spare height and keeps the five rows at the top. The age uses
  // short units here, unlike in the medium view.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack(
      {padded(YRWidgetViewRow{QStringLiteral("Battery"), d.chargeText()}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Health"), d.healthText()}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Cycle"), d.cycleText()}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Age"), d.ageText(true)}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Energy"), d.energyText()}.body()), Spacer()},
      HAlign::Center, 0));
}

View YRWidgetViewMedium::body() const {
  if (!widgetModel.objcShortcut->isItMacbook())
    return YRWidgetViewNoDataNoModule{widgetModel, YRWidgetBatteryModel::noBatteryText()}.body();
  const YRWidgetBatData& d = widgetModel.data;
  // The first two rows carry gauges, which expect 0 to 100. The health ratio is therefore scaled
  // up here and divided again in the row: 0.8 becomes 80, then 0.8.
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack(
      {padded(YRWidgetViewRowBattery{QStringLiteral("Battery"), d.chargeText(), d.chargePercent()}.body()),
       padded(YRWidgetViewRowHealth{QStringLiteral("Health"), d.healthText(), d.healthRatio() * 100}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Cycle"), d.cycleText()}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Age"), d.ageText(false)}.body()),
       padded(YRWidgetViewRow{QStringLiteral("Energy"), d.energyText()}.body()), Spacer()},
      HAlign::Center, 0));
}

View YRWidgetViewCircleSmall::body() const {
  if (!widgetModel.objcShortcut->isItMacbook())
    return YRWidgetViewNoDataNoModule{widgetModel, YRWidgetBatteryModel::noBatteryText()}.body();
  const YRWidgetBatData& d = widgetModel.data;
  // The ring takes a fraction, so a charge of 57 is passed as 0.57. At 0 the ring gets 0 while the
  // text in its middle reads "-".
  const View ring = ZStack({YRWidgetProgressCircle{d.chargePercent() / 100, 10, false}.body(),
                            Text(d.chargeText()).font(Font::system(24, tv::fontWeight::Medium, true)).tag(
                                QStringLiteral("charge"))})
                        .padding(8, edge::Top);
  const View time = Text(d.timeText())
                        .font(Font::body().withWeight(tv::fontWeight::Medium))
                        .tag(QStringLiteral("time"))
                        .padding(16, edge::Top);
  // The time sits below the ring in the same stack, and the laptop picture goes to the container,
  // not into the stack.
  return YRCommonWidgetSmallCircleViewModifier{widgetModel, pictoLaptop()}.body(VStack({ring, time}, HAlign::Center, 0));
}

}  // namespace battery
