/*
 * Keeps the memory item in the menu bar in step with settings and readings. Each notification
 * handler stores its value in a field and redraws from it, and a refresh calls updateView
 * directly. Drawing reads those fields together with modelData, so text, gauge, colour and tooltip
 * describe one display choice. A change of text or parts ends in resizeView, which lays the parts
 * out again.
 */
#include "modules/memory/VKMStatusbarviewMEM.h"

#include "common/kit/YRFormat.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarviewMEM)

static_assert(mem::kSubItemText == VKMGaugeStatusbarview::kSubItemText &&
              mem::kSubItemGauge == VKMGaugeStatusbarview::kSubItemGauge &&
              mem::kSubItemName == VKMGaugeStatusbarview::kSubItemName);

VKMStatusbarviewMEM::VKMStatusbarviewMEM(QWidget* parent) : VKMGaugeStatusbarview(parent) {}

void VKMStatusbarviewMEM::awakeFromNib() {
  awakeParts(QStringLiteral("mem"));
  registerNotification();
}

void VKMStatusbarviewMEM::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, mem::kMenuBarType, [this](const tv::Notification& n) { menuBarInfoDisplayDidChange(n); });
  center.addObserver(this, mem::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  center.addObserver(this, mem::kMenuBarText, [this](const tv::Notification& n) { menuBarUnitTextDidChange(n); });
  center.addObserver(this, mem::kIconSubItemsChanged,
                     [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
}

void VKMStatusbarviewMEM::menuBarInfoDisplayDidChange(const tv::Notification& n) {
  textInfoDisplayed_ = n.object.toLongLong();
  updateView();
}

void VKMStatusbarviewMEM::menuBarGaugeDidChange(const tv::Notification& n) {
  // The posted value counts from 0 and the gauge's types from 1, so tag 0 becomes type 1.
  if (gaugeView()) gaugeView()->setGaugeDefinedType(static_cast<int>(n.object.toLongLong() + 1));
  updateView();
  resizeView();
}

void VKMStatusbarviewMEM::menuBarUnitTextDidChange(const tv::Notification& n) {
  textUnitType_ = n.object.toLongLong();
  if (percentageLabel()) percentageLabel()->setTextUnitType(textUnitType_);
  updateView();
}

void VKMStatusbarviewMEM::iconSubItemsDidChanged(const tv::Notification& n) {
  // Read before the hop: the block carries the number, not a reference to the notification.
  const qint64 mask = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this, mask] {
    iconsSubItemsGeneral_ = mask;
    showParts(mask);
    updateFields();
    resizeView();
  });
}

float VKMStatusbarviewMEM::percTodisplay() const { return mem::percentFor(textInfoDisplayed_, modelData()); }

QString VKMStatusbarviewMEM::floatToPercentageString(float percentage) {
  return YRFormat::floatToPercentageString(percentage);
}

void VKMStatusbarviewMEM::updateView() {
  // A hidden view skips the drawing, but the handlers have already stored their values for the
  // next update.
  if (isHidden()) return;
  updateFields();
  updateMemBox();
  updateTooltip();
}

void VKMStatusbarviewMEM::updateFields() {
  VKMMenuBarText* label = percentageLabel();
  if (!label) return;
  if (textUnitType_ == mem::kTextNone) {
    label->setTextString(QStringLiteral(""));
    resizeView();
    return;
  }
  QString text;
  if (textUnitType_ == mem::kTextPercentage)
    text = floatToPercentageString(percTodisplay());
  else if (textUnitType_ == mem::kTextBytes)
    text = YRFormat::doubleCapacityToString(mem::amountFor(textInfoDisplayed_, modelData()));
  else
    return;
  // An unchanged text costs no resize.
  if (text != label->textString()) {
    label->setTextString(text);
    resizeView();
  }
}

void VKMStatusbarviewMEM::updateMemBox() {
  if (gaugeView()) gaugeView()->setCurrentValue(percTodisplay());
  // Runs even without a gauge, because it also colours the text and the name.
  updateGaugeColor();
}

void VKMStatusbarviewMEM::updateGaugeColor() {
  VKMColor* colors = colorObject();
  const QColor label = applyStatusLabelColor(colors, percentageLabel(), label3LettersContainer());
  const qint64 choice = textInfoDisplayed_;
  // Above 7 the gauge keeps its last colour; the labels are already coloured by now.
  if (choice > 7 || !gaugeView()) return;
  const float p = percTodisplay();
  // Available and free memory warn when low, the others when high.
  bool alert = false, warning = false;
  // Alert is tested first below, so it wins where both hold: at 4 both are true, at 5 only the
  // warning is, at 10 neither.
  if (choice == 2) {
    alert = p < 5;
    warning = p < 10;
  } else if (choice == 4 || choice == 5) {
    alert = p < 5;
    warning = p < 15;
  } else {
    // The limits themselves don't count: 80 gives no warning, 85 warns, 95 alerts.
    alert = p > 90;
    warning = p > 80;
  }
  // The label colour is the fallback, also when there is no colour object.
  QColor inner = label;
  if (colors && alert)
    inner = colors->alertColor();
  else if (colors && warning)
    inner = colors->warningColor();
  gaugeView()->setInnerColor(inner);
}

// Only an item without text gets a tooltip; otherwise the empty tip clears an earlier one.
void VKMStatusbarviewMEM::updateTooltip() {
  QString tip;
  if (textUnitType_ == mem::kTextNone) {
    const qint64 choice = textInfoDisplayed_;
    const bool known = choice >= 0 && choice <= 7;
    tip = QStringLiteral("%1: %2").arg(VKMLoc(mem::labelKeyFor(choice)),
                                       floatToPercentageString(known ? percTodisplay() : 0.0f));
  }
  if (tip != toolTip()) setToolTip(tip);
}

void VKMStatusbarviewMEM::resizeView() {
  // The mask is 0 until the first sub-items notification arrives.
  layOutPartsWithGaps(iconsSubItemsGeneral_);
}
