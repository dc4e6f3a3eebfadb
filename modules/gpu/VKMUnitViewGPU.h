/*
 * Declares a row widget that keeps a title and two percentages and shows them in labels it creates
 * itself. The setters only store, so a caller sets what has changed and then calls updateView
 * once. The labels and the colour object are held through QPointers, which turn null if the object
 * is destroyed elsewhere.
 */
#pragma once
// One row of the GPU panels: the GPU's name, then its video memory in use and
// its utilisation, each "-" while unknown. Laid out by constraints only.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "platform/gui/View.h"

#include <QPointer>

class VKMUnitViewGPU : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QString titlename READ titlename WRITE setTitlename)
  Q_PROPERTY(float value1 READ value1 WRITE setValue1)
  Q_PROPERTY(float value2 READ value2 WRITE setValue2)
  Q_PROPERTY(QString stringFormat READ stringFormat WRITE setStringFormat)
 public:
  // The panel multiplies this by its number of rows to get its own height, and the constructor
  // constrains the row to the same figure, so the two have to stay equal.
  static constexpr double kUnitHeight = 64;

  // initWithColorObject:forType:
  VKMUnitViewGPU(VKMColor* colorObject, qint64 type, QWidget* parent = nullptr);
  ~VKMUnitViewGPU() override;

  // Run by the constructor. Another call would add a second set of labels on top of the first.
  void addTheSubviews();
  void updateView();
  QString VKMLoc(const QString& key) const;

  VKMColor* colorObject() const { return colorObject_; }
  // Binds the labels' colours and fonts to the object's properties.
  void setColorObject(VKMColor* colorObject);
  QString titlename() const { return titlename_; }
  void setTitlename(const QString& name) { titlename_ = name; }
  // Percentages; -1 means no value.
  float value1() const { return value1_; }
  void setValue1(float v) { value1_ = v; }
  float value2() const { return value2_; }
  void setValue2(float v) { value2_ = v; }
  QString stringFormat() const { return stringFormat_; }
  void setStringFormat(const QString& f) { stringFormat_ = f; }
  qint64 viewtype() const { return viewtype_; }
  double unitHeight() const { return unitHeight_; }

  VKMTextFieldUnit* textfieldTitle() const { return textfieldTitle_; }
  VKMTextFieldUnit* textfieldLabel1() const { return textfieldLabel1_; }
  VKMTextFieldUnit* textfieldLabel2() const { return textfieldLabel2_; }
  VKMTextFieldUnit* textfieldValue1() const { return textfieldValue1_; }
  VKMTextFieldUnit* textfieldValue2() const { return textfieldValue2_; }

 private:
  // Runs before every rebinding and on destruction.
  void unbindAll();
  static QString valueText(float value);

  QPointer<VKMTextFieldUnit> textfieldTitle_, textfieldLabel1_, textfieldLabel2_, textfieldValue1_, textfieldValue2_;
  qint64 viewtype_ = 0;
  double unitHeight_ = kUnitHeight;
  QPointer<VKMColor> colorObject_;
  QString titlename_;
  // Starts at the missing mark, so a row shows dashes until it is given figures; 0 would read as a
  // real "0%".
  float value1_ = -1;
  float value2_ = -1;
  QString stringFormat_;
};
