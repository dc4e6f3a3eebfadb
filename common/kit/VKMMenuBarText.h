#pragma once
// A one-line menu-bar label whose width follows its text by a rule chosen by
// the text unit type, so a changing value keeps a steady width:
//   0  28 for 3 characters, 34 for 4, otherwise unchanged
//   1  52 for 7 characters, else 44; wider when the text needs more
//   4  the text's own width plus 4
//   5  18 below 3 characters, else 26
//   other types leave the width alone.
// Only the width changes; origin and height stay as the owner set them.
#include "platform/gui/TextField.h"

class VKMMenuBarText : public tv::TextField {
  Q_OBJECT
  Q_PROPERTY(QString textString READ textString WRITE setTextString)
  Q_PROPERTY(qint64 textUnitType READ textUnitType WRITE setTextUnitType)
 public:
  explicit VKMMenuBarText(QWidget* parent = nullptr);
  explicit VKMMenuBarText(const QRectF& frame, QWidget* parent = nullptr);

  Q_INVOKABLE void awakeFromNib() {}

  QString textString() const { return textString_; }
  // A null text is stored, but the field keeps showing the last text.
  void setTextString(const QString& text);
  qint64 textUnitType() const { return textUnitType_; }
  // Takes effect at the next setTextString.
  void setTextUnitType(qint64 type) { textUnitType_ = type; }

  void updateViewSize();
  float sizeOfLabelString() const;
  static void resizeView(QWidget* view, const QSizeF& size);

 private:
  QString textString_;
  qint64 textUnitType_ = 0;
};
