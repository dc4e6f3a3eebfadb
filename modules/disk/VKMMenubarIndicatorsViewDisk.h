#pragma once
// The disk module's arrow pair. Unlike the shared pair, whose arrows are made
// only when a nib wakes it, this one sets itself up when it is created in
// code too (the volume rows make theirs so), its arrows are the module's own
// glyphs, and its set-up resets the three colours to the label colour.
#include "common/kit/VKMMenubarIndicatorsView.h"

class VKMMenubarIndicatorsViewDisk : public VKMMenubarIndicatorsView {
  Q_OBJECT
 public:
  explicit VKMMenubarIndicatorsViewDisk(QWidget* parent = nullptr);
  explicit VKMMenubarIndicatorsViewDisk(const QRectF& frame, QWidget* parent = nullptr);

  // Set up already when made; a nib's wake-up does not do it twice.
  Q_INVOKABLE void awakeFromNib();
  void initVariables();

 protected:
  VKMMenubarIndicator* newIndicator(const QRectF& frame) override;
};
