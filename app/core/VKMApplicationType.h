#pragma once
// Shows the application's taskbar entry in window mode 2 and hides it in modes 0
// and 1.
#include <QtGlobal>

class VKMApplicationType {
 public:
  void setWindowMode(qint64 mode);
  qint64 windowMode() const { return windowMode_; }
  bool isDockIconVisible() const { return isDockIconVisible_; }
  void hideIconFromDock();
  void showIconToDock();

 private:
  bool isDockIconVisible_ = false;
  qint64 windowMode_ = 0;
};
