/*
 * Colours, shows and lays out the parts of a module's menu-bar row. The colour side comes in two
 * kinds: lasting bindings to a colour object, which the view records so that they can be undone,
 * and static helpers that work out a faded text colour at each draw. The row side first hides
 * views by a bit mask, then places the shown ones from left to right and resizes the view to fit.
 */
#include "common/modules/VKMGenericStatusbarview.h"

#include "common/kit/VKMColor.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"
#include "platform/core/NotificationCenter.h"

VKMGenericStatusbarview::VKMGenericStatusbarview(QWidget* parent) : tv::View(parent) {}

VKMGenericStatusbarview::~VKMGenericStatusbarview() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  unbindStatusColors();
}

QString VKMGenericStatusbarview::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

// Without colours nothing is bound, yet the name view still gets its text and a null colour
// object. The gauges are appended to those already recorded, while the label property replaces the
// earlier one, so unbindStatusColors belongs before a second call.
void VKMGenericStatusbarview::bindStatusColors(VKMColor* colors, std::initializer_list<QObject*> gauges,
                                               const char* labelColorProperty, VKMModuleNameStatusBarView* name,
                                               const QString& nameKey, const char* colorKey) {
  if (colors) {
    for (QObject* gauge : gauges) {
      if (!gauge) continue;
      tv::bind(gauge, "outerColor", colors, "statusQuarternaryLabelColor");
      boundGauges_.append(gauge);
    }
    tv::bind(this, labelColorProperty, colors, colorKey);
    boundLabelProperty_ = labelColorProperty;
  }
  if (name) {
    name->setColorObject(colors);
    name->setThreeLetterName(VKMLoc(nameKey));
  }
}

void VKMGenericStatusbarview::unbindStatusColors() {
  // A gauge destroyed since it was bound reads as null here and is skipped.
  for (const QPointer<QObject>& gauge : std::as_const(boundGauges_))
    if (gauge) tv::unbind(gauge, "outerColor");
  boundGauges_.clear();
  if (!boundLabelProperty_.isEmpty()) tv::unbind(this, boundLabelProperty_.constData());
  boundLabelProperty_.clear();
}

bool VKMGenericStatusbarview::isStatusHighlighted(const VKMColor* colors) {
  return colors && colors->statusItemBackgroundStyle() != 0;
}

double VKMGenericStatusbarview::statusTextAlpha(const VKMColor* colors) {
  return isStatusHighlighted(colors) ? 0.95 : 1.0;
}

// The fade multiplies the colour's own alpha: a label colour at 0.8 becomes 0.76 over a
// highlighted background.
QColor VKMGenericStatusbarview::statusTextColor(const VKMColor* colors) {
  QColor color = colors ? colors->statusLabelColor() : QColor();
  if (color.isValid()) color.setAlphaF(static_cast<float>(color.alphaF() * statusTextAlpha(colors)));
  return color;
}

// The text gets the faded colour, but the returned one is unfaded, so a caller drawing with it has
// to apply statusTextAlpha itself.
QColor VKMGenericStatusbarview::applyStatusLabelColor(const VKMColor* colors, VKMMenuBarText* text, tv::View* name) {
  if (text) text->setTextColor(statusTextColor(colors));
  if (name) name->setAlphaValue(statusTextAlpha(colors));
  return colors ? colors->statusLabelColor() : QColor();
}

// With mask 5, views with bits 1 and 4 are shown and one with bit 2 is hidden.
void VKMGenericStatusbarview::showSubItems(qint64 mask, std::initializer_list<SubItem> items) {
  for (const SubItem& item : items)
    if (item.view) item.view->setHidden(!(mask & item.bit));
}

// For example, from left 2 a gauge 10 wide (1 before, 1 after) stands at 3 and a text 20 wide at
// 14; with right 3 the view becomes 37 wide.
double VKMGenericStatusbarview::layOutRow(double left, std::initializer_list<RowPart> parts, double right) {
  double x = left;
  for (const RowPart& part : parts) {
    if (!part.view || !(part.shown || part.keepsPlace)) continue;
    const QRectF frame = tv::View::frameOf(part.view);
    if (!part.shown) {
      tv::View::setFrameOriginOf(part.view, QPointF(x, frame.y()));
      continue;
    }
    x += part.before;
    tv::View::setFrameOriginOf(part.view, QPointF(x, frame.y()));
    x += frame.width() + part.after;
  }
  const double width = x + right;
  tv::View::setFrameSizeOf(this, QSizeF(width, height()));
  return width;
}
