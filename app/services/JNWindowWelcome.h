#pragma once
// The welcome tour's window: Escape and Ctrl+W (other modifiers held or not)
// close it (as its close button does, when the keys are let go:
// tv::CloseKey); W without Ctrl is swallowed; every other key goes on as usual.
#include "platform/gui/CloseKey.h"

#include <QWidget>

class JNWindowWelcome : public QWidget {
  Q_OBJECT
 public:
  explicit JNWindowWelcome(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  tv::CloseKey closeKey_;
};
