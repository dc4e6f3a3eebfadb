/*
 * Shows the battery as a text followed by a glyph and sets its own width to fit them. updateFields
 * writes the texts for the mode in iconstatus_ (0 charge, 1 remaining time, 2 none, 3 both) and
 * ends in resizeView, which places everything from left to right. updateBatteryIcon fetches the
 * picture from the VKMBatteryIcon builder and tints it while the item is highlighted. The builder
 * exists from awakeFromNib on, so methods that can run earlier check for it.
 */
#include "modules/battery/VKMStatusbarviewBATTERY.h"

#include "common/kit/VKMImageTools.h"
#include "common/kit/YRFormat.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"

#include <QFontMetricsF>
#include <cmath>

TV_REGISTER_CLASS(VKMStatusbarviewBATTERY)

VKMStatusbarviewBATTERY::VKMStatusbarviewBATTERY(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMStatusbarviewBATTERY::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  if (batteryIcon) batteryIcon->setIsPostBS(true);
  for (VKMTextFieldBATTERY* field : {percentageTextField.data(), percentageTextFieldSecond.data(),
                                     timeRemainingTextFieldSecond.data()}) {
    if (!field) continue;
    // All texts start hidden; updateFields shows those the current mode needs.
    field->hide();
    field->setProperty("vkmCompactText", true);
  }
  // A tray that squeezes every item into a square shows the glyph there, the texts as its label.
  if (batteryIcon) batteryIcon->setProperty("vkmCompactGauge", true);
  // Made before the observers and the colour binding, since a style or colour that arrives without
  // a builder is stored in the view but never passed on to the builder.
  batteryIconObject_ = std::make_unique<VKMBatteryIcon>();
  registerNotification();
  bindStatusColors(colorObject, {}, "dummyColor", nullptr, QString(), "statusIconColor");
  // The highlight is learnt while painting: the glyph and texts follow on the
  // next turn of the loop, not in the middle of a paint.
  if (colorObject)
    connect(colorObject, &VKMColor::statusItemBackgroundStyleChanged, this, [this] {
      if (!isHidden()) updateBatteryIcon();
    }, Qt::QueuedConnection);
  // Catches up on data that came before the builder existed, which setModelData could not hand
  // over.
  batteryIconObject_->setModelData(modelData());
  if (batteryIcon) batteryIcon->setAlphaValue(0.98);
  if (percentageTextFieldSecond) percentageTextFieldSecond->setFont(tv::systemFont(tv::fontWeight::Medium, 9));
  if (timeRemainingTextFieldSecond) timeRemainingTextFieldSecond->setFont(tv::systemFont(tv::fontWeight::Medium, 8));
}

void VKMStatusbarviewBATTERY::setModelData(const QVariantMap& data) {
  VKMGenericStatusbarview::setModelData(data);
  // The builder is made at wake-up, before the first data arrives.
  if (batteryIconObject_) batteryIconObject_->setModelData(data);
}

void VKMStatusbarviewBATTERY::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bat::kIconStatusChanged, [this](const tv::Notification& n) { iconStatusChanged(n); });
  center.addObserver(this, bat::kShowIconChanged, [this](const tv::Notification& n) { iconShownDidChange(n); });
  center.addObserver(this, bat::kIconType, [this](const tv::Notification& n) { iconTypeDidChange(n); });
}

void VKMStatusbarviewBATTERY::iconStatusChanged(const tv::Notification& n) {
  // The queued rewrite reads the member when it runs, so it shows the latest mode even after
  // several changes.
  iconstatus_ = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this] { updateFields(); });
}

void VKMStatusbarviewBATTERY::iconShownDidChange(const tv::Notification& n) {
  isIconShown_ = n.object.toLongLong() != 0;
  updateView();
}

void VKMStatusbarviewBATTERY::iconTypeDidChange(const tv::Notification& n) {
  icontype_ = n.object.toLongLong();
  // The builder needs the new style before updateView asks it for a picture; resizeView takes the
  // glyph's width from icontype_, so both must hold the same value.
  if (batteryIconObject_) batteryIconObject_->setBatteryStyle(icontype_);
  updateView();
}

// Serves as the target of the colour binding. The value passed in mostly signals a change: the
// glyph takes statusIconColor from the colour object and uses the passed colour only without one.
void VKMStatusbarviewBATTERY::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  setBatteryIconColor(colorObject ? colorObject->statusIconColor() : color);
}

void VKMStatusbarviewBATTERY::setBatteryIconColor(const QColor& color) {
  // Kept here as well as in the builder, because the highlight tint and the choice of opacity read
  // it in updateBatteryIcon.
  batteryIconColor_ = color;
  if (batteryIconObject_) batteryIconObject_->setBatteryColor(color);
  updateBatteryIcon();
}

void VKMStatusbarviewBATTERY::updateView() {
  // A hidden view does no work and keeps its old content until an updateView after it is shown
  // again.
  if (isHidden()) return;
  updateFields();
  updateBatteryIcon();
  updateTooltip();
}

QString VKMStatusbarviewBATTERY::hoursAndMinutes(qint64 minutes) {
  return YRFormat::fillFormat(QStringLiteral("%d:%02d"), {minutes / 60, minutes % 60});
}

QString VKMStatusbarviewBATTERY::percentageString() const {
  const QVariant charge = modelData().value(bat::kCurrentCapacity2);
  // Without a charge the text is empty rather than a dash, so the field shrinks to no width.
  if (!charge.isValid()) return QString();
  return YRFormat::stringByAppendingPercentage(QString::number(charge.toLongLong()));
}

// Brackets tell charging from draining: 95 minutes read "(1:35)" until full on the adapter and
// "1:35" until empty on battery. A full battery or a time below one minute gives an empty text.
QString VKMStatusbarviewBATTERY::remainingTimeString() const {
  const QVariantMap data = modelData();
  if (data.value(bat::kExternalConnected).toBool()) {
    const qint64 toFull = data.value(bat::kTimeToFull).toLongLong();
    if (data.value(bat::kFullyCharged).toBool() || toFull < 1) return QString();
    return QStringLiteral("(") + hoursAndMinutes(toFull) + QStringLiteral(")");
  }
  const qint64 toEmpty = data.value(bat::kTimeToEmpty).toLongLong();
  return toEmpty < 1 ? QString() : hoursAndMinutes(toEmpty);
}

void VKMStatusbarviewBATTERY::setText(VKMTextFieldBATTERY* field, const QString& text) {
  if (field && field->stringValue() != text) field->setStringValue(text);
}

double VKMStatusbarviewBATTERY::fittingWidth(const VKMTextFieldBATTERY* field) const {
  if (!field || field->stringValue().isEmpty()) return 0;
  // Rounded up so that the last glyph is not cut, plus 4 points of room: an advance of 23.2 gives
  // 28.
  return std::ceil(QFontMetricsF(field->font()).horizontalAdvance(field->stringValue())) + 4;
}

void VKMStatusbarviewBATTERY::updateFields() {
  // Fits a field's width to its text and keeps its height. It has to run after setText, as it
  // measures the text the field holds.
  const auto size = [this](VKMTextFieldBATTERY* field) {
    if (!field) return;
    const QRectF f = tv::View::frameOf(field);
    tv::View::setFrameSizeOf(field, QSizeF(fittingWidth(field), f.height()));
  };
  switch (iconstatus_) {
    case 0:
    case 1:
      setText(percentageTextField, iconstatus_ == 0 ? percentageString() : remainingTimeString());
      if (percentageTextField) percentageTextField->show();
      if (percentageTextFieldSecond) percentageTextFieldSecond->hide();
      if (timeRemainingTextFieldSecond) timeRemainingTextFieldSecond->hide();
      break;
    case 2:
      for (VKMTextFieldBATTERY* field : {percentageTextField.data(), percentageTextFieldSecond.data(),
                                         timeRemainingTextFieldSecond.data()}) {
        // Emptied as well as hidden, so the fields measure as zero wide afterwards.
        setText(field, QString());
        if (field) field->hide();
      }
      break;
    case 3:
      if (percentageTextField) percentageTextField->hide();
      setText(percentageTextFieldSecond, percentageString());
      setText(timeRemainingTextFieldSecond, remainingTimeString());
      size(percentageTextFieldSecond);
      size(timeRemainingTextFieldSecond);
      if (percentageTextFieldSecond) percentageTextFieldSecond->show();
      if (timeRemainingTextFieldSecond) timeRemainingTextFieldSecond->show();
      break;
    // An unknown mode leaves texts and visibility as they were; the main field is still measured
    // and placed below.
    default:
      break;
  }
  size(percentageTextField);
  resizeView();
}

void VKMStatusbarviewBATTERY::resizeView() {
  // x is the left edge of the next item and ends up as the view's width. A 28-point text and a
  // glyph of style 0 give 28 + 28 = 56 with no padding.
  double x = paddingLeft_;
  if (iconstatus_ != 3 && percentageTextField) {
    tv::View::setFrameOriginOf(percentageTextField, QPointF(x, tv::View::frameOf(percentageTextField).y()));
    if (iconstatus_ != 2) x += tv::View::frameOf(percentageTextField).width();
  }
  if (iconstatus_ == 3 && percentageTextFieldSecond && timeRemainingTextFieldSecond) {
    const bool hasTime = !timeRemainingTextFieldSecond->stringValue().isEmpty();
    // With no time to show, the charge is the sole line and its y changes from 9 to 5.
    tv::View::setFrameOriginOf(percentageTextFieldSecond, QPointF(x, hasTime ? 9 : 5));
    tv::View::setFrameOriginOf(timeRemainingTextFieldSecond,
                               QPointF(x, tv::View::frameOf(timeRemainingTextFieldSecond).y()));
    // The two lines share one left edge, so the wider one decides where the glyph starts.
    x += std::max(tv::View::frameOf(percentageTextFieldSecond).width(),
                  tv::View::frameOf(timeRemainingTextFieldSecond).width());
  }
  if (batteryIcon) {
    batteryIcon->setHidden(!isIconShown_);
    if (isIconShown_) {
      const QRectF f = tv::View::frameOf(batteryIcon);
      // Style 0 is 28 points wide, any other 16; the step of x below must use the same widths or
      // the view's width would not match the glyph.
      tv::View::setFrameOf(batteryIcon, QRectF(x, f.y(), icontype_ == 0 ? 28 : 16, f.height()));
      x += icontype_ == 0 ? 28 : 16;
    }
  }
  const double width = x + paddingRight_;
  const QRectF frame = tv::View::frameOf(this);
  if (frame.width() != width) tv::View::setFrameSizeOf(this, QSizeF(width, frame.height()));
}

void VKMStatusbarviewBATTERY::applyTextColor() {
  const QColor color = statusTextColor(colorObject);
  for (VKMTextFieldBATTERY* field :
       {percentageTextField.data(), percentageTextFieldSecond.data(), timeRemainingTextFieldSecond.data()})
    if (field && field->textColor() != color) field->setTextColor(color);
}

void VKMStatusbarviewBATTERY::updateBatteryIcon() {
  if (!batteryIconObject_ || !batteryIcon) return;
  const bool highlighted = isStatusHighlighted(colorObject);
  const VKMBatteryIcon::Answer answer = batteryIconObject_->image();
  bool changed = answer.dichange != 0;
  // A flip of the highlight needs a new picture even when the builder reports no change, because
  // the tint is applied here and not by the builder.
  if (highlighted != prevIsHighlighted_) {
    prevIsHighlighted_ = highlighted;
    changed = true;
  }
  tv::Image shown = answer.image;
  if (highlighted) {
    shown = VKMImageTools::tintedImageWithColor(answer.image, batteryIconColor_);
    batteryIcon->setAlphaValue(1.0);
  } else {
    // Exact black is softened to 0.7 opacity; every other colour is drawn in full.
    batteryIcon->setAlphaValue(batteryIconColor_ == QColor(Qt::black) ? 0.7 : 1.0);
  }
  applyTextColor();
  if (isIconShown_) {
    // The null test covers a glyph that was switched off and on again: its picture was dropped
    // below, and the builder may see no change since.
    if (changed || batteryIcon->image().isNull()) batteryIcon->setImage(shown);
  } else if (!batteryIcon->image().isNull()) {
    batteryIcon->setImage(tv::Image());
  }
}

void VKMStatusbarviewBATTERY::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  // Asked on each paint, since the highlight is learnt only then. A change comes back through the
  // queued connection made in awakeFromNib, so no image is swapped during the paint.
  if (colorObject) colorObject->refreshColorForView(this);
}

void VKMStatusbarviewBATTERY::updateTooltip() {
  // Stays empty in the modes with a text, which also removes a tooltip left from mode 2.
  QString tip;
  if (iconstatus_ == 2) {
    tip = YRFormat::fillFormat(QStringLiteral("%@: %@"), {VKMLoc(QStringLiteral("Battery")), percentageString()});
    const QString time = remainingTimeString();
    // The first line goes in as an argument and not as part of the format, so its percent sign is
    // not taken for a placeholder. The result reads like "Battery: 80%" with "(1:35)" below it.
    if (!time.isEmpty()) tip = YRFormat::fillFormat(QStringLiteral("%@\n%@"), {tip, time});
  }
  if (tip != toolTip()) setToolTip(tip);
}
