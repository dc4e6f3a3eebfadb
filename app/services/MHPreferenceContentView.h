#pragma once
// The preferences window's content view: Escape closes its window (when it
// is let go: tv::CloseKey).
#include "platform/gui/CloseKey.h"

#include <QWidget>

class MHPreferenceContentView : public QWidget {
  Q_OBJECT
 public:
  explicit MHPreferenceContentView(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  tv::CloseKey closeKey_;
};
