#pragma once
// A battery glyph, 19.5 x 9.5 points from the view's origin: an outlined body
// with a nub and a level inside that is 13 points wide when full. A small
// positive charge always shows a 2-point sliver; 0 and -1 (unknown) show none.
// The level takes `innerColor` (the bound theme colour), or red below 11 with
// the alert flag. Setting an unchanged level does not redraw.
#include "platform/gui/View.h"

#include <QColor>

class VKMBatteryBar : public tv::View {
  Q_OBJECT
  Q_PROPERTY(float progressValue READ progressValue WRITE setProgressValue)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
  Q_PROPERTY(bool isProgressHasAlertColor READ isProgressHasAlertColor WRITE setIsProgressHasAlertColor)
 public:
  explicit VKMBatteryBar(QWidget* parent = nullptr);
  explicit VKMBatteryBar(const QRectF& frame, QWidget* parent = nullptr);

  Q_INVOKABLE void awakeFromNib() {}

  float progressValue() const { return progressValue_; }
  void setProgressValue(float value);
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  bool isProgressHasAlertColor() const { return isProgressHasAlertColor_; }
  void setIsProgressHasAlertColor(bool on) { isProgressHasAlertColor_ = on; }
  // The alpha of the alert red (0.9 unless a caller sets another).
  float alertAlpha() const { return alertAlpha_; }
  void setAlertAlpha(float alpha) { alertAlpha_ = alpha; }

  // The width of the level for the current charge.
  float levelWidth() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  float progressValue_ = 0;
  QColor innerColor_;
  QColor borderColor_;
  bool isProgressHasAlertColor_ = false;
  float alertAlpha_ = 0.9f;
};
