#pragma once
#include "common/modules/VKMGenericStatusbarview.h"

// The demo's menu-bar view: its three-letter name and the refresh count.
class VKMStatusbarViewDemo : public VKMGenericStatusbarview {
  Q_OBJECT
 public:
  explicit VKMStatusbarViewDemo(QWidget* parent = nullptr);
  void updateView() override;
  QString text() const { return text_; }
  QSize sizeHint() const override { return {64, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};
