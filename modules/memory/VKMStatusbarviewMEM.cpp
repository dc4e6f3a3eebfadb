#include "modules/memory/VKMStatusbarviewMEM.h"

#include "common/kit/YRFormat.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarviewMEM)

VKMStatusbarviewMEM::VKMStatusbarviewMEM(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

VKMStatusbarviewMEM::~VKMStatusbarviewMEM() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  unbindStatusColors({gaugeView_}, "dummyColor");
}

void VKMStatusbarviewMEM::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject_, {gaugeView_}, "dummyColor", label3LettersContainer_, QStringLiteral("mem"));
  if (gaugeView_) gaugeView_->setGaugeDefinedType(2);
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
  if (gaugeView_) gaugeView_->setGaugeDefinedType(static_cast<int>(n.object.toLongLong() + 1));
  updateView();
  resizeView();
}

void VKMStatusbarviewMEM::menuBarUnitTextDidChange(const tv::Notification& n) {
  textUnitType_ = n.object.toLongLong();
  if (percentageLabel_) percentageLabel_->setTextUnitType(textUnitType_);
  updateView();
}

void VKMStatusbarviewMEM::iconSubItemsDidChanged(const tv::Notification& n) {
  const qint64 mask = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this, mask] {
    iconsSubItemsGeneral_ = mask;
    showSubItems(mask, {{label3LettersContainer_, mem::kSubItemName},
                        {gaugeView_, mem::kSubItemGauge},
                        {percentageLabel_, mem::kSubItemText}});
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewMEM::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  updateGaugeColor();
}

float VKMStatusbarviewMEM::percTodisplay() const { return mem::percentFor(textInfoDisplayed_, modelData()); }

QString VKMStatusbarviewMEM::floatToPercentageString(float percentage) {
  return YRFormat::floatToPercentageString(percentage);
}

void VKMStatusbarviewMEM::updateView() {
  if (isHidden()) return;
  updateFields();
  updateMemBox();
  updateTooltip();
}

void VKMStatusbarviewMEM::updateFields() {
  if (!percentageLabel_) return;
  if (textUnitType_ == mem::kTextNone) {
    percentageLabel_->setTextString(QStringLiteral(""));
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
  if (text != percentageLabel_->textString()) {
    percentageLabel_->setTextString(text);
    resizeView();
  }
}

void VKMStatusbarviewMEM::updateMemBox() {
  if (gaugeView_) gaugeView_->setCurrentValue(percTodisplay());
  updateGaugeColor();
}

void VKMStatusbarviewMEM::updateGaugeColor() {
  const QColor label = applyStatusLabelColor(colorObject_, percentageLabel_, label3LettersContainer_);
  const qint64 choice = textInfoDisplayed_;
  if (choice > 7 || !gaugeView_) return;
  const float p = percTodisplay();
  // Available and free memory warn when low, the others when high.
  bool alert = false, warning = false;
  if (choice == 2) {
    alert = p < 5;
    warning = p < 10;
  } else if (choice == 4 || choice == 5) {
    alert = p < 5;
    warning = p < 15;
  } else {
    alert = p > 90;
    warning = p > 80;
  }
  QColor inner = label;
  if (colorObject_ && alert)
    inner = colorObject_->alertColor();
  else if (colorObject_ && warning)
    inner = colorObject_->warningColor();
  gaugeView_->setInnerColor(inner);
}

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
  const qint64 mask = iconsSubItemsGeneral_;
  layOutRow(paddingLeft_,
            {{percentageLabel_, mask & mem::kSubItemText}, {label3LettersContainer_, mask & mem::kSubItemName},
             gaugePart(gaugeView_, mask & mem::kSubItemGauge)},
            paddingRight_);
}

void VKMStatusbarviewMEM::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject_) colorObject_->refreshColorForView(this);
}
