#pragma once
// The application's pictogram, drawn centred in the view and tinted with the
// menu-bar text colour ("VKLevel1").
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QImage>

class VKMDefaultIconView : public tv::View {
  Q_OBJECT
 public:
  explicit VKMDefaultIconView(const QRectF& frame, QWidget* parent = nullptr);

  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);
  bool isPostBS() const { return isPostBS_; }
  void setIsPostBS(bool postBS);
  // The rectangle the image is drawn in: 2 points in from either side, at the
  // image's aspect ratio, centred 1 point low, widened to whole points.
  QRectF imageRect() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  tv::Image image_;
  bool isPostBS_ = true;
  QImage layer_;  // the tinted pictogram is composed here, apart from what lies under it
};
