#pragma once
// A text field whose text and placeholder, as its interface file gives them,
// are localised when it wakes, from the "Localizable" table of the bundle that
// defines its class (hosts and modules define empty subclasses of their own).
#include "platform/gui/TextField.h"

class VKMTextField : public tv::TextField {
  Q_OBJECT
 public:
  explicit VKMTextField(QWidget* parent = nullptr) : tv::TextField(parent) {}
  explicit VKMTextField(const QRectF& frame, QWidget* parent = nullptr) : tv::TextField(frame, parent) {}

  Q_INVOKABLE virtual void awakeFromNib();
  QString VKMLoc(const QString& key) const;
};
