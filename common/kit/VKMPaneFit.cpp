#include "common/kit/VKMPaneFit.h"

#include "common/kit/KPColorWell.h"
#include "platform/gui/Button.h"
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vkm::pane {
namespace {

// Text laid out at another scale (1.25x) may come out a little wider than it
// measures in points.
constexpr double kSlack = 2;
// The least room kept between a control that grew and the next one.
constexpr double kGap = 6;

double buttonWidth(tv::Button* button) {
  if (button->buttonType() == tv::Button::Type::Switch || button->buttonType() == tv::Button::Type::Radio)
    return button->sizeHint().width() + kSlack;
  // A push button: its title and icon within the bezel's margins (not the
  // style's preferred width, which has a floor of its own).
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle* style = button->style();
  double content = QFontMetricsF(button->font(), button).horizontalAdvance(button->text());
  if (!button->icon().isNull()) content += button->iconSize().width() + 4;
  const double chrome = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button));
  return std::ceil(content + chrome + kSlack);
}

}  // namespace

double requiredWidth(QWidget* control) {
  if (!control) return 0;
  control->ensurePolished();
  if (auto* button = qobject_cast<tv::Button*>(control)) return buttonWidth(button);
  if (auto* popup = qobject_cast<tv::PopUpButton*>(control)) return popup->sizeHint().width() + kSlack;
  if (auto* matrix = qobject_cast<tv::Matrix*>(control)) {
    double cell = 0;
    for (tv::Button* b : matrix->cells()) cell = std::max(cell, requiredWidth(b));
    const qint64 columns = std::max<qint64>(1, matrix->numberOfColumns());
    return double(columns) * cell + double(columns - 1) * matrix->intercellSpacing().width();
  }
  if (auto* well = qobject_cast<KPColorWell*>(control)) return well->intrinsicContentSize().width();
  if (auto* field = qobject_cast<tv::TextField*>(control)) {
    if (field->isEditable()) return 0;
    // The text within the label's insets of 2 points.
    return std::ceil(field->attributedStringWidth() + 4 + kSlack);
  }
  return 0;
}

void fitToContents(QWidget* pane) {
  if (!pane || pane->layout()) return;
  struct Item {
    QWidget* widget;
    QRectF frame;
    double width;  // what it needs, at least its frame's
    double shift = 0;
  };
  std::vector<Item> items;
  double rightmost = 0;
  for (QObject* child : pane->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    const QRectF f = tv::View::frameOf(w);
    rightmost = std::max(rightmost, f.right());
    items.push_back({w, f, std::max(f.width(), requiredWidth(w))});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.frame.x() < b.frame.x(); });
  bool changed = false;
  double right = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    Item& c = items[i];
    // Pushed by anything that stood wholly to its left, in any row.
    for (size_t j = 0; j < i; ++j) {
      const Item& d = items[j];
      if (d.frame.right() > c.frame.x() + 0.5) continue;
      const double grown = d.frame.x() + d.shift + d.width;
      if (grown <= d.frame.right() + 0.01) {
        c.shift = std::max(c.shift, d.shift);
        continue;
      }
      const double gap = std::min(kGap, c.frame.x() - d.frame.right());
      c.shift = std::max({c.shift, d.shift, grown + gap - c.frame.x()});
    }
    right = std::max(right, c.frame.x() + c.shift + c.width);
    if (c.shift > 0 || c.width > c.frame.width()) changed = true;
  }
  if (!changed) return;
  for (const Item& c : items) {
    if (c.shift <= 0 && c.width <= c.frame.width()) continue;
    const QRectF to(c.frame.x() + c.shift, c.frame.y(), c.width, c.frame.height());
    if (auto* matrix = qobject_cast<tv::Matrix*>(c.widget)) {
      const qint64 columns = std::max<qint64>(1, matrix->numberOfColumns());
      tv::View::setFrameOf(matrix, to);
      const double cell = (c.width - double(columns - 1) * matrix->intercellSpacing().width()) / double(columns);
      matrix->setCellSize(QSizeF(cell, matrix->cellSize().height()));
    } else {
      tv::View::setFrameOf(c.widget, to);
    }
  }
  // The pane keeps the margin it had on the right.
  const double margin = std::clamp(double(pane->width()) - rightmost, 8.0, 20.0);
  const int width = int(std::ceil(right + margin));
  if (width > pane->width()) pane->resize(width, pane->height());
}

}  // namespace vkm::pane
