#pragma once
// The used-space bar of a disk: the used part as in VKMProgressbar, and at its
// right end the purgeable part in the colour object's purgeable colour. It is
// fed through progressPart1 (used and purgeable percentages), which redraws
// when either changes; the single setters only store.
#include "common/kit/VKMProgressbar.h"

class VKMProgressbarDisk : public VKMProgressbar {
  Q_OBJECT
  Q_PROPERTY(float purgeableValue READ purgeableValue WRITE setPurgeableValue)
 public:
  explicit VKMProgressbarDisk(QWidget* parent = nullptr);
  explicit VKMProgressbarDisk(const QRectF& frame, QWidget* parent = nullptr);

  void awakeFromNib() override {}

  void setProgressValue(float value) override { progressValue_ = value; }
  float purgeableValue() const { return purgeableValue_; }
  void setPurgeableValue(float value) { purgeableValue_ = value; }
  void progressPart1(float used, float purgeable);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  float purgeableValue_ = 0;
};
