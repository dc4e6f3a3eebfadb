/*
 * Builds the battery labels, bars and graph of a panel and turns the module's data map into their
 * texts and values. buildBlock and finishBuild make the widgets, and awakeFromNib then binds their
 * colours and subscribes to the settings. Every updateFields rewrites the labels through small
 * text functions, which read modelData themselves and mostly answer with a dash when their key is
 * missing. A settings notification stores its value in a member before anything is redrawn, so the
 * text functions find it there.
 */
#include "modules/battery/VKMStatusbarPanelBATTERY.h"

#include "common/kit/VKMPanelLabels.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "platform/bundle/Binding.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {
const QString kDash = QStringLiteral("-");

// The bars sit between the caption and the value of their row.
constexpr double kValueX = 218, kValueWidth = 40;
// The bars stand in the gap between the two texts: captions run from 12 to 192, a bar starts at
// 194 and is at most 20 wide, so it ends at 214, four points before the value column.
constexpr double kBarX = 194;
// One bar every 5 points, the newest 4 points wide at the right edge: a width
// of 5n + 4 shows it whole.
constexpr double kGraphWidth = 254, kGraphX = 8;
}  // namespace

VKMStatusbarPanelBATTERY::VKMStatusbarPanelBATTERY(QWidget* parent, double top)
    : VKMBlockPanel(parent, top, kNoGraphRoom) {
  resize(static_cast<int>(kWidth), 120);
}

// The observers hold a raw pointer to this panel, so they go before anything else is taken down.
// The bars are child widgets and outlive this body, which is why their colour bindings can still
// be undone here.
VKMStatusbarPanelBATTERY::~VKMStatusbarPanelBATTERY() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  if (progressbarBattery) {
    tv::unbind(progressbarBattery, "innerColor");
    tv::unbind(progressbarBattery, "borderColor");
  }
  if (progressbarHealth) tv::unbind(progressbarHealth, "innerColor");
}

tv::TextField* VKMStatusbarPanelBATTERY::caption(QWidget* parent, const QString& key, const QRectF& frame) const {
  auto* c = VKMPanelLabels::makeLabel(parent, frame, colorObject, false, Qt::AlignLeft);
  c->setStringValue(VKMLoc(key));
  return c;
}

tv::TextField* VKMStatusbarPanelBATTERY::value(QWidget* parent, const QRectF& frame) const {
  auto* v = VKMPanelLabels::makeLabel(parent, frame, colorObject, true, Qt::AlignRight);
  // The dash stands until the first updateFields finds data for the field.
  v->setStringValue(kDash);
  return v;
}

// The set fills rows 0 to 6: two rows with a bar, then the five plain figures. A caller asking for
// more rows gets the rest empty for its own labels.
QWidget* VKMStatusbarPanelBATTERY::buildBlock(VKMColor* colors, int rows) {
  // Must come before the first caption or value call, since both pass colorObject on to the label
  // they make.
  colorObject = colors;
  QWidget* block = makeBlock(rows);

  // Charge and health: the status line as the caption, the bar, the figure.
  batteryLabel = caption(block, QStringLiteral("Battery"), QRectF(12, rowY(0), kBarX - 14, kRow));
  // The offsets line the two bars up in their rows: 4 plus half of 10 puts this one's middle 9
  // points below the row's top, 6 plus half of 5 puts the health bar's at 8.5.
  progressbarBattery = new VKMBatteryBar(QRectF(kBarX, rowY(0) + 4, 20, 10), block);
  batteryValueLabel = value(block, QRectF(kValueX, rowY(0), kValueWidth, kRow));
  healthLabel = caption(block, QStringLiteral("Health"), QRectF(12, rowY(1), kBarX - 14, kRow));
  progressbarHealth = new VKMMiniProgressbar(QRectF(kBarX, rowY(1) + 6, 18, 5), block);
  healthValueLabel = value(block, QRectF(kValueX, rowY(1), kValueWidth, kRow));

  // Pairs each caption key with the address of the member that receives its value label, so the
  // order of this table is the order on screen.
  const std::pair<const char*, tv::TextField**> figures[] = {
      {"Power", &powerLabel}, {"Temperature", &temperatureValueLabel},    {"Cycle Count", &cycleCountLabel},
      {"Age", &ageLabel},     {"Last Charge", &lastChargeTimeValueLabel},
  };
  for (int i = 0; i < 5; ++i) {
    tv::TextField* c = caption(block, QString::fromLatin1(figures[i].first), QRectF(12, rowY(2 + i), 120, kRow));
    // The other captions in this loop stay reachable through the block alone; this one is also
    // kept as an outlet.
    if (figures[i].second == &lastChargeTimeValueLabel) lastChargeTimeLabel = c;
    *figures[i].second = value(block, QRectF(130, rowY(2 + i), 128, kRow));
  }
  return block;
}

void VKMStatusbarPanelBATTERY::finishBuild(VKMColor* colors, VKMGraphDataSource* history) {
  // With 254 points, 5 * 50 + 4, exactly 50 bars fit, the newest one whole.
  batGraph = new VKMGraphBar(QRectF(kGraphX, 5, kGraphWidth, kGraphHeight), this);
  batGraph->setColorObject(colors);
  batGraph->setGraphObject(history);
  placeGraph(batGraph);
}

// Run this after buildBlock and finishBuild: each part is skipped when its widget or the colour
// object is null, and nothing here makes up for it later.
void VKMStatusbarPanelBATTERY::awakeFromNib() {
  if (batGraph) {
    batGraph->awakeFromNib();
    batGraph->setMaxValue(100);  // a full charge fills the graph's height
  }
  if (colorObject) {
    if (progressbarBattery) {
      tv::bind(progressbarBattery, "innerColor", colorObject, "windowProgressbarColor");
      tv::bind(progressbarBattery, "borderColor", colorObject, "windowSecondaryLabelColor");
    }
    if (progressbarHealth) tv::bind(progressbarHealth, "innerColor", colorObject, "windowProgressbarColor");
  }
  registerNotification();
  if (progressbarBattery) progressbarBattery->setIsProgressHasAlertColor(true);
  if (progressbarHealth) progressbarHealth->setIsProgressHasAlertColor(true);
}

// Every observer is registered under this panel's pointer, the key with which the destructor
// removes them all in one call.
void VKMStatusbarPanelBATTERY::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bat::kTemperatureUnitChanged,
                     [this](const tv::Notification& n) { temperatureUnitChanged(n); });
  center.addObserver(this, bat::kShowGraph, [this](const tv::Notification& n) { showBATGraphDidChanged(n); });
  center.addObserver(this, bat::kHealthType, [this](const tv::Notification& n) { healthTypeDidChanged(n); });
}

// A settings change rewrites the fields at once, whether the panel shows or not.
void VKMStatusbarPanelBATTERY::temperatureUnitChanged(const tv::Notification& n) {
  // Stored at once while the rewrite waits its turn on the main queue, so after two quick changes
  // both rewrites show the latest unit.
  temperatureunit_ = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this] { updateFields(); });
}

void VKMStatusbarPanelBATTERY::healthTypeDidChanged(const tv::Notification& n) {
  isHealthFromProfiler_ = n.object.toLongLong() != 0;
  tv::dispatch::mainAsync(this, [this] { updateFields(); });
}

void VKMStatusbarPanelBATTERY::showBATGraphDidChanged(const tv::Notification& n) {
  showGraph(n.object.toLongLong() != 0);
}

// The map passed in must be the current modelData: the cycle count, age and charge bar come from
// it, but the text functions below fetch modelData again. Cycle count and age keep their old text
// when their key is missing, while the other labels are always rewritten.
void VKMStatusbarPanelBATTERY::writeFieldsButLastCharge(const QVariantMap& data) {
  const auto setLabelText = &VKMPanelLabels::setLabelText;
  if (const auto it = data.constFind(bat::kCycleCount); it != data.cend())
    setLabelText(cycleCountLabel, QString::number(it->toLongLong()));
  // The type check keeps a value that is no YRDateComponents from being read as an empty age.
  if (const auto it = data.constFind(bat::kAge); it != data.cend() && it->canConvert<YRDateComponents>())
    setLabelText(ageLabel, stringAgeFromComponent(it->value<YRDateComponents>()));
  setLabelText(powerLabel, stringPowerWatt());
  // A missing charge empties the bar, while batteryValueString shows a dash for it.
  if (progressbarBattery)
    progressbarBattery->setProgressValue(float(data.value(bat::kCurrentCapacity2, 0).toLongLong()));
  if (progressbarHealth) progressbarHealth->setProgressValue(float(healthValue()));
  setLabelText(healthValueLabel, healthValueString());
  setLabelText(healthLabel, healthString());
  setLabelText(batteryValueLabel, batteryValueString());
  setLabelText(batteryLabel, batteryString());
  setLabelText(temperatureValueLabel, stringTemperature());
}

// Touches the labels alone; the bars and the graph keep what they last drew. Cycle count and age
// then stay at the dash until data with their keys arrives.
void VKMStatusbarPanelBATTERY::clearView() {
  for (tv::TextField* label : {ageLabel, cycleCountLabel, powerLabel, healthValueLabel, healthLabel, batteryValueLabel,
                               batteryLabel, temperatureValueLabel, lastChargeTimeValueLabel})
    if (label) label->setStringValue(QStringLiteral("-"));
}

double VKMStatusbarPanelBATTERY::sampleSpacing() const {
  return VKMModuleControllerBATTERY::modelSpacing(VKMBlockPanel::sampleSpacing());
}

void VKMStatusbarPanelBATTERY::updateFields() {
  writeFieldsButLastCharge(modelData());
  VKMPanelLabels::setLabelText(lastChargeTimeValueLabel, lastTimeValueString());
}

QString VKMStatusbarPanelBATTERY::stringTemperature() const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(bat::kTemperature);
  if (it == data.cend()) return kDash;
  // The model counts in hundredths of a degree Celsius: 2950 gives 29.5 °C, or 29.5 * 9 / 5 + 32 =
  // 85.1 °F.
  const double celsius = double(it->toLongLong()) / 100.0;
  if (temperatureunit_ == 1) return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.1f °C")), {celsius});
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.1f °F")), {celciusToFarenheit(celsius)});
}

QString VKMStatusbarPanelBATTERY::stringPowerWatt() const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(bat::kAmperage);
  if (it == data.cend()) return kDash;
  const double amperage = it->toDouble();
  // A negative current means the battery is being drained. Both factors are in thousandths, so
  // 12000 and -1500 give 12 * -1.5 = -18, shown as 18.0 Watts once fabs has dropped the sign.
  if (amperage < 0) {
    const double watts = std::fabs(data.value(bat::kVoltage).toDouble() / 1000.0 * (amperage / 1000.0));
    return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.1f Watts")), {watts});
  }
  // With no drain there is no wattage to show, just whether an adapter is connected.
  return data.value(bat::kExternalConnected).toBool() ? VKMLoc(QStringLiteral("Power Adapter")) : kDash;
}

// Gives a whole percentage of at most 100, from the profiler's figure or from the two capacities,
// as the setting says. Missing data gives 0, which leaves the health bar empty.
double VKMStatusbarPanelBATTERY::healthValue() const {
  const QVariantMap data = modelData();
  if (isHealthFromProfiler_) {
    const auto it = data.constFind(bat::kSystemProfilerHealth);
    if (it == data.cend()) return 0;
    return std::min(100.0, std::ceil(it->toDouble()));
  }
  const auto max = data.constFind(bat::kMaxCapacity);
  const auto design = data.constFind(bat::kDesignCapacity);
  if (max == data.cend() || design == data.cend()) return 0;
  // A design capacity of 0 says nothing; it must not become an endless ratio.
  if (design->toDouble() <= 0) return 0;
  // Rounds up and then caps: 4210 of 5000 is 84.2 and becomes 85, 5100 of 5000 is 102 and becomes
  // 100. Multiplying before dividing matters, because 0.07 * 100 comes out slightly above 7 in
  // floating point and ceil would turn it into 8.
  return std::min(100.0, std::ceil(max->toDouble() * 100.0 / design->toDouble()));
}

QString VKMStatusbarPanelBATTERY::healthValueString() const {
  const double health = healthValue();
  if (health == -1) return kDash;
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%0.0f%%")), {health});
}

QString VKMStatusbarPanelBATTERY::healthString() const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(bat::kCondition);
  if (it == data.cend()) return kDash;
  // Where the profiler gives the health the condition is not shown; elsewhere
  // the kernel's health word, translated.
  if (!profilerOffered_) profilerOffered_ = VKMModuleHealthModelBATTERY::isProfilerAvailable();
  const QString word = it->toString();
  // The || binds tighter than the ?:, so either an available profiler or an empty word leaves the
  // condition blank. What counts is whether the machine offers a profiler, not whether the health
  // setting uses it.
  const QString condition = *profilerOffered_ || word.isEmpty() ? QString() : VKMLoc(word);
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("Health: %@")), {condition});
}

QString VKMStatusbarPanelBATTERY::batteryValueString() const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(bat::kCurrentCapacity2);
  if (it == data.cend()) return kDash;
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%@%%")), {it->toLongLong()});
}

// Chooses the status line by power source. A time below one minute counts as no estimate, so that
// case, like a full battery on the adapter, falls through to the plain word.
QString VKMStatusbarPanelBATTERY::batteryString() const {
  const QVariantMap data = modelData();
  const auto external = data.constFind(bat::kExternalConnected);
  if (external == data.cend()) return kDash;
  if (external->toBool()) {
    if (!data.value(bat::kFullyCharged).toBool() && data.value(bat::kTimeToFull).toLongLong() >= 1)
      return YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery: %@ Until Full")), {timeToFullString()});
  } else if (data.value(bat::kTimeToEmpty).toLongLong() >= 1) {
    return YRFormat::fillFormat(VKMLoc(QStringLiteral("Battery: %@ Remaining")), {remainingTimeString()});
  }
  return VKMLoc(QStringLiteral("Battery"));
}

QString VKMStatusbarPanelBATTERY::minutesString(const QString& key) const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(key);
  if (it == data.cend()) return kDash;
  const qint64 minutes = it->toLongLong();
  // 125 minutes become 2:05; the padding keeps the 5 from reading as 2:5.
  return YRFormat::fillFormat(QStringLiteral("%d:%02d"), {minutes / 60, minutes % 60});
}

QString VKMStatusbarPanelBATTERY::remainingTimeString() const { return minutesString(bat::kTimeToEmpty); }

QString VKMStatusbarPanelBATTERY::timeToFullString() const { return minutesString(bat::kTimeToFull); }

QString VKMStatusbarPanelBATTERY::lastTimeValueString() const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(bat::kLastChargeDate);
  if (it == data.cend()) return kDash;
  const double since = tv::Clock::current().now() - double(it->toDateTime().toMSecsSinceEpoch()) / 1000.0;
  // Whole seconds, split into hours and the minutes left over: 7500 gives h = 2 and m = 5, so
  // "2h05m ago", and 3600 gives "1h ago". Hours are not folded into days, so three days read as
  // 72h.
  const qint64 s = static_cast<qint64>(std::trunc(since));
  const qint64 totalMinutes = s / 60;
  const qint64 m = totalMinutes % 60;
  const qint64 h = s / 3600;
  // Counts, not amounts: filled without the locale.
  const QLocale c = QLocale::c();
  if (m > 0 || h > 0) {
    if (h == 0) return YRFormat::fillFormat(c, VKMLoc(QStringLiteral("%dm ago")), {m});
    if (m == 0) return YRFormat::fillFormat(c, VKMLoc(QStringLiteral("%dh ago")), {h});
    return YRFormat::fillFormat(c, VKMLoc(QStringLiteral("%dh%02dm ago")), {h, m});
  }
  // Reached under one minute or for a future date. 45 seconds leave r = 45; a date ahead of the
  // clock makes every part zero or negative, so it ends at the dash.
  const qint64 r = s - 60 * totalMinutes;
  if (r > 0) return YRFormat::fillFormat(c, VKMLoc(QStringLiteral("%ds ago")), {r});
  return kDash;  // now, or a date in the future
}

QString VKMStatusbarPanelBATTERY::stringAgeFromComponent(const YRDateComponents& age) const {
  return age.stringBatteryAge([this](const QString& key) { return VKMLoc(key); });
}
