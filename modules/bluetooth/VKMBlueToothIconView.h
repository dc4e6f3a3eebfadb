#pragma once
// The Bluetooth glyph of the menu-bar item: the status-bar rune tinted with
// `btIconColor`, then painted over in the named colour "VKLevel1"
// (source-atop, in a layer of its own), so the glyph always ends in that
// colour and what lies behind it is left alone.
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QImage>

class VKMBlueToothIconView : public tv::View {
  Q_OBJECT
 public:
  explicit VKMBlueToothIconView(QWidget* parent = nullptr);
  void awakeFromNib();

  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);
  QColor btIconColor() const { return btIconColor_; }
  void setBtIconColor(const QColor& color);
  tv::Image coloredImage() const { return coloredImage_; }

  // Where the glyph is drawn in `bounds` for an image of `size`; empty when
  // the image has no width or height.
  static QRectF glyphRect(const QRectF& bounds, const QSizeF& size);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  tv::Image image_;
  QColor btIconColor_;
  tv::Image coloredImage_;
  QImage layer_;
};
