#pragma once
// A rounded level bar (0 to 100 percent) over a faint track. With thresholds
// on, the level turns to the colour object's warning colour above
// `warningValue` and to its alert colour above `alertValue` (fractions of 1,
// strictly greater); without them an optional alert flag shows levels below 10
// in red. Setting an unchanged level does not redraw.
#include "common/kit/VKMColor.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QPointer>

class VKMProgressbar : public tv::View {
  Q_OBJECT
  Q_PROPERTY(float progressValue READ progressValue WRITE setProgressValue)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(bool isProgressHasAlertColor READ isProgressHasAlertColor WRITE setIsProgressHasAlertColor)
  Q_PROPERTY(bool isProgressHasAlertAndWarningColor READ isProgressHasAlertAndWarningColor WRITE
                 setIsProgressHasAlertAndWarningColor)
  Q_PROPERTY(float alertValue READ alertValue WRITE setAlertValue)
  Q_PROPERTY(float warningValue READ warningValue WRITE setWarningValue)
 public:
  explicit VKMProgressbar(QWidget* parent = nullptr);
  explicit VKMProgressbar(const QRectF& frame, QWidget* parent = nullptr);

  Q_INVOKABLE virtual void awakeFromNib() {}

  float progressValue() const { return progressValue_; }
  virtual void setProgressValue(float value);
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  bool isProgressHasAlertColor() const { return isProgressHasAlertColor_; }
  void setIsProgressHasAlertColor(bool on) { isProgressHasAlertColor_ = on; }
  bool isProgressHasAlertAndWarningColor() const { return isProgressHasAlertAndWarningColor_; }
  void setIsProgressHasAlertAndWarningColor(bool on) { isProgressHasAlertAndWarningColor_ = on; }
  float alertValue() const { return alertValue_; }
  void setAlertValue(float value) { alertValue_ = value; }
  float warningValue() const { return warningValue_; }
  void setWarningValue(float value) { warningValue_ = value; }
  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject) { colorObject_ = colorObject; }

  // The colour the level is drawn in, by the rules above.
  QColor fillColor() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  // The track, in every member of the family.
  void drawTrack(tv::Painter& painter) const;
  float progressValue_ = 0;

 private:
  QColor innerColor_;
  bool isProgressHasAlertColor_ = false;
  bool isProgressHasAlertAndWarningColor_ = false;
  float alertValue_ = 0;
  float warningValue_ = 0;
  QPointer<VKMColor> colorObject_;
};
