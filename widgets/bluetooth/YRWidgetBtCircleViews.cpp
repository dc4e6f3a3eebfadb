// The Bluetooth circle widget: which devices it shows and its rings.
#include "widgets/bluetooth/YRWidgetBtModel.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace {

// Shown when devices exist but the selection yields none of them.
const QString kPleaseSelect = QStringLiteral("Please select the devices to be shown");

// The first row whose address equals the identifier (absent equals absent).
const YRWidgetBtData* rowFor(const QList<YRWidgetBtData>& rows, const std::optional<QString>& identifier) {
  // The result points into the given list, so it is valid only while that list lives unchanged. If
  // two rows share an address, the first wins.
  for (const YRWidgetBtData& d : rows)
    if (d.address == identifier) return &d;
  return nullptr;
}

View ring(const YRWidgetBtData& d, double width) {
  // progress() runs on a scale of 100 and the ring takes a fraction, so a level of 57 becomes
  // 0.57.
  return YRWidgetProgressCircle{d.progress() / 100.0, width, false}.body();
}

}  // namespace

// Tries the first chosen device, then the first row of the model. A chosen device that is no
// longer listed thus gives way to another one, and the result is empty only when the model has no
// rows.
std::optional<YRWidgetBtData> YRWidgetViewCircleSmall::firstSelectedDevice() const {
  const QList<YRWidgetBtData>& rows = widgetModel.data;
  std::optional<QString> chosen;
  if (configuration && configuration->btdevice && !configuration->btdevice->isEmpty())
    chosen = configuration->btdevice->front().identifier;
  // Without a choice the identifier is absent too, and matches a row without
  // an address, as a chosen device without an identifier would.
  if (const YRWidgetBtData* d = rowFor(rows, chosen)) return *d;
  if (rows.isEmpty()) return std::nullopt;
  return rows.front();
}

QList<YRWidgetBtData> YRWidgetViewCircleMedium::selectedDevices() const {
  // No list at all means nothing was ever chosen, so the model's default devices appear. A list
  // that is present but empty falls through, returns nothing and leads to the prompt in body().
  if (!configuration || !configuration->btdevice) return widgetModel.devicesForDisplay(kDefaultUnits);
  QList<YRWidgetBtData> out;
  for (const BluetoothDevices& chosen : *configuration->btdevice) {
    // The limit counts devices found, not choices read, so a choice without a matching row takes
    // up no place.
    if (out.size() >= kMaxUnits) break;
    // Devices come out in the order chosen, not in the model's order, and unmatched ones are
    // skipped silently.
    if (const YRWidgetBtData* d = rowFor(widgetModel.data, chosen.identifier)) out.append(*d);
  }
  return out;
}

View YRWidgetViewCircleSmall::body() const {
  const std::optional<YRWidgetBtData> device = firstSelectedDevice();
  if (!device) return ZStack({YRWidgetViewNoData{widgetModel, kYRWidgetBtNoDevices}.body()});
  const View level = Text(device->batteryText())
                         .font(Font::system(24, tv::fontWeight::Medium, true))
                         .tag(QStringLiteral("circle.level"));
  const View overlay = ZStack({ring(*device, 10), level}).padding();
  // The device's own glyph goes to the container as its badge, while the ring and level form the
  // content.
  return ZStack({YRCommonWidgetSmallCircleViewModifier{widgetModel, YRWidgetBtGlyph(widgetModel, *device)}.body(
      VStack({overlay}, HAlign::Center, 0))});
}

View YRWidgetViewCircleUnit::body() const {
  const View glyph = ImageView(icon).resizableAspectFit().frame(24, 24).opacity(0.7).tag(QStringLiteral("unit.icon"));
  const View overlay = ZStack({ring(widgetData, 6), glyph}).padding(12, edge::Horizontal);
  const View level = Text(widgetData.batteryText())
                         .font(Font::system(16, tv::fontWeight::Medium, true))
                         .tag(QStringLiteral("unit.level"))
                         .padding(12, edge::Top);
  // The fixed width of 80 keeps units equally wide whatever their level text, and the two outer
  // spacers centre the content vertically.
  return VStack({Spacer(0), overlay, level, Spacer(0)}, HAlign::Center, 0)
      .frame(80, std::nullopt)
      .tag(QStringLiteral("unit"));
}

View YRWidgetViewCircleMedium::body() const {
  const QList<YRWidgetBtData> devices = selectedDevices();
  // The message tells two cases apart: no devices in the model, or devices there but none matched
  // by the selection.
  if (devices.isEmpty())
    return ZStack(
        {YRWidgetViewNoData{widgetModel, widgetModel.data.isEmpty() ? kYRWidgetBtNoDevices : kPleaseSelect}.body()});
  std::vector<View> units;
  for (const YRWidgetBtData& d : devices) units.push_back(YRWidgetViewCircleUnit{d, YRWidgetBtGlyph(widgetModel, d)}.body());
  // The last spacer takes the remaining width, so fewer units line up from the leading edge
  // instead of being centred.
  units.push_back(Spacer(0));
  return ZStack({YRCommonWidgetSmallViewModifier{widgetModel}.body(HStack(std::move(units), VAlign::Center, 0))});
}
