/*
 * Composes the battery glyph from the model data and shows it in a view. The constructor prepares
 * the template images; image() then picks the horizontal or vertical layout, turns the charge into
 * a fill length and lets build() choose the glyph for the state. The last glyph is kept and
 * composed again only after a change of style, colour, length, state or level frame. The view
 * holds whatever image it is given and recolours it while drawing.
 */
#include "modules/battery/VKMBatteryIcon.h"

#include "common/kit/VKMImageTools.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMBatteryImagesPathsBS.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Color.h"
#include "platform/gui/Painter.h"

#include <QPainter>
#include <cmath>

TV_REGISTER_CLASS(VKMBatteryIconView)

namespace {

using Paths = VKMBatteryImagesPathsBS;

// The systems' red of the low charge bar.
QColor systemRed() { return tv::systemColors::red(); }

}  // namespace

// The templates are made once. The red caps get their colour here because build() uses them as
// they are, whereas the other templates are tinted with batteryColor_ whenever they go into a
// glyph.
VKMBatteryIcon::VKMBatteryIcon() {
  const QColor red = systemRed();
  batteryChargedAndPlugged_ = Paths::iconImageForBackgroundBezierPath(0, 16);
  batteryCharging_ = Paths::iconImageForBackgroundBezierPath(1, 17);
  batteryEmpty_ = Paths::iconImageForBezierPath(3);
  batteryLevelCapBL_ = Paths::iconImageForBezierPath(5);
  batteryLevelCapBM_ = Paths::iconImageForBezierPath(6);
  batteryLevelCapBR_ = Paths::iconImageForBezierPath(7);
  batteryLevelCapRL_ = Paths::iconImageForBezierPath(5, red);
  batteryLevelCapRM_ = Paths::iconImageForBezierPath(6, red);
  batteryLevelCapRR_ = Paths::iconImageForBezierPath(7, red);
  batteryVerticalChargedAndPlugged_ = Paths::iconImageForBackgroundBezierPath(11, 8);
  batteryVerticalCharging_ = Paths::iconImageForBackgroundBezierPath(11, 9);
  batteryVerticalEmpty_ = Paths::iconImageForBezierPath(11);
  batteryVerticalCapBT_ = Paths::iconImageForBezierPath(13);
  batteryVerticalCapBM_ = Paths::iconImageForBezierPath(14);
  batteryVerticalCapBB_ = Paths::iconImageForBezierPath(15);
  batteryVerticalCapRT_ = Paths::iconImageForBezierPath(13, red);
  batteryVerticalCapRM_ = Paths::iconImageForBezierPath(14, red);
  batteryVerticalCapRB_ = Paths::iconImageForBezierPath(15, red);
}

// Stale equals no state that stateFor returns, so the next image() is sure to compose a new glyph.
void VKMBatteryIcon::setBatteryStyle(qint64 style) {
  batteryStyle_ = style;
  iconStatus_ = Stale;
}

void VKMBatteryIcon::setBatteryColor(const QColor& color) {
  batteryColor_ = color;
  iconStatus_ = Stale;
}

// The charge picks a step k from 3 to 16 instead of scaling evenly: 5 to 27 all give 4, 50 gives 8
// and anything above 94 gives 16. Below 3 the result is a plain 3, without the scaling and
// rounding up applied to k.
float VKMBatteryIcon::horizontalLength(qint64 c) {
  if (c < 3) return 3;
  int k = 16;
  if (c <= 4)
    k = 3;
  else if (c <= 27)
    k = 4;
  else if (c <= 33)
    k = 5;
  else if (c <= 40)
    k = 6;
  else if (c <= 47)
    k = 7;
  else if (c <= 54)
    k = 8;
  else if (c <= 59)
    k = 9;
  else if (c <= 64)
    k = 10;
  else if (c <= 70)
    k = 11;
  else if (c <= 79)
    k = 12;
  else if (c <= 84)
    k = 13;
  else if (c <= 89)
    k = 14;
  else if (c <= 94)
    k = 15;
  return std::ceil(2.0f * (kBsCoeff * static_cast<float>(k)));
}

// Coarser than the horizontal steps: 41 to 54 is one length, 12, where the horizontal glyph has
// two. A charge of 50 gives 12, and 95 or more gives 24.
float VKMBatteryIcon::verticalLength(qint64 c) {
  if (c < 3) return 3;
  if (c <= 27) return 6;
  if (c <= 33) return 8;
  if (c <= 40) return 10;
  if (c <= 54) return 12;
  if (c <= 59) return 14;
  if (c <= 64) return 16;
  if (c <= 79) return 18;
  if (c <= 89) return 20;
  if (c <= 94) return 22;
  return 24;
}

float VKMBatteryIcon::lengthForCurrentCapacity() const {
  return horizontalLength(modelData().value(bat::kCurrentCapacity2).toLongLong());
}

float VKMBatteryIcon::lengthForVerticalCurrentCapacity() const {
  return verticalLength(modelData().value(bat::kCurrentCapacity2).toLongLong());
}

// External power is looked at first, so a plugged battery at 5 is never Low. On battery 15 is Low
// and 16 is Normal. Missing entries read as false and 0, which makes empty data Low.
VKMBatteryIcon::State VKMBatteryIcon::stateFor(const QVariantMap& data) {
  if (data.value(bat::kExternalConnected).toBool())
    return data.value(bat::kTimeToFull).toLongLong() == 0 ? PluggedAndCharged : Charging;
  return data.value(bat::kCurrentCapacity2).toLongLong() < 16 ? Low : Normal;
}

VKMBatteryIcon::Answer VKMBatteryIcon::image() {
  // The answer has to be stored, because build() hands image_.image back when nothing has changed.
  image_ = batteryStyle_ != 0 ? imageVertical() : imageHorizontal();
  return image_;
}

VKMBatteryIcon::Answer VKMBatteryIcon::imageHorizontal() {
  const float length = lengthForCurrentCapacity();
  return build(false, length, QRectF(4, 0.5, length, 27));
}

VKMBatteryIcon::Answer VKMBatteryIcon::imageVertical() {
  const float length = lengthForVerticalCurrentCapacity();
  return build(true, length, QRectF(1, 4, 22, length));
}

VKMBatteryIcon::Answer VKMBatteryIcon::build(bool vertical, float length, const QRectF& frame) {
  // A new length forces a rebuild in the plugged states too, although their glyphs do not show it.
  // Exact comparison works since the lengths come from fixed steps.
  if (length != previousLength_) iconStatus_ = Stale;
  previousLength_ = length;
  const State state = stateFor(modelData());
  // Only these two states draw a level, so only they compare and remember its frame.
  if ((state == Normal || state == Low) && frame != oldGlyphRect_) {
    oldGlyphRect_ = frame;
    iconStatus_ = Stale;
  }
  // The second value tells the caller whether the image is new: 0 for the kept one, 1 for one just
  // composed.
  if (iconStatus_ == state) return {image_.image, 0};
  iconStatus_ = state;
  const QColor& c = batteryColor_;
  tv::Image glyph;
  switch (state) {
    case PluggedAndCharged:
      glyph = VKMImageTools::tintedImageWithColor(vertical ? batteryVerticalChargedAndPlugged_ : batteryChargedAndPlugged_, c);
      break;
    case Charging:
      glyph = VKMImageTools::tintedImageWithColor(vertical ? batteryVerticalCharging_ : batteryCharging_, c);
      break;
    case Normal:
    case Low: {
      const bool low = state == Low;
      const tv::Image base =
          VKMImageTools::tintedImageWithColor(vertical ? batteryVerticalEmpty_ : batteryEmpty_, c, vertical ? 0.6f : 0.5f);
      // Red caps skip the tint, so a low level stays red whatever batteryColor_ is.
      const auto cap = [&](const tv::Image& black, const tv::Image& red) {
        return low ? red : VKMImageTools::tintedImageWithColor(black, c);
      };
      if (vertical) {
        glyph = VKMImageTools::composeWithVerticalTreePartImageInRect(
            base, frame, cap(batteryVerticalCapBT_, batteryVerticalCapRT_),
            cap(batteryVerticalCapBM_, batteryVerticalCapRM_), cap(batteryVerticalCapBB_, batteryVerticalCapRB_));
      } else {
        glyph = VKMImageTools::composeWithTreePartImageInRect(base, frame, cap(batteryLevelCapBL_, batteryLevelCapRL_),
                                                              cap(batteryLevelCapBM_, batteryLevelCapRM_),
                                                              cap(batteryLevelCapBR_, batteryLevelCapRR_));
      }
      break;
    }
    case Stale:
      break;
  }
  return {glyph, 1};
}

void VKMBatteryIconView::setImage(const tv::Image& image) {
  image_ = image;
  setNeedsDisplay(true);
}

// An image without a size gives an empty rectangle, and drawRect then draws nothing. Without
// isPostBS_ the image fills the bounds, whatever its proportions. Otherwise it is fitted to the
// width less 4 and centred: bounds of 28 by 22 and a ratio of 2 give 24 by 12 at (2, 5), which the
// last adjustments turn into 26 by 12 at (2, 6). The height is not limited to the bounds.
QRectF VKMBatteryIconView::imageRect() const {
  const QSizeF size = image_.size();
  if (size.width() <= 0 || size.height() <= 0) return {};
  const QRectF b = bounds();
  if (!isPostBS_) return b;
  const float ratio = static_cast<float>(size.width()) / static_cast<float>(size.height());
  const double w = b.width() - 4;
  const double h = w / ratio;
  const double x = (b.width() - w) / 2, y = (b.height() - h) / 2;
  // The smallest rectangle with whole-number edges around it.
  const double left = std::floor(x), bottom = std::floor(y);
  QRectF r(left, bottom, std::ceil(x + w) - left, std::ceil(y + h) - bottom);
  r.setWidth(r.width() + 2);
  r.moveTop(r.top() + 1);
  return r;
}

void VKMBatteryIconView::drawRect(tv::Painter& painter, const QRectF&) {
  const QRectF target = imageRect();
  if (target.isEmpty()) return;
  // Recolouring works in a layer of its own, so only the glyph's pixels take
  // the label colour, never what lies behind the view.
  const double scale = std::max(1.0, painter.pixelScale());
  VKMImageTools::drawRecoloured(painter, bounds().size(), tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1")),
                                layer_, [&](tv::Painter& p) { p.drawImage(image_.bitmap(scale), target); });
}
