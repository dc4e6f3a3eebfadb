#pragma once
// The checkbox "Same as system appearance": its title is set when it wakes,
// then localised.
#include "common/kit/VKMButton.h"

class VKMButtonMainBS : public VKMButton {
  Q_OBJECT
 public:
  explicit VKMButtonMainBS(QWidget* parent = nullptr) : VKMButton(parent) { setButtonType(Type::Switch); }
  Q_INVOKABLE void awakeFromNib() override;
};
