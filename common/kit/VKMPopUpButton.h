#pragma once
// A pop-up button whose item titles are localised, in menu order, when it
// wakes, from the bundle that defines its class.
#include "platform/gui/PopUpButton.h"

class VKMPopUpButton : public tv::PopUpButton {
  Q_OBJECT
 public:
  explicit VKMPopUpButton(QWidget* parent = nullptr) : tv::PopUpButton(parent) {}

  Q_INVOKABLE virtual void awakeFromNib();
  QString VKMLoc(const QString& key) const;
};
