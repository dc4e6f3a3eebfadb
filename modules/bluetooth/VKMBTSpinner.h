#pragma once
// The small spinning progress indicator of the device views while a
// connection opens or closes: twelve spokes, 12 x 12 points, the leading
// spoke darkest, turning while it animates. On a dark menu bar (the vibrant
// dark appearance) its spokes are light, elsewhere dark. Hidden when idle.
#include "platform/gui/View.h"

#include <QTimer>

class VKMBTSpinner : public tv::View {
  Q_OBJECT
 public:
  static constexpr double kSize = 12.0;

  explicit VKMBTSpinner(QWidget* parent = nullptr);

  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return timer_.isActive(); }
  bool darkAppearance() const { return dark_; }
  void setDarkAppearance(bool dark);
  // The spokes' colour of the appearance.
  QColor spokeColor() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  QTimer timer_;
  int phase_ = 0;
  bool dark_ = false;
};
