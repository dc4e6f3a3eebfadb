/*
 * Builds the row's labels and bar once, in the constructor, lays them out with constraints and
 * binds their colours and fonts to the colour object. The inline setters only store the title,
 * figures and formats; nothing shows until updateView writes them, so the owner sets a round of
 * values first and calls it once. The alert and warning values go straight to the bar as well.
 * Subviews that a type lacks stay null, which is why each use of the bar and the range labels is
 * guarded.
 */
#include "common/kit/VKMSensorUnitView.h"

#include "common/kit/YRFormat.h"
#include "common/kit/YRView.h"
#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"

namespace {
constexpr double kLabelHeight = 16;

struct Insets {
  double text;  // bottom of the title and value
  double bar;   // bottom of the bar
};

// The offsets stack the parts without overlap. For type 3 the range labels fill 5 to 21, the
// 10-point bar 21 to 31, and the text starts at 33; for type 2 the bar fills 9 to 19 and the text
// starts at 21.
Insets insetsForType(qint64 type) {
  switch (type) {
    case 2: return {21, 9};
    case 3: return {33, 21};
    default: return {1, 0};
  }
}

VKMTextFieldUnit* label(QWidget* parent, Qt::Alignment alignment, double width) {
  auto* l = new VKMTextFieldUnit(QRectF(0, 0, width, kLabelHeight), parent);
  l->setAlignment(alignment | Qt::AlignVCenter);
  l->setStringValue(QStringLiteral("-"));
  l->show();
  return l;
}

// Edges go by number: 4 is the bottom, 5 the leading and 6 the trailing edge, while `fix` takes 7
// for the width and 8 for the height. Offsets from the bottom and trailing edges are negative,
// because a positive one would push the subview out of the row.
void pin(QWidget* row, QWidget* sub, qint64 edge, double constant) {
  if (tv::LayoutConstraint* c = YRView::edgeConstraint(edge, row, sub, static_cast<float>(constant))) c->setActive(true);
}

void fix(QWidget* sub, qint64 edge, double constant) {
  if (tv::LayoutConstraint* c = YRView::edgeConstraint(edge, sub, static_cast<float>(constant))) c->setActive(true);
}

// Leaves the field alone when the text is unchanged, so a refresh with the same figures causes no
// new write.
void setText(VKMTextFieldUnit* field, const QString& text) {
  if (field && field->stringValue() != text) field->setStringValue(text);
}
}  // namespace

VKMSensorUnitView::VKMSensorUnitView(VKMColor* colorObject, qint64 type, const Style& style, QWidget* parent)
    : tv::View(QRectF(0, 0, 1, 1), parent), style_(style), viewtype_(type), unitHeight_(heightForType(type, style)) {
  colorObject_ = colorObject;
  fix(this, 8, unitHeight_);
  addTheSubviews();
  // Has to come after addTheSubviews: it binds the labels and the bar, and skips those that don't
  // exist yet.
  setColorObject(colorObject);
}

// The child widgets are still alive here, as the QWidget base deletes them only after this body
// has run.
VKMSensorUnitView::~VKMSensorUnitView() { unbindAll(); }

double VKMSensorUnitView::heightForType(qint64 type, const Style& style) {
  switch (type) {
    case 2: return 38;
    case 3: return style.type3Height;
    default: return 16;
  }
}

void VKMSensorUnitView::addTheSubviews() {
  const Insets insets = insetsForType(viewtype_);
  // Without a fixed title width, 150 is only the starting frame; the trailing constraint below
  // then sets the real width.
  textfieldTitle_ = label(this, Qt::AlignLeft, style_.titleWidth > 0 ? style_.titleWidth : 150);
  textfieldTitle_->setLineBreakMode(tv::TextField::LineBreakMode::TruncatingTail);
  pin(this, textfieldTitle_, 5, 8);
  pin(this, textfieldTitle_, 4, -insets.text);
  textfieldcurrentvalue_ = label(this, Qt::AlignRight, style_.valueWidth);
  pin(this, textfieldcurrentvalue_, 6, -8);
  pin(this, textfieldcurrentvalue_, 4, -insets.text);
  fix(textfieldcurrentvalue_, 7, style_.valueWidth);
  if (style_.titleWidth > 0) {
    fix(textfieldTitle_, 7, style_.titleWidth);
  } else {
    // The title may run 10 points into the value's frame, whose text sits right.
    tv::LayoutConstraint::create(textfieldTitle_, tv::LayoutConstraint::Trailing, tv::LayoutConstraint::Equal,
                                 textfieldcurrentvalue_, tv::LayoutConstraint::Leading, 1, 10)
        ->setActive(true);
  }
  if (viewtype_ == 2 || viewtype_ == 3) {
    vkmProgressbar_ = new VKMProgressbar(QRectF(0, 0, 10, 10), this);
    vkmProgressbar_->setIsProgressHasAlertAndWarningColor(true);
    vkmProgressbar_->show();
    pin(this, vkmProgressbar_, 5, 8);
    pin(this, vkmProgressbar_, 6, -8);
    fix(vkmProgressbar_, 8, 10);
    pin(this, vkmProgressbar_, 4, -insets.bar);
  }
  if (viewtype_ == 3) {
    textfieldMinvalue_ = label(this, Qt::AlignLeft, 120);
    pin(this, textfieldMinvalue_, 5, 8);
    pin(this, textfieldMinvalue_, 4, -5);
    fix(textfieldMinvalue_, 7, 120);
    textfieldMaxvalue_ = label(this, Qt::AlignRight, 118);
    pin(this, textfieldMaxvalue_, 6, -8);
    pin(this, textfieldMaxvalue_, 4, -5);
    fix(textfieldMaxvalue_, 7, 118);
  }
}

void VKMSensorUnitView::unbindAll() {
  // The casts give the list one element type. The last two entries are null unless the row is of
  // type 3.
  for (QWidget* l : {static_cast<QWidget*>(textfieldTitle_), static_cast<QWidget*>(textfieldcurrentvalue_),
                     static_cast<QWidget*>(textfieldMinvalue_), static_cast<QWidget*>(textfieldMaxvalue_)})
    if (l) {
      tv::unbind(l, "textColor");
      tv::unbind(l, "font");
    }
  if (vkmProgressbar_) tv::unbind(vkmProgressbar_, "innerColor");
}

void VKMSensorUnitView::setColorObject(VKMColor* colorObject) {
  // Drops the bindings to the previous object before new ones are made; with a null object the row
  // then stays unbound.
  unbindAll();
  colorObject_ = colorObject;
  if (vkmProgressbar_) vkmProgressbar_->setColorObject(colorObject);
  if (!colorObject) return;
  auto follow = [colorObject](QWidget* l, const char* color, const char* font) {
    if (!l) return;
    tv::bind(l, "textColor", colorObject, color);
    tv::bind(l, "font", colorObject, font);
  };
  follow(textfieldTitle_, "windowSecondaryLabelColor", "fontforLeftLabels");
  follow(textfieldcurrentvalue_, "windowLabelColor", "fontforRightLabels");
  follow(textfieldMinvalue_, "windowSecondaryLabelColor", style_.rangeFont);
  follow(textfieldMaxvalue_, "windowSecondaryLabelColor", style_.rangeFont);
  if (vkmProgressbar_) tv::bind(vkmProgressbar_, "innerColor", colorObject, "windowProgressbarColor");
}

void VKMSensorUnitView::setAlertValue(float v) {
  alertValue_ = v;
  if (vkmProgressbar_) vkmProgressbar_->setAlertValue(v);
}

void VKMSensorUnitView::setWarningValue(float v) {
  warningValue_ = v;
  if (vkmProgressbar_) vkmProgressbar_->setWarningValue(v);
}

QString VKMSensorUnitView::format(const QString& f, float value) const {
  return YRFormat::fillFormat(f, {static_cast<double>(value)});
}

void VKMSensorUnitView::updateView() {
  // A null title, one that was never set, gives an empty label in localising rows and "-" in the
  // others. An empty but non-null title is not replaced by "-".
  if (style_.localizesTitle)
    setText(textfieldTitle_, titlename_.isNull() ? QString() : vkm::localizedString(this, titlename_));
  else
    setText(textfieldTitle_, titlename_.isNull() ? QStringLiteral("-") : titlename_);
  // Comparing floats for equality works here because kNoReading is minus 2 to the power 31, which
  // a float holds exactly.
  if (style_.hasNoReadingMark && currentvalue_ == kNoReading) {
    setText(textfieldcurrentvalue_, QStringLiteral("-"));
  } else {
    setText(textfieldcurrentvalue_, format(stringFormat_, currentvalue_));
    const QString tip = format(stringPeakFormat_, peakvalue_);
    if (textfieldcurrentvalue_ && textfieldcurrentvalue_->toolTip() != tip) textfieldcurrentvalue_->setToolTip(tip);
  }
  // Without a maximum (fans whose driver gives none) a bar and a range would
  // say nothing: the row shows the value alone. Nothing clamps the bar.
  const bool ranged = maxvalue_ > 0;
  if (vkmProgressbar_) {
    // `isHidden() == ranged` is true just when the bar is in the wrong state, so setHidden runs
    // only on a change.
    if (vkmProgressbar_->isHidden() == ranged) vkmProgressbar_->setHidden(!ranged);
    // The share of the maximum in percent: 1500 out of 6000 gives 25. The `ranged` test also keeps
    // a zero maximum out of the division.
    if (ranged) vkmProgressbar_->setProgressValue(currentvalue_ / maxvalue_ * 100.0f);
  }
  if (viewtype_ == 3) {
    for (VKMTextFieldUnit* field : {textfieldMinvalue_.data(), textfieldMaxvalue_.data()})
      if (field && field->isHidden() == ranged) field->setHidden(!ranged);
    if (ranged) {
      setText(textfieldMinvalue_, format(stringFormat_, minvalue_));
      setText(textfieldMaxvalue_, format(stringFormat_, maxvalue_));
    }
  }
}
