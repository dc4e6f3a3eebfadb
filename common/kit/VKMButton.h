#pragma once
// A button whose title is localised when it wakes, from the bundle that
// defines its class.
#include "platform/gui/Button.h"

class VKMButton : public tv::Button {
  Q_OBJECT
 public:
  explicit VKMButton(QWidget* parent = nullptr) : tv::Button(parent) {}
  VKMButton(const QString& title, Type type, QWidget* parent = nullptr) : tv::Button(title, type, parent) {}

  Q_INVOKABLE virtual void awakeFromNib();
  QString VKMLoc(const QString& key) const;
};
