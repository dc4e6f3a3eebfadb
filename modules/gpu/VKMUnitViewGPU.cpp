/*
 * Builds one GPU row out of five labels and writes a title and two percentages into them. The
 * constructor fixes the height, creates the labels and then binds their colours and fonts; the
 * order matters because setColorObject passes over labels that do not exist yet. Values set on the
 * row stay in its fields until updateView copies them to the labels.
 */
#include "modules/gpu/VKMUnitViewGPU.h"

#include "common/kit/YRFormat.h"
#include "common/kit/YRView.h"
#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"

namespace {
constexpr double kLabelHeight = 16;

// The frame is only a starting size; addTheSubviews places the label through constraints.
VKMTextFieldUnit* label(QWidget* parent, const QString& text, Qt::Alignment alignment, double width) {
  auto* l = new VKMTextFieldUnit(QRectF(0, 0, width, kLabelHeight), parent);
  l->setAlignment(alignment | Qt::AlignVCenter);
  l->setStringValue(text);
  l->show();
  return l;
}

void pin(QWidget* row, QWidget* sub, qint64 edge, float constant) {
  if (tv::LayoutConstraint* c = YRView::edgeConstraint(edge, row, sub, constant)) c->setActive(true);
}

// Constrains a view's own size rather than its place in the row: edge 7 is used here for widths
// and 8 for the row's height.
void fix(QWidget* sub, qint64 edge, float constant) {
  if (tv::LayoutConstraint* c = YRView::edgeConstraint(edge, sub, constant)) c->setActive(true);
}

// Has to list every property that setColorObject binds, or unbindAll would leave a binding behind.
const char* const kBoundKeys[] = {"textColor", "font"};
}  // namespace

VKMUnitViewGPU::VKMUnitViewGPU(VKMColor* colorObject, qint64 type, QWidget* parent)
    : tv::View(QRectF(0, 0, 1, 1), parent), viewtype_(type) {
  colorObject_ = colorObject;
  unitHeight_ = kUnitHeight;
  fix(this, 8, static_cast<float>(unitHeight_));
  addTheSubviews();
  setColorObject(colorObject);
}

VKMUnitViewGPU::~VKMUnitViewGPU() { unbindAll(); }

QString VKMUnitViewGPU::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

void VKMUnitViewGPU::addTheSubviews() {
  const QString dash = QStringLiteral("-");
  textfieldTitle_ = label(this, dash, Qt::AlignLeft, 200);
  textfieldTitle_->setLineBreakMode(tv::TextField::LineBreakMode::TruncatingTail);
  pin(this, textfieldTitle_, 5, 8);
  pin(this, textfieldTitle_, 3, 11);
  // A longer GPU name is cut at the end to stay within 200 points.
  fix(textfieldTitle_, 7, 200);

  textfieldLabel1_ = label(this, VKMLoc(QStringLiteral("Memory")), Qt::AlignLeft, 140);
  textfieldLabel2_ = label(this, VKMLoc(QStringLiteral("Processor")), Qt::AlignLeft, 140);
  textfieldValue1_ = label(this, dash, Qt::AlignRight, 100);
  textfieldValue2_ = label(this, dash, Qt::AlignRight, 100);
  // Each label is 16 high, so the title at 11 ends at 27 and the two lines cover 29 to 45 and 45
  // to 61, inside the row's 64 points.
  const float tops[] = {29, 45};
  VKMTextFieldUnit* labels[] = {textfieldLabel1_, textfieldLabel2_};
  VKMTextFieldUnit* values[] = {textfieldValue1_, textfieldValue2_};
  for (int i = 0; i < 2; ++i) {
    pin(this, labels[i], 5, 8);
    pin(this, labels[i], 3, tops[i]);
    fix(labels[i], 7, 140);
    pin(this, values[i], 6, -8);
    pin(this, values[i], 3, tops[i]);
  }
}

// Also runs from the constructor before anything is bound, so unbinding a label without a binding
// must stay harmless.
void VKMUnitViewGPU::unbindAll() {
  for (QWidget* l : {static_cast<QWidget*>(textfieldTitle_), static_cast<QWidget*>(textfieldLabel1_),
                     static_cast<QWidget*>(textfieldLabel2_), static_cast<QWidget*>(textfieldValue1_),
                     static_cast<QWidget*>(textfieldValue2_)})
    if (l)
      for (const char* key : kBoundKeys) tv::unbind(l, key);
}

// Old bindings go first so that a label never follows two objects. A null object leaves the labels
// unbound.
void VKMUnitViewGPU::setColorObject(VKMColor* colorObject) {
  unbindAll();
  colorObject_ = colorObject;
  if (!colorObject) return;
  auto follow = [colorObject](QWidget* l, const char* color, const char* font) {
    if (!l) return;
    tv::bind(l, "textColor", colorObject, color);
    tv::bind(l, "font", colorObject, font);
  };
  follow(textfieldTitle_, "windowTertiaryLabelColor", "fontforGPULabels");
  follow(textfieldLabel1_, "windowSecondaryLabelColor", "fontforLeftLabels");
  follow(textfieldLabel2_, "windowSecondaryLabelColor", "fontforLeftLabels");
  follow(textfieldValue1_, "windowLabelColor", "fontforRightLabels");
  follow(textfieldValue2_, "windowLabelColor", "fontforRightLabels");
}

// Only exactly -1 counts as missing; 0 gives "0%". A value of 62.5 becomes "62%" and 63.5 becomes
// "64%".
QString VKMUnitViewGPU::valueText(float value) {
  // Figures as the system writes them, not in the user's locale, rounded as
  // the menu bar rounds the same value (halves to even).
  return value == -1 ? QStringLiteral("-") : YRFormat::fillFormat(QLocale::c(), QStringLiteral("%.0f%%"), {double(value)});
}

void VKMUnitViewGPU::updateView() {
  if (textfieldTitle_) textfieldTitle_->setStringValue(titlename_.isEmpty() ? QStringLiteral("-") : titlename_);
  auto set = [](VKMTextFieldUnit* field, const QString& text) {
    // A label is written only when its text differs.
    if (field && field->stringValue() != text) field->setStringValue(text);
  };
  set(textfieldValue1_, valueText(value1_));
  set(textfieldValue2_, valueText(value2_));
}
