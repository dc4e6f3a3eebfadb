#pragma once
// A device's glyph in its menu-bar item: the glyph of its icon type tinted
// with `btIconColor`, then painted over in the named colour "VKLevel1"
// (source-atop) inside a layer of its own, so the glyph ends in that colour
// and nothing behind the view is touched.
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QImage>

class VKMBlueToothDeviceIconView : public tv::View {
  Q_OBJECT
 public:
  explicit VKMBlueToothDeviceIconView(QWidget* parent = nullptr);

  qint64 iconIdentifier() const { return iconIdentifier_; }
  // A new type drops the tinted glyph and takes that type's glyph.
  void setIconIdentifier(qint64 type);
  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);
  QColor btIconColor() const { return btIconColor_; }
  // The same colour again (by value) with a tinted glyph does nothing.
  void setBtIconColor(const QColor& color);
  tv::Image coloredImage() const { return coloredImage_; }

  // Where the glyph goes in `bounds` (y up) for an image of `size`: as wide as
  // the view, the image's aspect, centred vertically, whole points, moved by
  // (+1, +1); empty for an image without width or height.
  static QRectF glyphRect(const QRectF& bounds, const QSizeF& size);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  qint64 iconIdentifier_ = -1;
  tv::Image image_;
  QColor btIconColor_;
  tv::Image coloredImage_;
  QImage layer_;
};
