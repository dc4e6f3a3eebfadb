#pragma once
// The plain level bar without thresholds: the level in `innerColor`, or in red
// below 10 when the alert flag is set. Setting an unchanged level does not redraw.
#include "platform/gui/View.h"

#include <QColor>

class VKMMiniProgressbar : public tv::View {
  Q_OBJECT
  Q_PROPERTY(float progressValue READ progressValue WRITE setProgressValue)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(bool isProgressHasAlertColor READ isProgressHasAlertColor WRITE setIsProgressHasAlertColor)
 public:
  explicit VKMMiniProgressbar(QWidget* parent = nullptr);
  explicit VKMMiniProgressbar(const QRectF& frame, QWidget* parent = nullptr);

  Q_INVOKABLE void awakeFromNib() {}

  float progressValue() const { return progressValue_; }
  void setProgressValue(float value);
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  bool isProgressHasAlertColor() const { return isProgressHasAlertColor_; }
  void setIsProgressHasAlertColor(bool on) { isProgressHasAlertColor_ = on; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  float progressValue_ = 0;
  QColor innerColor_;
  bool isProgressHasAlertColor_ = false;
};
