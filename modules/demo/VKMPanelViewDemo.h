#pragma once
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"

// The demo's panels (compact, expanded and today views): one line of values.
class VKMPanelViewDemo : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  explicit VKMPanelViewDemo(QWidget* parent = nullptr) : VKMGenericStatusbarCompactExpandedView(parent) {}
  void updateView() override;
  void clearView() override { text_.clear(); }
  QString text() const { return text_; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  QString text_;
};
