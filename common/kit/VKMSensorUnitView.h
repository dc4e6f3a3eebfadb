#pragma once
// One row of the sensor and fan panels, built in code: a title and a value on
// one line and, by type, a progress bar (types 2 and 3) and the range's ends
// below it (type 3); without a maximum (a fan whose driver gives none) the
// bar and the range are hidden. The owning panel sets the figures and
// formats; the row only writes them. The temperature and fans modules each derive their row
// class from it with their own measures (`Style`).
#include "common/kit/VKMColor.h"
#include "common/kit/VKMProgressbar.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "platform/gui/View.h"

#include <QPointer>
#include <QString>

class VKMSensorUnitView : public tv::View {
  Q_OBJECT
 public:
  // What a sensor without a reading shows as its current value: "-".
  static constexpr float kNoReading = -2147483648.0f;

  struct Style {
    double type3Height;       // 48 for sensors, 52 for fans
    double titleWidth;        // 0: the title runs up to 10 points into the value's frame
    double valueWidth;
    const char* rangeFont;    // font of the range labels, a colour-object property
    bool localizesTitle;      // fans: the title through the module's table
    bool hasNoReadingMark;    // sensors: kNoReading shows "-"
  };

  // initWithColorObject:forType:
  VKMSensorUnitView(VKMColor* colorObject, qint64 type, const Style& style, QWidget* parent = nullptr);
  ~VKMSensorUnitView() override;

  // The row's height for its type: 16, 38, or the style's type-3 height.
  static double heightForType(qint64 type, const Style& style);
  void updateView();

  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject);
  QString titlename() const { return titlename_; }
  void setTitlename(const QString& name) { titlename_ = name; }
  float currentvalue() const { return currentvalue_; }
  void setCurrentvalue(float v) { currentvalue_ = v; }
  float peakvalue() const { return peakvalue_; }
  void setPeakvalue(float v) { peakvalue_ = v; }
  float minvalue() const { return minvalue_; }
  void setMinvalue(float v) { minvalue_ = v; }
  float maxvalue() const { return maxvalue_; }
  void setMaxvalue(float v) { maxvalue_ = v; }
  QString stringFormat() const { return stringFormat_; }
  void setStringFormat(const QString& f) { stringFormat_ = f; }
  QString stringPeakFormat() const { return stringPeakFormat_; }
  void setStringPeakFormat(const QString& f) { stringPeakFormat_ = f; }
  float alertValue() const { return alertValue_; }
  void setAlertValue(float v);
  float warningValue() const { return warningValue_; }
  void setWarningValue(float v);
  qint64 viewtype() const { return viewtype_; }
  double unitHeight() const { return unitHeight_; }

  VKMTextFieldUnit* textfieldTitle() const { return textfieldTitle_; }
  VKMTextFieldUnit* textfieldcurrentvalue() const { return textfieldcurrentvalue_; }
  VKMTextFieldUnit* textfieldMinvalue() const { return textfieldMinvalue_; }
  VKMTextFieldUnit* textfieldMaxvalue() const { return textfieldMaxvalue_; }
  VKMProgressbar* vkmProgressbar() const { return vkmProgressbar_; }

 private:
  void addTheSubviews();
  void unbindAll();
  QString format(const QString& format, float value) const;

  Style style_;
  qint64 viewtype_;
  double unitHeight_;
  QPointer<VKMColor> colorObject_;
  QPointer<VKMTextFieldUnit> textfieldTitle_, textfieldcurrentvalue_, textfieldMinvalue_, textfieldMaxvalue_;
  QPointer<VKMProgressbar> vkmProgressbar_;
  QString titlename_;
  float currentvalue_ = 0;
  float peakvalue_ = 0;
  float minvalue_ = 0;
  float maxvalue_ = 0;
  QString stringFormat_;
  QString stringPeakFormat_;
  float alertValue_ = 0;
  float warningValue_ = 0;
};
