/*
 * Turns the disk model's figures into the menu-bar item's text, gauge, gauge colour and tool tip,
 * following display settings that arrive as notifications. awakeFromNib prepares the sub-views and
 * then subscribes; each observer keeps or forwards one setting and refreshes what depends on it.
 * Values flow from updateView through percTodisplayisPerc to the label and gauge, while resizeView
 * lays out the row when a part's width or presence may have changed.
 */
#include "modules/disk/VKMStatusbarviewDISK.h"

#include "common/kit/YRFormat.h"
#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

#include <QCoreApplication>
#include <QEvent>

TV_REGISTER_CLASS(VKMStatusbarviewDISK)

VKMStatusbarviewDISK::VKMStatusbarviewDISK(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMStatusbarviewDISK::awakeFromNib() {
  // "dummyColor" is the name of this class's Q_PROPERTY, whose setter recolours the arrows and the
  // gauge; the two names have to stay the same.
  bindStatusColors(colorObject, {gaugeView}, "dummyColor", label3LettersContainer, QStringLiteral("dsk"));
  // Type 2 is what a posted gauge tag of 1 would give; it holds until kMenuBarGaugeType arrives.
  if (gaugeView) gaugeView->setGaugeDefinedType(2);
  if (activityView) activityView->setIndicatorShape(0);
  registerNotification();
}

void VKMStatusbarviewDISK::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, disk::kMenuBarType, [this](const tv::Notification& n) {
    textInfoDisplayed_ = n.object.toLongLong();
    updateView();
    // Sent separately because updateView does nothing for a hidden view, while a tray's tool tip
    // still has to follow the new figure.
    trayToolTipChanged();
  });
  center.addObserver(this, disk::kMenuBarText, [this](const tv::Notification& n) {
    textUnitType_ = n.object.toLongLong();
    // A capacity is as wide as its text; the other forms keep their rule.
    if (percentageLabel) percentageLabel->setTextUnitType(textUnitType_ == 1 ? 4 : textUnitType_);
    updateView();
    trayToolTipChanged();
  });
  center.addObserver(this, disk::kMenuBarGaugeType, [this](const tv::Notification& n) {
    // Posted tags lie one below the gauge's type numbers: tag 0 selects type 1.
    if (gaugeView) gaugeView->setGaugeDefinedType(static_cast<int>(n.object.toLongLong() + 1));
    updateView();
    resizeView();
  });
  center.addObserver(this, disk::kIconSubItemsChanged, [this](const tv::Notification& n) {
    // The mask is copied out because the queued block runs after this handler has returned, when n
    // may be gone.
    const qint64 mask = n.object.toLongLong();
    tv::dispatch::mainAsync(this, [this, mask] {
      iconsSubItemsGeneral_ = mask;
      showSubItems(mask, {{label3LettersContainer, disk::kSubItemName},
                          {gaugeView, disk::kSubItemGauge},
                          {percentageLabel, disk::kSubItemText},
                          {activityView, disk::kSubItemActivity}});
      updateFields();
      // updateFields lays out only when the text differs, so a part switched on or off needs this
      // call of its own.
      resizeView();
    });
  });
  center.addObserver(this, disk::kActivityIndStyle, [this](const tv::Notification& n) {
    setIndicatorShape(n.object.toLongLong());
    resizeView();
  });
  center.addObserver(this, disk::kArrowColorRead, [this](const tv::Notification& n) {
    if (activityView) activityView->setUpArrowColor(n.object.value<QColor>());
  });
  center.addObserver(this, disk::kArrowColorWrite, [this](const tv::Notification& n) {
    if (activityView) activityView->setDownArrowColor(n.object.value<QColor>());
  });
  center.addObserver(this, disk::kActivityIndColoringStyle, [this](const tv::Notification& n) {
    const qint64 style = n.object.toLongLong();
    // Any other style leaves the arrows' colour mode as it was.
    if (!activityView || (style != 0 && style != 1)) return;
    // 0: the label colour at the activity's strength; 1: the read and write colours.
    const int mode = style == 0 ? 3 : 2;
    activityView->setIsUsingColoredUPArrow(mode);
    activityView->setIsUsingColoredDOWNArrow(mode);
  });
}

// Gives the drawn arrows and discActivityObject the same shape, so the two stay in step.
void VKMStatusbarviewDISK::setIndicatorShape(qint64 shape) {
  indicatorShape_ = shape;
  if (activityView) activityView->setIndicatorShape(static_cast<int>(shape));
  if (discActivityObject) discActivityObject->setIndicatorShape(shape);
}

void VKMStatusbarviewDISK::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  if (activityView) activityView->setUpDownIconColor(color);
  updateGaugeColor();
}

// Picks the figure by textInfoDisplayed_ and divides it by the volume's size on request. With a
// size of 500, 365 busy and 150 available, figure 0 gives 135 or 0.27, figure 1 gives 365 or 0.73,
// and figure 2 gives 150 or 0.30.
float VKMStatusbarviewDISK::percTodisplayisPerc(bool isPerc) const {
  const QVariantMap data = modelData();
  const float storage = data.value(disk::kSelectedStorage).toFloat();
  const float busy = data.value(disk::kSelectedBusy).toFloat();
  float figure = 0;
  float base = storage;
  switch (textInfoDisplayed_) {
    case 0: figure = storage - busy; break;
    case 1: figure = busy; break;
    case 2: figure = data.value(disk::kSelectedAvailable).toFloat(); break;
    // An unlisted figure stays 0, and the base of 1 makes its fraction 0 as well.
    default: base = 1; break;
  }
  if (!isPerc) return figure;
  // Before a volume is known its size reads as 0, which gives a fraction of 0 instead of a
  // division by zero.
  return base == 0 ? 0.0f : figure / base;
}

QString VKMStatusbarviewDISK::floatToPercentageString(float fraction) {
  return YRFormat::floatToPercentageString(fraction * 100.0f);
}

void VKMStatusbarviewDISK::updateView() {
  // isHidden looks at the view itself, so a shown view inside an unseen parent still refreshes.
  if (isHidden()) return;
  updateFields();
  updateDSKBox();
  updateTooltip();
}

void VKMStatusbarviewDISK::updateFields() {
  if (!percentageLabel) return;
  QString text;
  if (textUnitType_ == 0)
    text = floatToPercentageString(percTodisplayisPerc(true));
  else if (textUnitType_ == 1)
    text = YRFormat::doubleCapacityDiskToString(percTodisplayisPerc(false));
  else if (textUnitType_ == disk::kMenuBarTextNone) {
    percentageLabel->setTextString(QStringLiteral(""));
    resizeView();
    return;
  } else {
    // An unlisted unit keeps the text already there.
    return;
  }
  // An unchanged text costs no layout.
  if (text != percentageLabel->textString()) {
    percentageLabel->setTextString(text);
    resizeView();
  }
}

void VKMStatusbarviewDISK::updateDSKBox() {
  // The fill follows the chosen figure and so can differ from the colour's basis: with free space
  // chosen and 73% used, the gauge stands at 27.
  if (gaugeView) gaugeView->setCurrentValue(percTodisplayisPerc(true) * 100.0f);
  updateGaugeColor();
}

void VKMStatusbarviewDISK::updateGaugeColor() {
  const QColor label = applyStatusLabelColor(colorObject, percentageLabel, label3LettersContainer);
  if (!gaugeView) return;
  // Coloured by how full the volume is, whatever figure is shown; the
  // fraction is a float, the thresholds doubles.
  const QVariantMap data = modelData();
  const float storage = data.value(disk::kSelectedStorage).toFloat();
  const float used = storage == 0 ? 0.0f : data.value(disk::kSelectedBusy).toFloat() / storage;
  QColor inner = label;
  // The higher level is tested first, or 0.95 would already stop at the warning. The widening to
  // double decides the edges: 90 of 100 is slightly below 0.9 as a float and only warns, while 80
  // of 100 is slightly above 0.8 and warns too.
  if (colorObject && static_cast<double>(used) > 0.9)
    inner = colorObject->alertColor();
  else if (colorObject && static_cast<double>(used) > 0.8)
    inner = colorObject->warningColor();
  gaugeView->setInnerColor(inner);
}

void VKMStatusbarviewDISK::updateTooltip() {
  QString tip;
  // Only an item without text needs the value in its tool tip; with text shown, the tip stays
  // empty and clears an earlier one.
  if (textUnitType_ == disk::kMenuBarTextNone) {
    QString label;
    if (textInfoDisplayed_ == 0)
      label = VKMLoc(QStringLiteral("Capacity Free"));
    else if (textInfoDisplayed_ == 1)
      label = VKMLoc(QStringLiteral("Capacity Used"));
    else if (textInfoDisplayed_ == 2)
      label = VKMLoc(QStringLiteral("Capacity Free + Purgeable"));
    tip = YRFormat::fillFormat(QStringLiteral("%@: %@"), {label, floatToPercentageString(percTodisplayisPerc(true))});
  }
  // setToolTip sends a ToolTipChange event, so an equal text is not set again.
  if (tip != toolTip()) setToolTip(tip);
}

QString VKMStatusbarviewDISK::trayToolTip() const {
  // With the text switched off the value is still given here, as a percentage.
  const QString value = textUnitType_ == 1 ? YRFormat::doubleCapacityDiskToString(percTodisplayisPerc(false))
                                           : floatToPercentageString(percTodisplayisPerc(true));
  static const char* const kNamed[] = {"%@ free", "%@ used", "%@ free + purgeable"};
  // This range check has to precede the use of textInfoDisplayed_ as an index into the three
  // names.
  if (textInfoDisplayed_ < 0 || textInfoDisplayed_ > 2) return value;
  return YRFormat::fillFormat(VKMLoc(QString::fromLatin1(kNamed[textInfoDisplayed_])), {value});
}

void VKMStatusbarviewDISK::trayToolTipChanged() {
  // Free and free + purgeable draw alike on Linux: the item's tool tip,
  // made again when its pixels change, learns of a new figure from this.
  QEvent changed(QEvent::ToolTipChange);
  QCoreApplication::sendEvent(this, &changed);
}

void VKMStatusbarviewDISK::resizeView() {
  ++layoutCount_;
  const qint64 mask = iconsSubItemsGeneral_;
  // The list order is the order on screen, and each part's flag comes from the last mask applied,
  // so the row agrees with what showSubItems was told.
  layOutRow(0, {{activityView, mask & disk::kSubItemActivity}, {percentageLabel, mask & disk::kSubItemText},
                {label3LettersContainer, mask & disk::kSubItemName}, gaugePart(gaugeView, mask & disk::kSubItemGauge)});
}

void VKMStatusbarviewDISK::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject) colorObject->refreshColorForView(this);
}
