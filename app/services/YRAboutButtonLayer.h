#pragma once
// One mini-icon filled into a shape layer and scaled to its bounds; rebuilt
// from a fresh path at every change of size, so scales never pile up. The
// layer is geometry-flipped, so the y-up glyphs stand upright.
#include "app/services/YRShapeLayer.h"

#include <cstdint>

class YRAboutButtonLayer : public YRShapeLayer {
 public:
  YRAboutButtonLayer();

  int32_t iconPath() const { return iconPath_; }
  // An index without a glyph keeps the path the layer had.
  void setIconPath(int32_t index);
  QColor pathColor() const { return pathColor_; }
  void setPathColor(const QColor& color);
  bool isHorizontalFlipped() const { return isHorizontalFlipped_; }
  void setIsHorizontalFlipped(bool flipped);

  void layoutSublayers() override;

 private:
  int32_t iconPath_ = 0;
  QColor pathColor_;
  bool isHorizontalFlipped_ = false;
};
