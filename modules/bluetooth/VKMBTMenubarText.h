#pragma once
// The battery percentage of a device's menu-bar item: a right-aligned label
// whose width follows its text: 22 for two characters ("5%"), 28 for three,
// 34 for four, 0 when empty; any other length keeps the width it had.
#include "platform/gui/TextField.h"

class VKMBTMenubarText : public tv::TextField {
  Q_OBJECT
 public:
  explicit VKMBTMenubarText(QWidget* parent = nullptr);

  QString textString() const { return textString_; }
  // A null text changes nothing.
  void setTextString(const QString& text);
  qint64 textUnitType() const { return 0; }
  static double widthForText(const QString& text, double current);

 private:
  QString textString_;
};
